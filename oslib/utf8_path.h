#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace oslib {

// A path from a name in UTF-8 (the bytes of a POSIX name, kept as they are). A path made from a
// plain std::string would read it in the ANSI code page on Windows; path::string() gives UTF-8
// back on both systems.
inline std::filesystem::path path_from_utf8(std::string_view name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

} // namespace oslib
