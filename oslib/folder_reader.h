#pragma once

#include "oslib/name_pattern.h"

#include <dirent.h>
#include <string>
#include <string_view>
#include <vector>

namespace oslib {

// Names that begin with a dot are hidden, as a shell's "*" treats them: a reading skips them
// unless it is asked for them, and so does the open-file dialog until it is asked to show them.
enum class HiddenNames { skipped, included };
inline bool is_hidden(std::string_view name) {
    return name.starts_with('.');
}

// One reading of a folder, entry by entry in the folder's own order, "." and ".." left out.
class FolderReader {
public:
    // Opens a folder by its native path ("" is the current folder).
    FolderReader(const std::string& folder, HiddenNames hidden);
    // Reads the folder open at folder_descriptor from its start, on a descriptor of its own.
    FolderReader(int folder_descriptor, HiddenNames hidden);
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // 0, or the system's error number of an opening or a reading that failed.
    int error() const { return error_; }
    // The next entry; nullptr at the end and after a failure.
    const dirent* next();
    // The folder, to look at an entry by its name (fstatat).
    int descriptor() const;
    // Whether the entry is a regular file or a link to one. The type that the folder gives is
    // trusted where it is known, which spares a look at each of many files.
    bool is_regular_file(const dirent& entry) const;

private:
    DIR* dir_ = nullptr;
    HiddenNames hidden_;
    int error_ = 0;
};

// The regular files (and links to one) of a folder whose names match a pattern of "*" and "?"
// without regard to case, in the case-free order (see CaseFreeName). Hidden names are left out
// unless asked for, or unless the pattern itself begins with a dot, as in a shell. Gives 0, or
// the system's error number and nothing found.
[[nodiscard]] int matching_files(const std::string& folder, std::string_view pattern,
                                 HiddenNames hidden, std::vector<CaseFreeName>& found);

} // namespace oslib
