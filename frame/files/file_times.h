#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>
#include <vector>

// When files were written, on the clock the file system stamps them with.
namespace frame::files {

// A moment as the file system records it: nanoseconds since 1970-01-01 UTC.
struct FileTime {
    std::int64_t nanoseconds = 0;
    auto operator<=>(const FileTime&) const = default;
};

// Now, read from the clock that the file system takes its stamps from: a file written after
// this call never carries an earlier modification time (on file systems that keep times to the
// nanosecond or the second, as the usual Linux ones do).
FileTime fileClockNow();

// The latest times of names that a folder may hold in any letter case, one of each per name.
struct NameTimes {
    // The latest modification time of the files of that name; nothing where there is none.
    std::vector<std::optional<FileTime>> latest;
    // A number below the count of names, the same for names that lower-case alike and so stand
    // for the same files.
    std::vector<std::size_t> file;
};

// The modification times of many names of one folder (Windows form), for a folder of many files:
// the folder is found and opened once, each name is then looked up in it exactly as written.
// A folder that cannot be opened fails.
class FolderTimes {
public:
    explicit FolderTimes(const QString& folder);
    ~FolderTimes();
    FolderTimes(const FolderTimes&) = delete;
    FolderTimes& operator=(const FolderTimes&) = delete;

    // For each of names, the latest modification time of the files that a FolderListing of this
    // folder by pattern gives (regular files and links to one, matching without regard to case,
    // no backslash in the name) whose names lower-case (QString::toLower) to what it lower-cases
    // to. The folder is read once, and only the files of those names are looked at: a folder of
    // many names takes little more than the reading of it.
    NameTimes latest(const QString& pattern, const QList<QStringView>& names) const;

private:
    QString folder_;
    int descriptor_ = -1; // the folder, held open (POSIX)
};

} // namespace frame::files
