#include "oslib/readable_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace oslib {

ReadableFile open_readable_file(const std::string& path) {
    ReadableFile file;
    // The flag that keeps the opening from waiting is cleared once the file is known to be
    // regular.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        file.error = errno;
        return file;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        file.error = errno;
        ::close(descriptor);
        return file;
    }
    if (!S_ISREG(status.st_mode)) {
        file.regular = false;
        ::close(descriptor);
        return file;
    }
    file.size = static_cast<std::uint64_t>(status.st_size);
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    file.stream = ::fdopen(descriptor, "rb");
    if (file.stream == nullptr) {
        file.error = errno;
        ::close(descriptor);
    }
    return file;
}

} // namespace oslib
