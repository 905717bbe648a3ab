#include "oslib/path_separators.h"

namespace oslib {

std::size_t last_separator(std::string_view path) {
    return path.find_last_of("/\\");
}

} // namespace oslib
