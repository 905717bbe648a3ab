#include "frame/temporary_name.h"

#include <climits>

namespace frame::files {

QByteArray hiddenNameBeside(const QByteArray& target, const QByteArray& suffix) {
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : target.left(slash + 1);
    QByteArray name = slash < 0 ? target : target.mid(slash + 1);
    const qsizetype room = NAME_MAX - 1 - suffix.size();
    if (name.size() > room) {
        qsizetype cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        name.truncate(cut);
    }
    return folder + '.' + name + suffix;
}

} // namespace frame::files
