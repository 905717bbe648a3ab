#include "frame/files/run_lock.h"

#include "frame/failure.h"
#include "frame/files/native_name.h"
#include "frame/files/paths.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace frame {

namespace {

// What the file at the lock's name is instead of a plain file, what the lock is for, and what to
// do: the lock is never made over something else.
Failure notAPlainFile(const QString& path, const QByteArray& native, const struct stat& info) {
    const QString kind = S_ISLNK(info.st_mode)    ? QStringLiteral("un lien symbolique")
                         : S_ISFIFO(info.st_mode) ? QStringLiteral("un tube nommé")
                         : S_ISDIR(info.st_mode)  ? QStringLiteral("un dossier")
                         : S_ISSOCK(info.st_mode) ? QStringLiteral("une prise (socket)")
                                                  : QStringLiteral("un périphérique");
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
    // Without blocking: a fifo planted under the name must not hold the program up.
    file_ =
        ::open(native.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (file_ < 0) {
        const int number = errno;
        struct stat info {};
        if ((number == ELOOP || number == EISDIR) && ::lstat(native.constData(), &info) == 0) {
            throw notAPlainFile(path, native, info);
        }
        throw Failure::fromErrno(number, QStringLiteral("Impossible d'ouvrir"), path);
    }
    struct stat info {};
    if (::fstat(file_, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(file_);
        throw notAPlainFile(path, native, info);
    }
    // The lock of a run that has just ended can stay taken for a moment on a busy machine: ask
    // again for half a second before saying that another run holds it.
    int tries = 25;
    while (::flock(file_, LOCK_EX | LOCK_NB) != 0) {
        const int number = errno;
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
