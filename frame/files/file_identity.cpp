/*
 * Records which file stands behind a name, so that a later deletion can check it still meets the
 * same one. An identity is read from a path or an open descriptor, or returned by the copy that
 * made the file; the deleting functions read the path again and throw ESTALE on a mismatch.
 * Failures are thrown with the system's error number, and the check and the removal use the same
 * native path.
 */
#include "frame/files/file_identity.h"

#include "frame/failure.h"
#include "frame/files/paths.h"
#include "frame/files/staged_file.h"
#include "oslib/error_texts.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace frame::files {

namespace {

FileIdentity identityOf(const struct stat& info) {
    FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
    // Device and inode stay the same when a file is rewritten in place; length and modification
    // time can reveal that.
    identity.length = static_cast<std::int64_t>(info.st_size);
    identity.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    identity.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    return identity;
}

// The identity of a native path, or false with errno set.
bool identifyNative(const QByteArray& native, FileIdentity& identity) {
    struct stat info {};
    // lstat describes a link itself, not its target, which matches unlink: that too acts on the
    // link.
    if (::lstat(native.constData(), &info) != 0) {
        return false;
    }
    identity = identityOf(info);
    return true;
}

} // namespace

FileIdentity identify(const QString& path) {
    FileIdentity identity;
    if (!identifyNative(paths::nativeName(path), identity)) {
        throw Failure::fromErrno(errno, QStringLiteral("Impossible d'examiner"), path);
    }
    return identity;
}

FileIdentity identifyOpen(int descriptor) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        // Building the message may change errno, so the number is kept first.
        const int number = errno;
        throw Failure(number, QStringLiteral("Impossible d'examiner un fichier ouvert : %1")
                                  .arg(QString::fromStdString(oslib::describe_error(number))));
    }
    return identityOf(info);
}

// The copy is made complete under a fresh hidden name beside the destination, then given the
// destination's name only while no file has it (also one whose name differs in letter case
// only, which the lookup of the destination finds). Its identity is taken before it has the
// name, so that it is never another file's.
FileIdentity copyToNewFile(const QString& source, const QString& destination,
                           const std::function<void(const FileIdentity&)>& beforePlacing) {
    const CopySource input(source);
    StagedFile copy(paths::nativeName(destination), destination);
    copy.copyFrom(input);
    struct stat info {};
    if (::fstat(copy.descriptor(), &info) != 0) {
        copy.fail(errno);
    }
    // The callback sees the identity while the destination's name is still untaken; if it throws,
    // the copy is never placed. An empty function is skipped.
    if (beforePlacing) {
        beforePlacing(identityOf(info));
    }
    if (!copy.placeIfFree()) {
        throw Failure(EEXIST, QStringLiteral("Impossible de copier « %1 » sur « %2 » : ce "
                                             "fichier existe déjà")
                                  .arg(source, destination));
    }
    // The same reading that beforePlacing received, not a fresh one.
    return identityOf(info);
}

void deleteIfUnchanged(const QString& path, const FileIdentity& identity, const QString& what) {
    const QByteArray native = paths::nativeName(path);
    FileIdentity current;
    if (!identifyNative(native, current)) {
        throw Failure::fromErrno(errno, QStringLiteral("Impossible de supprimer"), path);
    }
    if (current != identity) {
        throw Failure(ESTALE,
                      QStringLiteral("« %1 » n'est plus %2 : le fichier est laissé en place")
                          .arg(path, what));
    }
    if (::unlink(native.constData()) != 0) {
        throw Failure::fromErrno(errno, QStringLiteral("Impossible de supprimer"), path);
    }
}

void deleteMadeFile(const QString& path, std::optional<FileIdentity>& made) {
    if (!made) {
        return;
    }
    const FileIdentity identity = *made;
    // Cleared before the attempt: if the deletion throws, made is already empty and a second call
    // does nothing.
    made.reset();
    deleteIfUnchanged(path, identity);
}

void removeFolderIfSame(const QString& path, const FileIdentity& identity) {
    const QByteArray native = paths::nativeName(path);
    FileIdentity current;
    if (!identifyNative(native, current)) {
        throw Failure::fromErrno(errno, QStringLiteral("Impossible de supprimer le dossier"), path);
    }
    // Only device and inode count here, since adding or removing entries changes a folder's
    // modification time and perhaps its length.
    if (current.device != identity.device || current.inode != identity.inode) {
        throw Failure(ESTALE, QStringLiteral("« %1 » n'est plus le dossier créé par ce programme : "
                                             "il est laissé en place")
                                  .arg(path));
    }
    // rmdir removes only an empty folder; one that still holds entries stays and the call throws.
    if (::rmdir(native.constData()) != 0) {
        throw Failure::fromErrno(errno, QStringLiteral("Impossible de supprimer le dossier"), path);
    }
}

} // namespace frame::files
