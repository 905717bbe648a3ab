#include "frame/files/file_operations.h"

#include "frame/failure.h"
#include "frame/files/paths.h"
#include "oslib/windows/wide_names.h"

#include <cerrno>
#include <windows.h>

namespace frame::files {

namespace {

std::wstring widePath(const QString& path) {
    return oslib::windows::wide_path(paths::nativeName(path).toStdString());
}

// What lies at path, a link followed, read from the file itself: a directory entry's length
// lags behind a file that another process is writing. False with the errno number when nothing
// lies there.
bool information(const QString& path, BY_HANDLE_FILE_INFORMATION& data, int& number) {
    const HANDLE file = oslib::windows::open_attributes(widePath(path));
    if (file == INVALID_HANDLE_VALUE) {
        number = oslib::windows::last_errno();
        return false;
    }
    const bool read = GetFileInformationByHandle(file, &data) != 0;
    number = read ? 0 : oslib::windows::last_errno();
    CloseHandle(file);
    return read;
}

} // namespace

// The length is asked of the file system by name, without a handle kept on the file: Ravelin
// reads it over and over while its converter renames the finished output onto that name, and
// Windows refuses to replace a file that another process holds open, whatever that process
// shares. The file system gives the file's own length, as an opened file would, not the folder
// listing's copy. A link (a reparse point) is opened to be followed.
std::int64_t fileLength(const QString& path) {
    WIN32_FILE_ATTRIBUTE_DATA named{};
    if (GetFileAttributesExW(widePath(path).c_str(), GetFileExInfoStandard, &named) == 0) {
        throw Failure::fromErrno(oslib::windows::last_errno(),
                                 QStringLiteral("Impossible de lire la taille de"), path);
    }
    DWORD attributes = named.dwFileAttributes;
    DWORD high = named.nFileSizeHigh;
    DWORD low = named.nFileSizeLow;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        BY_HANDLE_FILE_INFORMATION data{};
        int number = 0;
        if (!information(path, data, number)) {
            throw Failure::fromErrno(number, QStringLiteral("Impossible de lire la taille de"),
                                     path);
        }
        attributes = data.dwFileAttributes;
        high = data.nFileSizeHigh;
        low = data.nFileSizeLow;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw Failure::fromErrno(EISDIR, QStringLiteral("Impossible de lire la taille de"), path);
    }
    return static_cast<std::int64_t>(std::uint64_t{high} << 32 | low);
}

void deleteFile(const QString& path) {
    if (DeleteFileW(widePath(path).c_str()) == 0) {
        throw Failure::fromErrno(oslib::windows::last_errno(),
                                 QStringLiteral("Impossible de supprimer"), path);
    }
}

void makeFolder(const QString& path) {
    if (CreateDirectoryW(widePath(path).c_str(), nullptr) == 0) {
        throw Failure::fromErrno(oslib::windows::last_errno(),
                                 QStringLiteral("Impossible de créer le dossier"), path);
    }
}

bool exists(const QString& path) {
    BY_HANDLE_FILE_INFORMATION data{};
    int number = 0;
    return information(path, data, number);
}

bool isFolder(const QString& path) {
    BY_HANDLE_FILE_INFORMATION data{};
    int number = 0;
    return information(path, data, number) &&
           (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace frame::files
