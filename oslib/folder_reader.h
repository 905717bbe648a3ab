#pragma once

#include "oslib/matching_files.h"

#include <dirent.h>
#include <string>

namespace oslib {

// One reading of a folder on a POSIX system, entry by entry in the folder's own order, "." and ".."
// left out.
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

} // namespace oslib
