#include "failure.h"

#include <cerrno>
#include <cstring>

namespace imagelib {

std::string describe_errno(int error_number) {
    switch (error_number) {
    case ENOENT:
        return "fichier ou dossier introuvable";
    case EACCES:
    case EPERM:
        return "accès refusé";
    case ENOSPC:
        return "plus de place sur le disque";
    case EISDIR:
        return "c'est un dossier";
    case EROFS:
        return "disque en lecture seule";
    case EDQUOT:
        return "quota disque dépassé";
    case ENAMETOOLONG:
        return "nom trop long";
    default:
        return "erreur système " + std::to_string(error_number) + " (" +
               std::strerror(error_number) + ")";
    }
}

} // namespace imagelib
