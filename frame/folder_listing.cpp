#include "frame/folder_listing.h"

#include "frame/failure.h"
#include "frame/name_pattern.h"
#include "frame/native_name.h"
#include "frame/paths.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>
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

} // namespace

QString FolderListing::first(const QString& pattern) {
    names_.clear();
    refused_.clear();
    position_ = 0;

    const qsizetype slash = pattern.lastIndexOf(QLatin1Char('\\'));
    const QString folder = slash < 0 ? QString() : pattern.left(std::max<qsizetype>(slash, 1));
    const QString glob = pattern.mid(slash + 1);
    const QString nativeFolder = folder.isEmpty() ? QStringLiteral(".") : paths::toNative(folder);
    nativeFolder_ = nativeFolder;

    const std::unique_ptr<DIR, int (*)(DIR*)> dir(
        ::opendir(paths::encodeName(nativeFolder).constData()), &::closedir);
    if (!dir) {
        throw Failure::fromErrno(errno, QStringLiteral("Impossible de lire le dossier"),
                                 folder.isEmpty() ? QStringLiteral(".") : folder);
    }
    // Each name is kept with its case-folded form, which both the match and the order use.
    const NamePattern matching(glob);
    std::vector<std::pair<QString, QString>> found;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QString name = paths::decodeName(entry->d_name);
        QString folded = name.toCaseFolded();
        if (!matching.matchesFolded(folded) || !isRegularFile(dir.get(), entry)) {
            continue;
        }
        // A name holding a backslash cannot be written in the programs' form: it is refused
        // rather than handed out as a path that names another file.
        if (name.contains(QLatin1Char('\\'))) {
            refused_.append(name);
        } else {
            found.emplace_back(std::move(folded), name);
        }
    }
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
