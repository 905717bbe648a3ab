#include "frame/files/folder_listing.h"

#include "frame/failure.h"
#include "frame/files/native_name.h"
#include "frame/files/paths.h"
#include "oslib/folder_reader.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace frame::files {

namespace {

[[noreturn]] void cannotRead(int error, const QString& shownFolder) {
    throw Failure::fromErrno(error, QStringLiteral("Impossible de lire le dossier"), shownFolder);
}

} // namespace

void folderContents(const QString& nativeFolder, std::size_t batchSize,
                    const std::function<bool(std::vector<FolderEntry>&&)>& take) {
    oslib::FolderReader reader(paths::encodeName(nativeFolder).toStdString(),
                               oslib::HiddenNames::included);
    if (reader.error() != 0) {
        cannotRead(reader.error(), paths::readableName(nativeFolder));
    }
    std::vector<FolderEntry> batch;
    bool taking = true;
    while (const dirent* entry = taking ? reader.next() : nullptr) {
        struct stat info {};
        if (::fstatat(reader.descriptor(), entry->d_name, &info, 0) != 0 &&
            ::fstatat(reader.descriptor(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue; // gone since the folder was read
        }
        batch.push_back({
            .name = paths::decodeName(entry->d_name),
            .folder = S_ISDIR(info.st_mode),
            .type = static_cast<mode_t>(info.st_mode & S_IFMT),
            .size = S_ISREG(info.st_mode) ? static_cast<std::int64_t>(info.st_size) : 0,
            .modified = QDateTime::fromMSecsSinceEpoch(
                static_cast<qint64>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000),
        });
        if (batch.size() >= batchSize) {
            taking = take(std::move(batch));
            batch.clear();
        }
    }
    if (reader.error() != 0) {
        cannotRead(reader.error(), paths::readableName(nativeFolder));
    }
    if (taking && !batch.empty()) {
        take(std::move(batch));
    }
}

QString FolderListing::first(const QString& pattern) {
    names_.clear();
    refused_.clear();
    position_ = 0;

    const qsizetype slash = pattern.lastIndexOf(QLatin1Char('\\'));
    const QString folder = slash < 0 ? QString() : pattern.left(std::max<qsizetype>(slash, 1));
    const QString glob = pattern.mid(slash + 1);
    const QString nativeFolder = folder.isEmpty() ? QStringLiteral(".") : paths::toNative(folder);
    nativeFolder_ = nativeFolder;

    std::vector<oslib::CaseFreeName> found;
    if (const int error = oslib::matching_files(paths::encodeName(nativeFolder).toStdString(),
                                                paths::encodeName(glob).toStdString(),
                                                oslib::HiddenNames::skipped, found)) {
        cannotRead(error, folder.isEmpty() ? QStringLiteral(".") : folder);
    }
    // A name holding a backslash cannot be written in the programs' form: it is refused rather
    // than handed out as a path that names another file.
    const auto refusedFrom =
        std::stable_partition(found.begin(), found.end(), [](const oslib::CaseFreeName& name) {
            return name.name.find('\\') == std::string::npos;
        });
    for (auto name = refusedFrom; name != found.end(); ++name) {
        refused_.append(paths::decodeName(name->name));
    }
    found.erase(refusedFrom, found.end());
    names_.reserve(static_cast<qsizetype>(found.size()));
    for (const oslib::CaseFreeName& name : found) {
        names_.append(paths::decodeName(name.name));
    }
    return next();
}

paths::UnwritableName FolderListing::refusal() const {
    QStringList nativePaths;
    for (const QString& name : refused_) {
        nativePaths << nativeFolder_ + QLatin1Char('/') + name;
    }
    return paths::UnwritableName(nativePaths);
}

QString FolderListing::next() {
    return position_ < names_.size() ? names_[position_++] : QString();
}

} // namespace frame::files
