#pragma once

#include "frame/files/paths.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <sys/types.h>
#include <vector>

namespace frame::files {

// Listing of a folder by pattern, e.g. "\home\anne\Images\*.gif". The first call to first()
// takes a snapshot: the regular files whose names match the pattern without regard to case,
// in the case-free order of oslib/name_pattern.h. Names that begin with a dot are hidden and
// left out, as a shell's "*" leaves them (see oslib/folder_reader.h). Each call to next() gives
// the following name; "" at the end. Names carry no folder. A folder that cannot be read fails.
class FolderListing {
public:
    QString first(const QString& pattern);
    QString next();

    // The matching names of the last snapshot that hold a backslash: the Windows form cannot
    // carry them, so they are left out of the listing. refusal() is the failure that tells the
    // user so, naming their native paths.
    const QStringList& refused() const { return refused_; }
    paths::UnwritableName refusal() const;

private:
    QStringList names_;
    qsizetype position_ = 0;
    QString nativeFolder_;
    QStringList refused_;
};

// One entry of a folder, as the open-file dialog shows it. A link counts as what it leads to; a
// link that leads nowhere, as a link.
struct FolderEntry {
    QString name; // the system's bytes, decoded without loss (see native_name.h)
    bool folder = false;
    mode_t type = 0; // the kind of file, as the S_IFMT bits of st_mode
    std::int64_t size = 0;
    QDateTime modified;
};

// Every entry of a folder given by its native path, hidden names included, "." and ".." left
// out, in the folder's own order, handed to take a batch of at most batchSize entries at a time,
// until the folder is read whole or take returns false. A folder that cannot be opened fails
// before the first batch; one whose reading fails part-way fails after the batches read.
void folderContents(const QString& nativeFolder, std::size_t batchSize,
                    const std::function<bool(std::vector<FolderEntry>&&)>& take);

} // namespace frame::files
