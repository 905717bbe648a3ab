#pragma once

#include <filesystem>

namespace oslib {

// The names an output takes when its own is taken, in the order they are tried: number 1 is the
// target itself, then `stem (2).ext`, `stem (3).ext`, ... in the same folder. The converters
// place their outputs by it, and so do the programs that choose a free name for one.
std::filesystem::path numbered_name(const std::filesystem::path& target, int number);

} // namespace oslib
