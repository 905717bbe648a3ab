/*
 * Reads a folder name by name, describes each entry from its stat data and hands the entries to
 * the caller's callback through EntryBatches. Errors of the reader go to cannotRead with the
 * folder's readable name, and finish() runs after the last entry.
 */
#include "frame/files/folder_listing.h"
#include "frame/files/listing_system.h"
#include "frame/files/native_name.h"
#include "oslib/folder_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace frame::files {

void folderContents(const QString& nativeFolder, std::size_t batchSize,
                    const std::function<bool(std::vector<FolderEntry>&&)>& take) {
    oslib::FolderReader reader(paths::encodeName(nativeFolder).toStdString(),
                               oslib::HiddenNames::included);
    if (reader.error() != 0) {
        cannotRead(reader.error(), paths::readableName(nativeFolder));
    }
    EntryBatches batches(batchSize, take);
    while (const dirent* entry = batches.wanted() ? reader.next() : nullptr) {
        struct stat info {};
        // The first call follows links, so a link to a folder counts as a folder; a dangling link
        // fails there and is described as the link itself.
        if (::fstatat(reader.descriptor(), entry->d_name, &info, 0) != 0 &&
            ::fstatat(reader.descriptor(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue; // gone since the folder was read
        }
        batches.add({
            .name = paths::decodeName(entry->d_name),
            .folder = S_ISDIR(info.st_mode),
            .type = static_cast<mode_t>(info.st_mode & S_IFMT),
            .size = S_ISREG(info.st_mode) ? static_cast<std::int64_t>(info.st_size) : 0,
            .modified = QDateTime::fromMSecsSinceEpoch(
                static_cast<qint64>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000),
        });
    }
    // next() gives null at the end and on a failure alike; only error() tells them apart.
    if (reader.error() != 0) {
        cannotRead(reader.error(), paths::readableName(nativeFolder));
    }
    batches.finish();
}

} // namespace frame::files
