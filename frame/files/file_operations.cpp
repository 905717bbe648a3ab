#include "frame/files/file_operations.h"

#include "frame/failure.h"
#include "frame/files/paths.h"
#include "frame/files/staged_file.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace frame::files {

// The copy goes to a new file beside the destination that then replaces it in one step: a
// reader never sees half a file, and a copy that fails leaves the destination as it was.
void copyFile(const QString& source, const QString& destination) {
    const CopySource input(source);
    const struct stat& sourceInfo = input.status();

    // The copy takes the destination's name as written; a link of that name is replaced, and
    // its target left alone.
    const QByteArray target = paths::nativeNameNew(destination);
    struct stat targetInfo {};
    const bool replacing = ::lstat(target.constData(), &targetInfo) == 0;
    if (replacing && targetInfo.st_dev == sourceInfo.st_dev &&
        targetInfo.st_ino == sourceInfo.st_ino) {
        throw Failure(EINVAL, QStringLiteral("Impossible de copier « %1 » sur « %2 » : c'est "
                                             "le même fichier")
                                  .arg(source, destination));
    }
    if (replacing && !S_ISREG(targetInfo.st_mode) && !S_ISLNK(targetInfo.st_mode)) {
        throw Failure::fromErrno(S_ISDIR(targetInfo.st_mode) ? EISDIR : EINVAL,
                                 QStringLiteral("Impossible d'écrire"), destination);
    }

    StagedFile copy(target, destination);
    if (replacing && S_ISREG(targetInfo.st_mode) &&
        ::fchmod(copy.descriptor(), targetInfo.st_mode & 07777) != 0) {
        copy.fail(errno);
    }
    copy.copyFrom(input);
    copy.replaceTarget();
}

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
