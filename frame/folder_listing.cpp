#include "frame/folder_listing.h"

#include "frame/failure.h"
#include "frame/native_name.h"
#include "frame/paths.h"
#include "oslib/name_pattern.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace frame::files {

namespace {

// Whether the entry is a regular file, or a link to one. The type that the folder gives is
// trusted where it is known, which spares a look at each of many files.
bool isRegularFile(DIR* dir, const dirent* entry) {
    if (entry->d_type == DT_REG) {
        return true;
    }
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) {
        return false;
    }
    struct stat info {};
    return ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

// Calls visit(dir, entry) for each entry of the folder but "." and "..". shownFolder names the
// folder in the failure when it cannot be read.
template <class Visit>
void eachEntry(const QString& nativeFolder, const QString& shownFolder, Visit&& visit) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(
        ::opendir(paths::encodeName(nativeFolder).constData()), &::closedir);
    if (!dir) {
        throw Failure::fromErrno(errno, QStringLiteral("Impossible de lire le dossier"),
                                 shownFolder);
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") {
            visit(dir.get(), entry);
        }
    }
}

} // namespace

void folderContents(const QString& nativeFolder, std::size_t batchSize,
                    const std::function<bool(std::vector<FolderEntry>&&)>& take) {
    std::vector<FolderEntry> batch;
    bool taking = true;
    eachEntry(nativeFolder, paths::readableName(nativeFolder), [&](DIR* dir, const dirent* entry) {
        struct stat info {};
        if (!taking || (::fstatat(::dirfd(dir), entry->d_name, &info, 0) != 0 &&
                        ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)) {
            return; // gone since the folder was read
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
    });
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

    const oslib::NamePattern matching(paths::encodeName(glob).toStdString());
    std::vector<oslib::CaseFreeName> found;
    std::vector<std::string> refused;
    eachEntry(nativeFolder, folder.isEmpty() ? QStringLiteral(".") : folder,
              [&](DIR* dir, const dirent* entry) {
                  oslib::CaseFreeName name(entry->d_name);
                  if (!matching.matches(name) || !isRegularFile(dir, entry)) {
                      return;
                  }
                  // A name holding a backslash cannot be written in the programs' form: it is
                  // refused rather than handed out as a path that names another file.
                  if (name.name.find('\\') != std::string::npos) {
                      refused.push_back(std::move(name.name));
                  } else {
                      found.push_back(std::move(name));
                  }
              });
    std::sort(found.begin(), found.end());
    oslib::sort_ignoring_case(refused);
    names_.reserve(static_cast<qsizetype>(found.size()));
    for (const oslib::CaseFreeName& name : found) {
        names_.append(paths::decodeName(name.name));
    }
    for (const std::string& name : refused) {
        refused_.append(paths::decodeName(name));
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
