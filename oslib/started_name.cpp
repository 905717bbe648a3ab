#include "oslib/started_name.h"

#include <cstring>

namespace oslib {

const char* started_name(int argc, char** argv, const char* declared) {
    if (argc < 1 || argv[0] == nullptr) {
        return declared;
    }
    const char* slash = std::strrchr(argv[0], '/');
    const char* name = slash != nullptr ? slash + 1 : argv[0];
    return *name != '\0' ? name : declared;
}

} // namespace oslib
