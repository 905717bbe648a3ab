#include "frame/files/folder_listing.h"
#include "frame/files/listing_system.h"
#include "frame/files/native_name.h"
#include "oslib/windows/folder_entries.h"
#include "oslib/windows/wide_names.h"

#include <sys/stat.h>
#include <windows.h>

namespace frame::files {

namespace {

// The kind of a link that leads nowhere, as POSIX's S_IFMT bits write it (MinGW has no S_IFLNK).
constexpr mode_t linkLeadingNowhere = 0xA000;

std::int64_t sizeOf(DWORD high, DWORD low) {
    return static_cast<std::int64_t>(std::uint64_t{high} << 32 | low);
}

QDateTime timeOf(const FILETIME& time) {
    // 100 ns since 1601; Qt counts milliseconds since 1970.
    const auto ticks =
        static_cast<qint64>(std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime);
    return QDateTime::fromMSecsSinceEpoch(ticks / 10'000 - 11'644'473'600'000);
}

// An entry as the dialog shows it; a link (a reparse point) as what it leads to.
FolderEntry entryOf(const std::wstring& folder, const WIN32_FIND_DATAW& found) {
    FolderEntry entry{
        .name =
            paths::decodeName(QByteArray::fromStdString(oslib::windows::utf8_of(found.cFileName))),
        .folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
        .type = 0,
        .size = sizeOf(found.nFileSizeHigh, found.nFileSizeLow),
        .modified = timeOf(found.ftLastWriteTime),
    };
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        const HANDLE target = oslib::windows::open_attributes(folder + found.cFileName);
        BY_HANDLE_FILE_INFORMATION data{};
        const bool leads =
            target != INVALID_HANDLE_VALUE && GetFileInformationByHandle(target, &data) != 0;
        if (target != INVALID_HANDLE_VALUE) {
            CloseHandle(target);
        }
        if (!leads) {
            entry.folder = false;
            entry.type = linkLeadingNowhere;
            entry.size = 0;
            return entry;
        }
        entry.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry.size = sizeOf(data.nFileSizeHigh, data.nFileSizeLow);
        entry.modified = timeOf(data.ftLastWriteTime);
    }
    entry.type = entry.folder ? S_IFDIR : S_IFREG;
    if (entry.folder) {
        entry.size = 0;
    }
    return entry;
}

} // namespace

void folderContents(const QString& nativeFolder, std::size_t batchSize,
                    const std::function<bool(std::vector<FolderEntry>&&)>& take) {
    oslib::windows::FolderEntries entries(paths::encodeName(nativeFolder).toStdString());
    if (entries.error() != 0) {
        cannotRead(entries.error(), paths::readableName(nativeFolder));
    }
    EntryBatches batches(batchSize, take);
    while (const WIN32_FIND_DATAW* found = batches.wanted() ? entries.next() : nullptr) {
        batches.add(entryOf(entries.prefix(), *found));
    }
    if (entries.error() != 0) {
        cannotRead(entries.error(), paths::readableName(nativeFolder));
    }
    batches.finish();
}

} // namespace frame::files
