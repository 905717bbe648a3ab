#pragma once

#include <string>
#include <string_view>
#include <windows.h>

namespace oslib::windows {

// One reading of a folder on Windows, entry by entry in the folder's own order, "." and ".."
// left out: what FolderReader is to a POSIX system.
class FolderEntries {
public:
    // Opens a folder by its native path, in UTF-8 ("" is the current folder).
    explicit FolderEntries(std::string_view folder);
    ~FolderEntries();
    FolderEntries(const FolderEntries&) = delete;
    FolderEntries& operator=(const FolderEntries&) = delete;

    // 0, or the errno number of an opening or a reading that failed.
    int error() const { return error_; }
    // The next entry; nullptr at the end and after a failure.
    const WIN32_FIND_DATAW* next();
    // The folder's wide path ending in a backslash, which an entry's name completes.
    const std::wstring& prefix() const { return prefix_; }

private:
    std::wstring prefix_;
    HANDLE search_ = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW entry_{};
    bool first_ = true;
    int error_ = 0;
};

} // namespace oslib::windows
