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
    const HANDLE target = windows::open_attributes(folder + entry.cFileName);
    if (target == INVALID_HANDLE_VALUE) {
        return false;
    }
    std::uint64_t size = 0;
    const bool regular = windows::is_regular_file(target, size);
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
