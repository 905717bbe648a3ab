#include "oslib/readable_file.h"

#include "oslib/windows/wide_names.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace oslib {

ReadableFile open_readable_file(const std::string& path) {
    ReadableFile file;
    // A folder opens too (backup semantics), to be told apart and refused as not regular; so do
    // a device or a pipe, which opening never waits on.
    const HANDLE handle = CreateFileW(windows::wide_path(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        file.error = windows::last_errno();
        return file;
    }
    if (!windows::is_regular_file(handle, file.size)) {
        file.regular = false;
        CloseHandle(handle);
        return file;
    }
    // Binary: a text-mode read would stop at the first byte 0x1A and drop each CR before LF.
    const int descriptor =
        _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        file.error = EMFILE;
        CloseHandle(handle);
        return file;
    }
    file.stream = _fdopen(descriptor, "rb");
    if (file.stream == nullptr) {
        file.error = errno;
        _close(descriptor);
    }
    return file;
}

} // namespace oslib
