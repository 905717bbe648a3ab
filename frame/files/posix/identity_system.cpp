#include "frame/files/identity_system.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace frame::files::system {

namespace {

FileIdentity identityOf(const struct stat& info) {
    FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
    identity.length = static_cast<std::int64_t>(info.st_size);
    identity.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    identity.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    return identity;
}

} // namespace

int identifyNative(const QByteArray& native, FileIdentity& identity) {
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) {
        return errno;
    }
    identity = identityOf(info);
    return 0;
}

int identifyDescriptor(int descriptor, FileIdentity& identity) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        return errno;
    }
    identity = identityOf(info);
    return 0;
}

// POSIX removes by name: the identity is read just before, and only a file replaced in
// between these two calls could be taken for the one described.
int removeIfSame(const QByteArray& native, bool folder,
                 const std::function<bool(const FileIdentity&)>& same) {
    FileIdentity current;
    if (const int number = identifyNative(native, current)) {
        return number;
    }
    if (!same(current)) {
        return ESTALE;
    }
    const int removed = folder ? ::rmdir(native.constData()) : ::unlink(native.constData());
    return removed == 0 ? 0 : errno;
}

} // namespace frame::files::system
