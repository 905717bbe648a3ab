#include "frame/files/file_times.h"

#include "frame/failure.h"
#include "frame/files/name_slots.h"
#include "frame/files/native_name.h"
#include "frame/files/paths.h"
#include "oslib/windows/folder_entries.h"
#include "oslib/windows/wide_names.h"

#include <windows.h>

namespace frame::files {

namespace {

// Windows' file times count 100 ns from 1601.
constexpr std::int64_t ticksFrom1601To1970 = 116'444'736'000'000'000;

FileTime timeOf(const FILETIME& time) {
    const auto ticks =
        static_cast<std::int64_t>(std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime);
    return FileTime{(ticks - ticksFrom1601To1970) * 100};
}

// The last write time of a link's target, when it leads to a regular file.
std::optional<FileTime> targetTime(const std::wstring& path) {
    const HANDLE target = oslib::windows::open_attributes(path);
    if (target == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION data{};
    const bool regular = GetFileInformationByHandle(target, &data) != 0 &&
                         (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    CloseHandle(target);
    return regular ? std::optional<FileTime>(timeOf(data.ftLastWriteTime)) : std::nullopt;
}

} // namespace

// The file system stamps files from the system's time as it stood at its last tick.
FileTime fileClockNow() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return timeOf(now);
}

// Windows reads a folder by its path: nothing is held open between two readings.
FolderTimes::FolderTimes(const QString& folder) : folder_(folder) {
    const DWORD attributes = GetFileAttributesW(
        oslib::windows::wide_path(paths::nativeName(folder).toStdString()).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        const int number =
            attributes == INVALID_FILE_ATTRIBUTES ? oslib::windows::last_errno() : ENOTDIR;
        throw Failure::fromErrno(number, QStringLiteral("Impossible de lire le dossier"), folder);
    }
}

FolderTimes::~FolderTimes() = default;

// The folder's reading gives each entry's time with its name: only links need a look of their own.
NameTimes FolderTimes::latest(const QString& pattern, const QList<QStringView>& names) const {
    const oslib::NamePattern matching(paths::encodeName(pattern).toStdString());
    Slots sought(names, matching);
    std::vector<std::optional<FileTime>> latest(sought.count());

    oslib::windows::FolderEntries entries(paths::nativeName(folder_).toStdString());
    while (const WIN32_FIND_DATAW* found = entries.next()) {
        const std::string name = oslib::windows::utf8_of(found->cFileName);
        // Hidden names are left out, as the listing leaves them; so are folders.
        if (name.starts_with('.') || (found->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            continue;
        }
        const std::size_t slot = sought.find(name.c_str());
        if (slot == Slots::none) {
            continue;
        }
        const std::optional<FileTime> written =
            (found->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
                ? targetTime(entries.prefix() + found->cFileName)
                : std::optional<FileTime>(timeOf(found->ftLastWriteTime));
        if (written && (!latest[slot] || *latest[slot] < *written)) {
            latest[slot] = written;
        }
    }
    if (entries.error() != 0) {
        throw Failure::fromErrno(entries.error(), QStringLiteral("Impossible de lire le dossier"),
                                 folder_);
    }
    return std::move(sought).byName(latest);
}

} // namespace frame::files
