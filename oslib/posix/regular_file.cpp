#include "oslib/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace oslib {

namespace {

int open_flags(OpenFor purpose) {
    switch (purpose) {
    case OpenFor::reading:
        return O_RDONLY;
    case OpenFor::reading_or_creating:
        return O_RDONLY | O_CREAT;
    case OpenFor::appending_or_creating:
        return O_WRONLY | O_APPEND | O_CREAT;
    }
    return O_RDONLY;
}

} // namespace

RegularFile open_regular_file(const char* path, OpenFor purpose, AtLink at_link) {
    const mode_t new_mode = purpose == OpenFor::appending_or_creating ? 0666 : 0644;
    const int flags = open_flags(purpose) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                      (at_link == AtLink::refuse ? O_NOFOLLOW : 0);
    RegularFile file;
    file.descriptor = ::open(path, flags, new_mode);
    if (file.descriptor < 0) {
        file.error = errno;
        return file;
    }
    if (::fstat(file.descriptor, &file.status) != 0) {
        file.error = errno;
    } else if (!S_ISREG(file.status.st_mode)) {
        file.error = not_regular;
    }
    file.size = static_cast<std::uint64_t>(file.status.st_size);
    if (file.error != 0) {
        ::close(file.descriptor);
        file.descriptor = -1;
        return file;
    }
    ::fcntl(file.descriptor, F_SETFL, ::fcntl(file.descriptor, F_GETFL) & ~O_NONBLOCK);
    return file;
}

} // namespace oslib
