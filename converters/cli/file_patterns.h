#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cli {

// The files that one command-line argument names. An argument that names an existing file is
// that file; one with `*` or `?` is a pattern on the file names of its folder (the current one
// when it has none), giving the matching regular files in the case-free order that the
// programs' listing follows too, hidden names (".x.gif") only for a pattern that begins with a
// dot, and an imagelib::Failure when none matches or the folder cannot be read; anything else is
// taken as the file's name, a hidden one included.
std::vector<std::filesystem::path> expand_argument(const std::string& argument);

} // namespace cli
