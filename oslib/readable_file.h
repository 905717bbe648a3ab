#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace oslib {

// A file opened for reading: without waiting, so that a FIFO or a device given by name is refused
// at once instead of waiting for a writer, and only when it is a regular file.
struct ReadableFile {
    std::FILE* stream = nullptr; // binary, at its start; the caller closes it
    int error = 0;               // the system's error number (errno's) when it was not opened
    bool regular = true;         // false: not a regular file, and not opened
    std::uint64_t size = 0;
};

// path is native, in UTF-8 on Windows.
ReadableFile open_readable_file(const std::string& path);

} // namespace oslib
