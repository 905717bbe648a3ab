#include "oslib/folder_reader.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace oslib {

FolderReader::FolderReader(const std::string& folder, HiddenNames hidden)
    : dir_(::opendir(folder.empty() ? "." : folder.c_str())), hidden_(hidden),
      error_(dir_ == nullptr ? errno : 0) {}

FolderReader::FolderReader(int folder_descriptor, HiddenNames hidden) : hidden_(hidden) {
    const int own = ::openat(folder_descriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own >= 0) {
        dir_ = ::fdopendir(own);
    }
    if (dir_ == nullptr) {
        error_ = errno;
        if (own >= 0) {
            ::close(own);
        }
    }
}

FolderReader::~FolderReader() {
    if (dir_ != nullptr) {
        ::closedir(dir_);
    }
}

const dirent* FolderReader::next() {
    if (error_ != 0) {
        return nullptr;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir_);
        if (entry == nullptr) {
            error_ = errno;
            return nullptr;
        }
        const std::string_view name(entry->d_name);
        if (name == "." || name == ".." || (hidden_ == HiddenNames::skipped && is_hidden(name))) {
            continue;
        }
        return entry;
    }
}

int FolderReader::descriptor() const {
    return dir_ != nullptr ? ::dirfd(dir_) : -1;
}

bool FolderReader::is_regular_file(const dirent& entry) const {
    if (entry.d_type == DT_REG) {
        return true;
    }
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
        return false;
    }
    struct stat info {};
    return ::fstatat(descriptor(), entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

int matching_files(const std::string& folder, std::string_view pattern, HiddenNames hidden,
                   std::vector<CaseFreeName>& found) {
    found.clear();
    FolderReader reader(folder, is_hidden(pattern) ? HiddenNames::included : hidden);
    const NamePattern matching(pattern);
    while (const dirent* entry = reader.next()) {
        CaseFreeName name(entry->d_name);
        if (matching.matches(name) && reader.is_regular_file(*entry)) {
            found.push_back(std::move(name));
        }
    }
    if (reader.error() != 0) {
        found.clear();
        return reader.error();
    }
    std::sort(found.begin(), found.end());
    return 0;
}

} // namespace oslib
