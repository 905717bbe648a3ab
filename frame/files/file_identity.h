#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// Files that a program makes for a while and must later remove without ever touching a file that
// someone else put under the same name.
namespace frame::files {

// What tells a file apart from another that later takes its name, or from itself once rewritten:
// the device and inode it lives in, its length and its modification time.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t length = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at path itself (a symbolic link is not followed). A missing file
// fails.
FileIdentity identify(const QString& path);

// The identity of an open file (of the name it was opened by, when it has one).
FileIdentity identifyOpen(int descriptor);

// Copies source to destination only when nothing lies there yet: an existing file, also one
// whose name differs in letter case only, is left untouched and the copy fails with EEXIST.
// The copy is complete on return, and nobody sees it half written. Gives its identity, which
// beforePlacing (when given) learns before the copy takes its name.
FileIdentity copyToNewFile(const QString& source, const QString& destination,
                           const std::function<void(const FileIdentity&)>& beforePlacing = {});

// Deletes the file at path only while it is still the one that identity describes. A file
// rewritten or replaced since is left as it is and the deletion fails (ESTALE) with a message
// that calls the file what it was ("la liste écrite par ce programme"); a missing one fails with
// ENOENT.
void deleteIfUnchanged(const QString& path, const FileIdentity& identity,
                       const QString& what = QStringLiteral("le fichier copié par ce programme"));

// Deletes the file that a run made, as deleteIfUnchanged does, and forgets it: made is empty
// afterwards, whatever the outcome. Nothing happens when made is empty already.
void deleteMadeFile(const QString& path, std::optional<FileIdentity>& made);

// Removes the folder at path only while it is still the folder that identity describes (same
// device and inode) and empty; otherwise it stays and the removal fails (ESTALE, ENOTEMPTY).
void removeFolderIfSame(const QString& path, const FileIdentity& identity);

} // namespace frame::files
