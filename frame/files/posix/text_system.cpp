/*
 * System calls for text files that return 0 or an error number; results go out by reference and
 * stay untouched on failure.
 */
#include "frame/files/text_system.h"

#include "frame/files/native_name.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace frame::files::system {

QByteArray codePageBytes(const QString& line) {
    return paths::encodeName(line);
}

// A name that lstat cannot examine, a missing one included, also gives 0, so 0 does not mean that
// the file exists.
int replaceable(const QByteArray& native) {
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) {
        return 0;
    }
    return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
}

int nameCount(int descriptor, int& count) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        return errno;
    }
    count = static_cast<int>(info.st_nlink);
    return 0;
}

int lengthOf(int descriptor, std::int64_t& length) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        return errno;
    }
    length = static_cast<std::int64_t>(info.st_size);
    return 0;
}

// A length beyond the end would extend the file with zero bytes.
int cutBack(int descriptor, std::int64_t length) {
    return ::ftruncate(descriptor, static_cast<off_t>(length)) == 0 ? 0 : errno;
}

} // namespace frame::files::system
