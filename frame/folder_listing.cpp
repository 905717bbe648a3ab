#include "frame/failure.h"
#include "frame/files.h"
#include "frame/paths.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace frame::files {

namespace {

// Whether name matches a pattern of "*" (any run of characters) and "?" (one character), both
// taken as case-folded code points.
bool matches(const QString& name, const QString& pattern) {
    const QList<uint> text = name.toCaseFolded().toUcs4();
    const QList<uint> glob = pattern.toCaseFolded().toUcs4();
    qsizetype t = 0;
    qsizetype g = 0;
    qsizetype starAt = -1;  // position in glob just after the last "*"
    qsizetype resumeAt = 0; // position in text that this "*" covers up to
    while (t < text.size()) {
        if (g < glob.size() && glob[g] == '*') {
            starAt = ++g;
            resumeAt = t;
        } else if (g < glob.size() && (glob[g] == '?' || glob[g] == text[t])) {
            ++g;
            ++t;
        } else if (starAt >= 0) {
            g = starAt;
            t = ++resumeAt;
        } else {
            return false;
        }
    }
    while (g < glob.size() && glob[g] == '*') {
        ++g;
    }
    return g == glob.size();
}

bool caseInsensitiveBefore(const QString& a, const QString& b) {
    const int order = a.compare(b, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a < b;
}

} // namespace

QString FolderListing::first(const QString& pattern) {
    names_.clear();
    position_ = 0;

    const qsizetype slash = pattern.lastIndexOf(QLatin1Char('\\'));
    const QString folder = slash < 0 ? QString() : pattern.left(std::max<qsizetype>(slash, 1));
    const QString glob = pattern.mid(slash + 1);
    const QString nativeFolder = folder.isEmpty() ? QStringLiteral(".") : paths::toNative(folder);

    const std::unique_ptr<DIR, int (*)(DIR*)> dir(
        ::opendir(QFile::encodeName(nativeFolder).constData()), &::closedir);
    if (!dir) {
        throw Failure::fromErrno(errno, QStringLiteral("Impossible de lire le dossier"),
                                 folder.isEmpty() ? QStringLiteral(".") : folder);
    }
    const QByteArray prefix = QFile::encodeName(nativeFolder) + '/';
    while (const dirent* entry = ::readdir(dir.get())) {
        const QString name = QFile::decodeName(entry->d_name);
        // A name holding a backslash cannot be written in the programs' form: leave it out
        // rather than hand out a path that names another file.
        if (name.contains(QLatin1Char('\\')) || !matches(name, glob)) {
            continue;
        }
        struct stat info {};
        if (::stat((prefix + entry->d_name).constData(), &info) == 0 && S_ISREG(info.st_mode)) {
            names_.append(name);
        }
    }
    std::sort(names_.begin(), names_.end(), caseInsensitiveBefore);
    return next();
}

QString FolderListing::next() {
    return position_ < names_.size() ? names_[position_++] : QString();
}

} // namespace frame::files
