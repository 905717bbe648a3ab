#include "oslib/started_name.h"

#include "oslib/path_separators.h"

#include <string_view>

namespace oslib {

const char* started_name(int argc, char** argv, const char* declared) {
    if (argc < 1 || argv[0] == nullptr) {
        return declared;
    }
    const std::size_t separator = last_separator(argv[0]);
    const char* name = separator != std::string_view::npos ? argv[0] + separator + 1 : argv[0];
    return *name != '\0' ? name : declared;
}

} // namespace oslib
