#include "oslib/regular_file.h"

#include "oslib/windows/wide_names.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace oslib {

RegularFile open_regular_file(const char* path, OpenFor purpose, AtLink at_link) {
    RegularFile file;
    // A file appended to is written at its end by the descriptor's append mode, with the right
    // to write anywhere, so that its owner can cut off a line written in part.
    const DWORD access = purpose == OpenFor::reading ? GENERIC_READ
                         : purpose == OpenFor::reading_or_creating
                             ? GENERIC_READ | GENERIC_WRITE
                             : GENERIC_WRITE | FILE_READ_ATTRIBUTES;
    const DWORD disposition = purpose == OpenFor::reading ? OPEN_EXISTING : OPEN_ALWAYS;
    // A folder opens too (backup semantics), to be told apart and refused as not regular; so do
    // a device or a pipe, which opening never waits on. A link refused is opened as itself.
    const DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (at_link == AtLink::refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    const HANDLE handle = CreateFileW(windows::wide_path(path).c_str(), access,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, disposition, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        file.error = windows::last_errno();
        return file;
    }
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (at_link == AtLink::refuse &&
        GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) != 0 &&
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        file.error = ELOOP;
        CloseHandle(handle);
        return file;
    }
    if (!windows::is_regular_file(handle, file.size)) {
        file.error = not_regular;
        CloseHandle(handle);
        return file;
    }
    // Binary: a text-mode descriptor would turn each LF into CR LF and stop at a byte 0x1A.
    const int mode = purpose == OpenFor::reading               ? _O_RDONLY
                     : purpose == OpenFor::reading_or_creating ? _O_RDWR
                                                               : _O_WRONLY | _O_APPEND;
    file.descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), mode | _O_BINARY);
    if (file.descriptor < 0) {
        file.error = EMFILE;
        CloseHandle(handle);
        return file;
    }
    if (::fstat(file.descriptor, &file.status) != 0) {
        file.error = errno;
        _close(file.descriptor);
        file.descriptor = -1;
    }
    return file;
}

} // namespace oslib
