#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace imagelib {

// The files that one command-line argument names. An argument that names an existing file is
// that file; one with `*` or `?` is a pattern on the file names of its folder (the current one
// when it has none), giving the matching regular files sorted without regard to case, and a
// Failure when none matches; anything else is taken as the file's name.
std::vector<std::filesystem::path> expand_argument(const std::string& argument);

} // namespace imagelib
