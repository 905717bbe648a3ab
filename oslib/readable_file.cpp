#include "oslib/readable_file.h"

#include "oslib/regular_file.h"

#include <cerrno>
#include <unistd.h>

namespace oslib {

// A regular file opened at once (regular_file.h), as a stream.
ReadableFile open_readable_file(const std::string& path) {
    ReadableFile file;
    const RegularFile opened = open_regular_file(path.c_str(), OpenFor::reading, AtLink::follow);
    if (opened.error == not_regular) {
        file.regular = false;
        return file;
    }
    if (opened.error != 0) {
        file.error = opened.error;
        return file;
    }
    file.size = opened.size;
    file.stream = ::fdopen(opened.descriptor, "rb");
    if (file.stream == nullptr) {
        file.error = errno;
        ::close(opened.descriptor);
    }
    return file;
}

} // namespace oslib
