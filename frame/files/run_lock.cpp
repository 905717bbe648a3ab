#include "frame/files/run_lock.h"

#include "frame/failure.h"
#include "frame/files/lock_system.h"
#include "frame/files/native_name.h"
#include "frame/files/paths.h"

#include <cerrno>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace frame {

namespace {

// What the file at the lock's name is instead of a plain file, what the lock is for, and what to
// do: the lock is never made over something else.
Failure notAPlainFile(const QString& path, const QByteArray& native, const QString& kind) {
    return Failure(EINVAL,
                   QStringLiteral("« %1 » (« %2 ») est le verrou qui empêche deux exemplaires "
                                  "de ce programme de travailler à la fois ; ce doit être un "
                                  "fichier ordinaire, et c'est %3. Supprimez-le ou renommez-le "
                                  "(il sera recréé vide), puis relancez le programme.")
                       .arg(path, paths::readableName(paths::decodeName(native)), kind));
}

} // namespace

RunLock::RunLock(const QString& path, const QString& busyMessage) {
    const QByteArray native = paths::nativeName(path);
    QString otherKind;
    const int opened = files::system::openLockFile(native, file_, otherKind);
    if (!otherKind.isEmpty()) {
        throw notAPlainFile(path, native, otherKind);
    }
    if (opened != 0) {
        throw Failure::fromErrno(opened, QStringLiteral("Impossible d'ouvrir"), path);
    }
    // The lock of a run that has just ended can stay taken for a moment on a busy machine: ask
    // again for half a second before saying that another run holds it.
    int tries = 25;
    while (const int number = files::system::tryLock(file_)) {
        if (number == EWOULDBLOCK && --tries > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        ::close(file_);
        if (number == EWOULDBLOCK) {
            throw Failure(number, busyMessage);
        }
        throw Failure::fromErrno(number, QStringLiteral("Impossible de verrouiller"), path);
    }
}

RunLock::~RunLock() {
    ::close(file_);
}

} // namespace frame
