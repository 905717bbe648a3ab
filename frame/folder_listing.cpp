#include "frame/folder_listing.h"

#include "frame/failure.h"
#include "frame/name_pattern.h"
#include "frame/native_name.h"
#include "frame/paths.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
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

// Calls visit(dir, entry, name) for each entry of the folder but "." and "..", with its name
// decoded without loss. shownFolder names the folder in the failure when it cannot be read.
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
            visit(dir.get(), entry, paths::decodeName(entry->d_name));
        }
    }
}

} // namespace

std::vector<FolderEntry> folderContents(const QString& nativeFolder) {
    std::vector<FolderEntry> entries;
    eachEntry(nativeFolder, paths::readableName(nativeFolder),
              [&entries](DIR* dir, const dirent* entry, QString name) {
                  struct stat info {};
                  if (::fstatat(::dirfd(dir), entry->d_name, &info, 0) != 0 &&
                      ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                      return; // gone since the folder was read
                  }
                  entries.push_back({
                      .name = std::move(name),
                      .folder = S_ISDIR(info.st_mode),
                      .size = S_ISREG(info.st_mode) ? static_cast<std::int64_t>(info.st_size) : 0,
                      .modified = QDateTime::fromMSecsSinceEpoch(
                          static_cast<qint64>(info.st_mtim.tv_sec) * 1000 +
                          info.st_mtim.tv_nsec / 1000000),
                  });
              });
    return entries;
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

    // Each name is kept with its case-folded form, which both the match and the order use.
    const NamePattern matching(glob);
    std::vector<std::pair<QString, QString>> found;
    eachEntry(nativeFolder, folder.isEmpty() ? QStringLiteral(".") : folder,
              [&](DIR* dir, const dirent* entry, QString name) {
                  QString folded = name.toCaseFolded();
                  if (!matching.matchesFolded(folded) || !isRegularFile(dir, entry)) {
                      return;
                  }
                  // A name holding a backslash cannot be written in the programs' form: it is
                  // refused rather than handed out as a path that names another file.
                  if (name.contains(QLatin1Char('\\'))) {
                      refused_.append(std::move(name));
                  } else {
                      found.emplace_back(std::move(folded), std::move(name));
                  }
              });
    // One comparison of the folded forms decides the order but for names that differ only in
    // case; a pair's own order would compare them twice.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        const int byFolded = a.first.compare(b.first);
        return byFolded != 0 ? byFolded < 0 : a.second < b.second;
    });
    refused_.sort(Qt::CaseInsensitive);
    names_.reserve(static_cast<qsizetype>(found.size()));
    for (auto& [folded, name] : found) {
        names_.append(std::move(name));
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
