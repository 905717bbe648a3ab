/*
 * Builds hidden names in the target's own folder and creates files under them, drawing a new
 * random suffix whenever a name is already taken.
 */
#include "frame/temporary_name.h"

#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <fcntl.h>

namespace frame::files {

QByteArray hiddenNameBeside(const QByteArray& target, const QByteArray& suffix) {
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : target.left(slash + 1);
    QByteArray name = slash < 0 ? target : target.mid(slash + 1);
    const qsizetype room = NAME_MAX - 1 - suffix.size();
    if (name.size() > room) {
        qsizetype cut = room;
        // Steps back from continuation bytes (10xxxxxx) to the lead byte, so that the cut drops
        // the whole character.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        name.truncate(cut);
    }
    return folder + '.' + name + suffix;
}

int createHiddenBeside(const QByteArray& target, QByteArray& hidden) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        hidden = hiddenNameBeside(
            target, '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp");
        const int fd =
            ::open(hidden.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Only a name clash is worth another try; other failures return at once with open's errno.
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

} // namespace frame::files
