#pragma once

#include <cstddef>
#include <string_view>

namespace oslib {

// Where the last separator of a path's parts stands ('/', and on Windows '\' too), or npos.
std::size_t last_separator(std::string_view path);

} // namespace oslib
