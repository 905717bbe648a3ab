#include "oslib/matching_files.h"

#include "oslib/windows/folder_entries.h"
#include "oslib/windows/wide_names.h"

#include <algorithm>
#include <windows.h>

namespace oslib {

namespace {

// Whether the entry is a regular file, or a link (a reparse point) that leads to one.
bool is_regular_file(const std::wstring& folder, const WIN32_FIND_DATAW& entry) {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return true;
    }
    const HANDLE target = CreateFileW((folder + entry.cFileName).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool regular = GetFileType(target) == FILE_TYPE_DISK &&
                         GetFileInformationByHandle(target, &information) != 0 &&
                         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    CloseHandle(target);
    return regular;
}

} // namespace

int matching_files(const std::string& folder, std::string_view pattern, HiddenNames hidden,
                   std::vector<CaseFreeName>& found) {
    found.clear();
    if (is_hidden(pattern)) {
        hidden = HiddenNames::included;
    }
    windows::FolderEntries entries(folder);
    const NamePattern matching(pattern);
    while (const WIN32_FIND_DATAW* entry = entries.next()) {
        CaseFreeName name(windows::utf8_of(entry->cFileName));
        if ((hidden == HiddenNames::included || !is_hidden(name.name)) && matching.matches(name) &&
            is_regular_file(entries.prefix(), *entry)) {
            found.push_back(std::move(name));
        }
    }
    if (entries.error() != 0) {
        found.clear();
        return entries.error();
    }
    std::sort(found.begin(), found.end());
    return 0;
}

} // namespace oslib
