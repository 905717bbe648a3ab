#include "frame/files/copy_record_system.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace frame::files::system {

bool isPrivate(int descriptor) {
    struct stat info {};
    return ::fstat(descriptor, &info) == 0 && info.st_uid == ::geteuid() &&
           (info.st_mode & 022) == 0;
}

bool isOwnPlainFile(const QByteArray& native) {
    struct stat info {};
    return ::lstat(native.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_uid == ::geteuid();
}

int makePrivate(int descriptor) {
    return ::fchmod(descriptor, 0600) == 0 ? 0 : errno;
}

} // namespace frame::files::system
