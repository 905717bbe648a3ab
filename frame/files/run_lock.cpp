#include "frame/files/run_lock.h"

#include "frame/failure.h"
#include "frame/files/paths.h"
#include "oslib/regular_file.h"

#include <cerrno>
#include <chrono>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace frame {

RunLock::RunLock(const QString& path, const QString& busyMessage) {
    const QByteArray native = paths::nativeName(path);
    // Never waiting on a FIFO planted under the name, nor following a link.
    const oslib::RegularFile file = oslib::open_regular_file(
        native.constData(), oslib::OpenFor::reading_or_creating, oslib::AtLink::refuse);
    if (file.error != 0) {
        throw Failure::fromErrno(file.error == oslib::not_regular ? EINVAL : file.error,
                                 QStringLiteral("Impossible d'ouvrir"), path);
    }
    file_ = file.descriptor;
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
