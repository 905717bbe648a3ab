/*
 * Opens the file that serves as a lock and takes an exclusive lock on it without waiting. Both
 * steps return 0 or an error number, and tryLock needs the descriptor that openLockFile gives.
 */
#include "frame/files/lock_system.h"

#include "oslib/regular_file.h"

#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>

namespace frame::files::system {

namespace {

// Expects a file that is not regular: whatever fails the four tests is called a device.
QString kindOf(const struct stat& info) {
    return S_ISLNK(info.st_mode)    ? QStringLiteral("un lien symbolique")
           : S_ISFIFO(info.st_mode) ? QStringLiteral("un tube nommé")
           : S_ISDIR(info.st_mode)  ? QStringLiteral("un dossier")
           : S_ISSOCK(info.st_mode) ? QStringLiteral("une prise (socket)")
                                    : QStringLiteral("un périphérique");
}

} // namespace

int openLockFile(const QByteArray& native, int& descriptor, QString& otherKind) {
    // Never waiting on a FIFO planted under the name, nor following a link.
    const oslib::RegularFile file = oslib::open_regular_file(
        native.constData(), oslib::OpenFor::reading_or_creating, oslib::AtLink::refuse);
    if (file.error == oslib::not_regular) {
        otherKind = kindOf(file.status);
        return EINVAL;
    }
    if (file.error != 0) {
        struct stat info {};
        // lstat looks at the name itself, so a refused link is reported as a link, not as its
        // target.
        if ((file.error == ELOOP || file.error == EISDIR) &&
            ::lstat(native.constData(), &info) == 0) {
            otherKind = kindOf(info);
        }
        return file.error;
    }
    descriptor = file.descriptor;
    return 0;
}

int tryLock(int descriptor) {
    return ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

} // namespace frame::files::system
