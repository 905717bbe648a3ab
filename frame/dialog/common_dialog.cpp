#include "frame/dialog/common_dialog.h"

#include "frame/dialog/dialog_system.h"
#include "frame/failure.h"
#include "frame/files/native_name.h"
#include "frame/files/paths.h"
#include "frame/platform.h"
#include "frame/text.h"

#include <cerrno>

namespace frame {

CommonDialog::CommonDialog(Platform& platform, QWidget* owner)
    : platform_(platform), owner_(owner) {}

bool CommonDialog::showOpen() {
    answeredGiven_ = !given_.isEmpty();
    const std::optional<QString> chosen = answeredGiven_
                                              ? std::optional<QString>(given_)
                                              : platform_.chooseFile(owner_, filter_, fileName_);
    given_.clear();
    if (!chosen) {
        return false;
    }
    fileName_ = *chosen;
    const qsizetype separator = lastSeparator(fileName_, fileName_.size());
    const QString folder = separator <= 1 ? QStringLiteral("\\") : fileName_.left(separator - 1);
    const QByteArray native = paths::nativeName(folder);
    if (const int number = dialog_system::enterFolder(native)) {
        throw Failure::fromErrno(number, QStringLiteral("Impossible d'ouvrir le dossier"), folder);
    }
    return true;
}

void CommonDialog::giveFile(const QString& nativePath) {
    given_.clear();
    const QString shown = paths::readableName(nativePath);
    bool regular = false;
    if (const int number = dialog_system::isRegularFile(paths::encodeName(nativePath), regular)) {
        throw Failure::fromErrno(number, QStringLiteral("Impossible d'ouvrir"), shown);
    }
    // The dialog chooses files only: a folder, a pipe or a device is no picture to convert, and
    // a pipe would keep a converter waiting.
    if (!regular) {
        throw Failure(EINVAL,
                      QStringLiteral("« %1 » n'est pas un fichier ordinaire : seul un fichier "
                                     "peut être ouvert.")
                          .arg(shown));
    }
    given_ = dialogPath(nativePath);
}

QString dialogPath(const QString& nativePath) {
    QString path = paths::toWindows(nativePath);
    if (path.size() >= 2 && path[1] == QLatin1Char(':')) {
        path[0] = path[0].toUpper();
    }
    return path;
}

} // namespace frame
