#include "frame/files/output_names.h"

#include "oslib/folder_reader.h"
#include "oslib/name_pattern.h"

#include <dirent.h>
#include <sys/stat.h>

namespace frame::files {

// The folder's names are compared by their case-folded bytes: a POSIX file system finds none of
// another letter case by itself.
bool OutputNames::takenByOther(const QByteArray& name) {
    const auto exists = [this](const std::string& entry) {
        struct stat info {};
        return ::lstat((*nativeFolder_ + '/' + QByteArray::fromStdString(entry)).constData(),
                       &info) == 0;
    };
    if (exists(name.toStdString())) {
        return true;
    }
    // The folder's names are read once for all the names chosen until it is forgotten; a name
    // read then is looked at again, since it may have gone since.
    if (!present_) {
        present_.emplace();
        oslib::FolderReader reader(nativeFolder_->toStdString(), oslib::HiddenNames::included);
        while (const dirent* entry = reader.next()) {
            oslib::CaseFreeName read(entry->d_name);
            present_->emplace(std::move(read.folded), std::move(read.name));
        }
    }
    const auto [first, last] =
        present_->equal_range(oslib::CaseFreeName(name.toStdString()).folded);
    for (auto twin = first; twin != last; ++twin) {
        if (exists(twin->second)) {
            return true;
        }
    }
    return false;
}

} // namespace frame::files
