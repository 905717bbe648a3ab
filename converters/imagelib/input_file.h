#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

namespace imagelib {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens a picture file for reading; refuses a missing, unreadable, non-regular or empty file
// with a French message.
FileHandle open_input(const std::filesystem::path& path);

} // namespace imagelib
