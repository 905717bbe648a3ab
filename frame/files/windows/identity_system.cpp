#include "frame/files/identity_system.h"

#include "oslib/windows/wide_names.h"

#include <cerrno>
#include <io.h>
#include <windows.h>

namespace frame::files::system {

namespace {

// Windows' file times count 100 ns from 1601; the identity's, seconds and nanoseconds from 1970.
constexpr std::int64_t ticksPerSecond = 10'000'000;
constexpr std::int64_t secondsFrom1601To1970 = 11'644'473'600;

FileIdentity identityFrom(const BY_HANDLE_FILE_INFORMATION& data) {
    const std::int64_t ticks =
        static_cast<std::int64_t>(std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32 |
                                  data.ftLastWriteTime.dwLowDateTime);
    FileIdentity identity;
    identity.device = data.dwVolumeSerialNumber;
    identity.inode = std::uint64_t{data.nFileIndexHigh} << 32 | data.nFileIndexLow;
    identity.length =
        static_cast<std::int64_t>(std::uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow);
    identity.modifiedSeconds = ticks / ticksPerSecond - secondsFrom1601To1970;
    identity.modifiedNanoseconds = ticks % ticksPerSecond * 100;
    return identity;
}

int identityOf(HANDLE file, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION data{};
    if (GetFileInformationByHandle(file, &data) == 0) {
        return oslib::windows::last_errno();
    }
    identity = identityFrom(data);
    return 0;
}

// The entry itself, a link included, opened for what the caller asks and no more; it keeps
// nobody else from the file.
HANDLE openEntry(const QByteArray& native, DWORD access) {
    return CreateFileW(oslib::windows::wide_path(native.toStdString()).c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                       nullptr);
}

} // namespace

int identifyNative(const QByteArray& native, FileIdentity& identity) {
    const HANDLE file = openEntry(native, FILE_READ_ATTRIBUTES);
    if (file == INVALID_HANDLE_VALUE) {
        return oslib::windows::last_errno();
    }
    const int number = identityOf(file, identity);
    CloseHandle(file);
    return number;
}

int identifyDescriptor(int descriptor, FileIdentity& identity) {
    const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (file == INVALID_HANDLE_VALUE) {
        return EBADF;
    }
    return identityOf(file, identity);
}

// Windows removes through a handle: the identity read is that of the very entry removed. A
// file that another process holds without letting it be deleted cannot be opened so, and the
// removal fails with its sharing violation.
int removeIfSame(const QByteArray& native, bool folder,
                 const std::function<bool(const FileIdentity&)>& same) {
    const HANDLE entry = openEntry(native, DELETE | FILE_READ_ATTRIBUTES);
    if (entry == INVALID_HANDLE_VALUE) {
        return oslib::windows::last_errno();
    }
    BY_HANDLE_FILE_INFORMATION data{};
    int number = GetFileInformationByHandle(entry, &data) != 0 ? 0 : oslib::windows::last_errno();
    if (number == 0 && ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != folder) {
        number = folder ? ENOTDIR : EISDIR;
    } else if (number == 0 && !same(identityFrom(data))) {
        number = ESTALE;
    } else if (number == 0) {
        FILE_DISPOSITION_INFO disposition{TRUE};
        if (SetFileInformationByHandle(entry, FileDispositionInfo, &disposition,
                                       sizeof disposition) == 0) {
            number = oslib::windows::last_errno();
        }
    }
    CloseHandle(entry);
    return number;
}

} // namespace frame::files::system
