#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What the Windows side shares: names between UTF-8 and the system's UTF-16, the system's errors
// as errno's numbers, which describe_error reads in French, and what an opened file is.
namespace oslib::windows {

std::wstring wide_of(std::string_view utf8);
std::string utf8_of(std::wstring_view wide);

// A path for the wide calls: '/' read as '\', and a path too long for MAX_PATH made absolute in
// the form that has no such limit ("\\?\C:\...").
std::wstring wide_path(std::string_view utf8);

// The errno number closest to a Windows error (GetLastError), for its French text.
int errno_of(unsigned long windows_error);
// The same for the calling thread's last error.
int last_errno();

// What lies at a wide path, a link followed, opened to read its attributes alone: the open
// neither waits on a device nor keeps anyone from the file, and opens a folder too. A HANDLE
// (void*) for the caller to close, or INVALID_HANDLE_VALUE with the thread's last error.
void* open_attributes(const std::wstring& path);

// Whether an open handle (a void* HANDLE) is a regular file: not a folder, a device or a pipe.
// Its length when it is.
bool is_regular_file(void* handle, std::uint64_t& size);

} // namespace oslib::windows
