#include "oslib/path_separators.h"

namespace oslib {

std::size_t last_separator(std::string_view path) {
    return path.rfind('/');
}

} // namespace oslib
