/*
 * Ties the removal of temporary files and folders to the identity they had when made. A caller
 * keeps the identity that copyToNewFile or an identify function gives, and the removing functions
 * later hand it to system::removeIfSame as a test on what then lies at the path. The system calls
 * answer with an error number, 0 for success, which becomes a Failure here; ESTALE is read as "no
 * longer the same".
 */
#include "frame/files/file_identity.h"

#include "frame/failure.h"
#include "frame/files/identity_system.h"
#include "frame/files/paths.h"
#include "frame/files/staged_file.h"
#include "oslib/error_texts.h"

#include <cerrno>

namespace frame::files {

FileIdentity identify(const QString& path) {
    FileIdentity identity;
    if (const int number = system::identifyNative(paths::nativeName(path), identity)) {
        throw Failure::fromErrno(number, QStringLiteral("Impossible d'examiner"), path);
    }
    return identity;
}

FileIdentity identifyOpen(int descriptor) {
    FileIdentity identity;
    if (const int number = system::identifyDescriptor(descriptor, identity)) {
        // Only a descriptor is known here, so the message carries the system's error text and no
        // path.
        throw Failure(number, QStringLiteral("Impossible d'examiner un fichier ouvert : %1")
                                  .arg(QString::fromStdString(oslib::describe_error(number))));
    }
    return identity;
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
    FileIdentity identity;
    // Must follow copyFrom: length and modification time belong to the identity, and one taken of
    // the still empty file would not match later.
    if (const int number = system::identifyDescriptor(copy.descriptor(), identity)) {
        copy.fail(number);
    }
    if (beforePlacing) {
        // A throw from here leaves before the copy is placed. The placing may still fail
        // afterwards, so knowing the identity does not prove that the destination is this copy.
        beforePlacing(identity);
    }
    if (!copy.placeIfFree()) {
        throw Failure(EEXIST, QStringLiteral("Impossible de copier « %1 » sur « %2 » : ce "
                                             "fichier existe déjà")
                                  .arg(source, destination));
    }
    return identity;
}

void deleteIfUnchanged(const QString& path, const FileIdentity& identity, const QString& what) {
    // All five fields must match: a file rewritten in place keeps its device and inode, but its
    // length or time gives it away.
    const int number =
        system::removeIfSame(paths::nativeName(path), false,
                             [&](const FileIdentity& current) { return current == identity; });
    if (number == ESTALE) {
        throw Failure(ESTALE,
                      QStringLiteral("« %1 » n'est plus %2 : le fichier est laissé en place")
                          .arg(path, what));
    }
    if (number != 0) {
        throw Failure::fromErrno(number, QStringLiteral("Impossible de supprimer"), path);
    }
}

void deleteMadeFile(const QString& path, std::optional<FileIdentity>& made) {
    if (!made) {
        return;
    }
    // Emptied before the deletion, which may throw; a second call then does nothing.
    const FileIdentity identity = *made;
    made.reset();
    deleteIfUnchanged(path, identity);
}

void removeFolderIfSame(const QString& path, const FileIdentity& identity) {
    const int number =
        system::removeIfSame(paths::nativeName(path), true, [&](const FileIdentity& current) {
            // Length and times are left out, since adding or removing entries changes a folder's
            // modification time.
            return current.device == identity.device && current.inode == identity.inode;
        });
    if (number == ESTALE) {
        throw Failure(ESTALE, QStringLiteral("« %1 » n'est plus le dossier créé par ce programme : "
                                             "il est laissé en place")
                                  .arg(path));
    }
    if (number != 0) {
        throw Failure::fromErrno(number, QStringLiteral("Impossible de supprimer le dossier"),
                                 path);
    }
}

} // namespace frame::files
