#pragma once

#include <cstdint>
#include <sys/stat.h>

namespace oslib {

// What a regular file is opened for.
enum class OpenFor {
    reading,               // an existing file
    reading_or_creating,   // made empty when missing (0644 less the umask): a lock file
    appending_or_creating, // written at its end, made when missing (0666 less the umask)
};

// What becomes of a link at the end of the path: followed, or refused with ELOOP.
enum class AtLink { follow, refuse };

// The error of a file that opened but is not a regular one (a FIFO, a device, a folder): it is
// never read or written, since that could wait forever or never end.
inline constexpr int not_regular = -1;

// A file opened by open_regular_file: its descriptor (closed on exec, the caller's to close), its
// status and its length, or -1 and the error.
struct RegularFile {
    int descriptor = -1;
    struct stat status {};
    std::uint64_t size = 0; // in 64 bits on every system, whatever the width of st_size
    int error = 0;          // 0, the system's error number, or not_regular
};

// Opens a native path as a regular file, at once: the open does not wait, so that a FIFO or a
// device of that name is refused instead of waiting for a writer, and the type is read from the
// opened file itself, so that nothing can swap the file in between. Once the file is known to be
// regular its descriptor blocks as any other; otherwise it is closed.
RegularFile open_regular_file(const char* path, OpenFor purpose, AtLink at_link);

} // namespace oslib
