#include "frame/failure.h"

#include <cerrno>
#include <utility>

namespace frame {

namespace {

// The system's error texts in French. strerror follows the locale only when the French
// messages are installed, so the common numbers get a text of their own here.
QString systemErrorText(int number) {
    switch (number) {
    case ENOENT:
        return QStringLiteral("fichier ou dossier introuvable");
    case EACCES:
        return QStringLiteral("accès refusé");
    case EEXIST:
        return QStringLiteral("le fichier ou le dossier existe déjà");
    case ENOTDIR:
        return QStringLiteral("un élément du chemin n'est pas un dossier");
    case EISDIR:
        return QStringLiteral("le chemin désigne un dossier");
    case ENOSPC:
        return QStringLiteral("plus de place sur le disque");
    case EROFS:
        return QStringLiteral("le disque est en lecture seule");
    case ENAMETOOLONG:
        return QStringLiteral("nom trop long");
    case ENOEXEC:
        return QStringLiteral("ce fichier n'est pas un programme");
    case EPERM:
        return QStringLiteral("opération non permise");
    case EINVAL:
        return QStringLiteral("paramètre incorrect");
    case ELOOP:
        return QStringLiteral("trop de liens symboliques");
    default:
        return QStringLiteral("erreur système %1").arg(number);
    }
}

} // namespace

Failure::Failure(int number, QString description)
    : number_(number), description_(std::move(description)), utf8_(description_.toStdString()) {}

Failure Failure::fromErrno(int number, const QString& action, const QString& object) {
    return Failure(number,
                   QStringLiteral("%1 « %2 » : %3").arg(action, object, systemErrorText(number)));
}

} // namespace frame
