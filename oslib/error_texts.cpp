#include "oslib/error_texts.h"

#include <cerrno>

namespace oslib {

std::string describe_error(int number) {
    switch (number) {
    case EPERM:
        return "opération non permise";
    case ENOENT:
        return "fichier ou dossier introuvable";
    case EINTR:
        return "opération interrompue";
    case EIO:
        return "erreur de lecture ou d'écriture sur le disque";
    case ENXIO:
        return "périphérique absent";
    case E2BIG:
        return "liste d'arguments trop longue";
    case ENOEXEC:
        return "ce fichier n'est pas un programme";
    case EBADF:
        return "fichier non ouvert";
    case ECHILD:
        return "aucun processus enfant";
    case EAGAIN:
        return "ressource momentanément indisponible";
    case ENOMEM:
        return "mémoire insuffisante";
    case EACCES:
        return "accès refusé";
    case EFAULT:
        return "adresse incorrecte";
    case EBUSY:
        return "fichier ou périphérique occupé";
    case EEXIST:
        return "le fichier ou le dossier existe déjà";
    case EXDEV:
        return "lien impossible entre deux disques";
    case ENODEV:
        return "périphérique introuvable";
    case ENOTDIR:
        return "un élément du chemin n'est pas un dossier";
    case EISDIR:
        return "le chemin désigne un dossier";
    case EINVAL:
        return "paramètre incorrect";
    case ENFILE:
        return "trop de fichiers ouverts sur le système";
    case EMFILE:
        return "trop de fichiers ouverts";
    case ETXTBSY:
        return "fichier en cours d'exécution";
    case EFBIG:
        return "fichier trop volumineux";
    case ENOSPC:
        return "plus de place sur le disque";
    case ESPIPE:
        return "déplacement impossible dans ce fichier";
    case EROFS:
        return "le disque est en lecture seule";
    case EMLINK:
        return "trop de liens";
    case EPIPE:
        return "le lecteur de la sortie s'est arrêté";
    case EDOM:
    case ERANGE:
        return "valeur hors limites";
    case EDEADLK:
        return "blocage mutuel évité";
    case ENAMETOOLONG:
        return "nom trop long";
    case ENOLCK:
        return "aucun verrou disponible";
    case ENOSYS:
        return "fonction non disponible";
    case ENOTEMPTY:
        return "le dossier n'est pas vide";
    case ELOOP:
        return "trop de liens symboliques";
    case EOVERFLOW:
        return "valeur trop grande";
    case EILSEQ:
        return "caractères invalides";
    case EOPNOTSUPP:
        return "opération non prise en charge";
    case ETIMEDOUT:
        return "délai dépassé";
// Numbers that Windows' C library does not have.
#ifdef ESTALE
    case ESTALE:
        return "le fichier a changé entre-temps";
#endif
#ifdef EDQUOT
    case EDQUOT:
        return "quota disque dépassé";
#endif
    case ECANCELED:
        return "opération annulée";
    default:
        return "erreur système " + std::to_string(number);
    }
}

} // namespace oslib
