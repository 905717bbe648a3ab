#include "frame/files/file_operations.h"

#include "frame/failure.h"
#include "frame/files/paths.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace frame::files {

std::int64_t fileLength(const QString& path) {
    struct stat info {};
    if (::stat(paths::nativeName(path).constData(), &info) != 0) {
        throw Failure::fromErrno(errno, QStringLiteral("Impossible de lire la taille de"), path);
    }
    if (S_ISDIR(info.st_mode)) {
        throw Failure::fromErrno(EISDIR, QStringLiteral("Impossible de lire la taille de"), path);
    }
    return static_cast<std::int64_t>(info.st_size);
}

void deleteFile(const QString& path) {
    if (::unlink(paths::nativeName(path).constData()) != 0) {
        throw Failure::fromErrno(errno, QStringLiteral("Impossible de supprimer"), path);
    }
}

void makeFolder(const QString& path) {
    if (::mkdir(paths::nativeName(path).constData(), 0777) != 0) {
        throw Failure::fromErrno(errno, QStringLiteral("Impossible de créer le dossier"), path);
    }
}

bool exists(const QString& path) {
    struct stat info {};
    return ::stat(paths::nativeName(path).constData(), &info) == 0;
}

bool isFolder(const QString& path) {
    struct stat info {};
    return ::stat(paths::nativeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace frame::files
