#include "frame/files/lock_system.h"

#include "oslib/regular_file.h"
#include "oslib/windows/wide_names.h"

#include <cerrno>
#include <io.h>
#include <windows.h>

namespace frame::files::system {

int openLockFile(const QByteArray& native, int& descriptor, QString& otherKind) {
    // A link is never followed: a symbolic link or a junction of that name is refused.
    const oslib::RegularFile file = oslib::open_regular_file(
        native.constData(), oslib::OpenFor::reading_or_creating, oslib::AtLink::refuse);
    if (file.error == ELOOP) {
        otherKind = QStringLiteral("un lien symbolique");
    } else if (file.error == oslib::not_regular) {
        const DWORD attributes =
            GetFileAttributesW(oslib::windows::wide_path(native.toStdString()).c_str());
        otherKind =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                ? QStringLiteral("un dossier")
                : QStringLiteral("un périphérique");
    }
    if (file.error != 0) {
        return file.error == oslib::not_regular ? EINVAL : file.error;
    }
    descriptor = file.descriptor;
    return 0;
}

// The whole file, any length: the lock file stays empty, and nobody reads it.
int tryLock(int descriptor) {
    OVERLAPPED whole{};
    if (LockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)),
                   LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                   &whole) != 0) {
        return 0;
    }
    const DWORD failure = GetLastError();
    return failure == ERROR_LOCK_VIOLATION || failure == ERROR_IO_PENDING
               ? EWOULDBLOCK
               : oslib::windows::errno_of(failure);
}

} // namespace frame::files::system
