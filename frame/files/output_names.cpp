#include "frame/files/output_names.h"

#include "frame/files/native_name.h"
#include "frame/files/paths.h"
#include "oslib/folder_reader.h"
#include "oslib/name_pattern.h"
#include "oslib/numbered_name.h"

#include <dirent.h>
#include <sys/stat.h>

namespace frame::files {

namespace {

std::u32string folded(const QByteArray& name) {
    return oslib::CaseFreeName(name.toStdString()).folded;
}

} // namespace

OutputNames::OutputNames(const QString& folder) : folder_(folder) {}

void OutputNames::forgetFolder() {
    nativeFolder_.reset();
    present_.reset();
}

QString OutputNames::choose(const QString& name) {
    if (!nativeFolder_) {
        nativeFolder_ = paths::nativeName(folder_);
    }
    const QByteArray wanted = paths::encodeName(name);
    for (int number = 1;; ++number) {
        const QByteArray candidate =
            QByteArray::fromStdString(oslib::numbered_name(wanted.toStdString(), number).string());
        const auto own = given_.find(folded(candidate));
        if (own != given_.end()) {
            return own->second;
        }
        if (!takenByOther(candidate)) {
            return folder_ + QLatin1Char('\\') + paths::decodeName(candidate);
        }
    }
}

void OutputNames::given(const QString& path) {
    const QString name = path.sliced(path.lastIndexOf(QLatin1Char('\\')) + 1);
    given_.try_emplace(folded(paths::encodeName(name)), path);
}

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
    const auto [first, last] = present_->equal_range(folded(name));
    for (auto twin = first; twin != last; ++twin) {
        if (exists(twin->second)) {
            return true;
        }
    }
    return false;
}

} // namespace frame::files
