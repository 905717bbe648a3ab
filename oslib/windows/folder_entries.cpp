#include "oslib/windows/folder_entries.h"

#include "oslib/windows/wide_names.h"

namespace oslib::windows {

FolderEntries::FolderEntries(std::string_view folder)
    : prefix_(wide_path(folder.empty() ? std::string_view(".") : folder)) {
    if (!prefix_.ends_with(L'\\')) {
        prefix_ += L'\\';
    }
    search_ = FindFirstFileExW((prefix_ + L'*').c_str(), FindExInfoBasic, &entry_,
                               FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search_ == INVALID_HANDLE_VALUE) {
        error_ = last_errno();
    }
}

FolderEntries::~FolderEntries() {
    if (search_ != INVALID_HANDLE_VALUE) {
        FindClose(search_);
    }
}

const WIN32_FIND_DATAW* FolderEntries::next() {
    while (search_ != INVALID_HANDLE_VALUE && error_ == 0) {
        if (!first_ && FindNextFileW(search_, &entry_) == 0) {
            if (GetLastError() != ERROR_NO_MORE_FILES) {
                error_ = last_errno();
            }
            return nullptr;
        }
        first_ = false;
        const std::wstring_view name(entry_.cFileName);
        if (name != L"." && name != L"..") {
            return &entry_;
        }
    }
    return nullptr;
}

} // namespace oslib::windows
