#include "frame/common_dialog.h"

#include "frame/failure.h"
#include "frame/paths.h"
#include "frame/platform.h"
#include "frame/text.h"

#include <cerrno>
#include <unistd.h>

namespace frame {

CommonDialog::CommonDialog(Platform& platform, QWidget* owner)
    : platform_(platform), owner_(owner) {}

bool CommonDialog::showOpen() {
    const std::optional<QString> chosen = platform_.chooseFile(owner_, filter_, fileName_);
    if (!chosen) {
        return false;
    }
    fileName_ = *chosen;
    const qsizetype separator = lastSeparator(fileName_, fileName_.size());
    const QString folder = separator <= 1 ? QStringLiteral("\\") : fileName_.left(separator - 1);
    const QByteArray native = paths::nativeName(folder);
    if (::chdir(native.constData()) != 0) {
        throw Failure::fromErrno(errno, QStringLiteral("Impossible d'ouvrir le dossier"), folder);
    }
    return true;
}

} // namespace frame
