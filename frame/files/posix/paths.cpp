#include "frame/files/paths.h"

#include "frame/failure.h"
#include "frame/files/native_name.h"
#include "oslib/folder_reader.h"
#include "oslib/name_pattern.h"

#include <QDir>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <optional>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

// The POSIX side: the Windows form mapped onto the native tree, drives under the data home, and
// the case-free lookup that the file system does not do.
namespace frame::paths {

namespace {

const QLatin1Char backslash('\\');

const QString noDataHome =
    QStringLiteral("Ni XDG_DATA_HOME ni HOME ne donne le chemin absolu d'un dossier : donnez-le à "
                   "l'une de ces deux variables (par exemple HOME=/home/anne), puis relancez le "
                   "programme.");

// $XDG_DATA_HOME when it is set to an absolute path, else $HOME/.local/share. Read at each
// call: the tests move it between cases. Without either, there is no folder of the user's to
// use: guessing one would put the drive folder at the root of the file system.
QString dataHome() {
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) {
        return QDir::cleanPath(xdg);
    }
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home)) {
        throw Failure(ENOENT, noDataHome);
    }
    return QDir::cleanPath(home + QStringLiteral("/.local/share"));
}

QString suiteFolder() {
    return dataHome() + QStringLiteral("/convimages");
}

bool isSeparator(QChar c) {
    return c == backslash || c == QLatin1Char('/');
}

bool entryExists(const QString& nativePath) {
    struct stat info {};
    return ::lstat(encodeName(nativePath).constData(), &info) == 0;
}

bool isAscii(const char* text) {
    for (; *text != '\0'; ++text) {
        if (static_cast<unsigned char>(*text) >= 0x80) {
            return false;
        }
    }
    return true;
}

// The name under folder that equals name without regard to case: the exact name when it is
// there, else the case-insensitive match that comes first by its bytes, else name as written.
QString findEntry(const QString& folder, const QString& name) {
    if (name == QLatin1String(".") || name == QLatin1String("..") ||
        entryExists(joinNative(folder, name))) {
        return name;
    }
    // One pass over the folder's names, without looking at each file: folders may be large.
    // A name given in full is found, a hidden one too.
    oslib::FolderReader reader(encodeName(folder).toStdString(), oslib::HiddenNames::included);
    // Two names in plain ASCII compare byte by byte; only the others need folding.
    const QByteArray wanted = encodeName(name);
    const bool wantedAscii = isAscii(wanted.constData());
    const oslib::CaseFreeName wantedFolded(wanted.toStdString());
    std::optional<std::string> best;
    while (const dirent* entry = reader.next()) {
        if (wantedAscii && isAscii(entry->d_name) &&
            (std::strlen(entry->d_name) != static_cast<std::size_t>(wanted.size()) ||
             ::strcasecmp(entry->d_name, wanted.constData()) != 0)) {
            continue;
        }
        const oslib::CaseFreeName candidate(entry->d_name);
        if (candidate.folded == wantedFolded.folded && (!best || candidate.name < *best)) {
            best = candidate.name;
        }
    }
    return best ? decodeName(*best) : name;
}

// Which name of a path the case-free lookup may find under another spelling.
enum class LastName { Found, AsWritten };

// Joins the names under base, finding each existing one without regard to case. Once a name
// is missing, the ones below it cannot exist and are kept as written; so is the last name when
// it is to stay as written.
QString resolveUnder(const QString& base, const QStringList& names, LastName last) {
    QString path = base;
    bool searching = true;
    for (qsizetype k = 0; k < names.size(); ++k) {
        const QString& name = names[k];
        const bool lookUp = searching && (last == LastName::Found || k + 1 < names.size());
        path = joinNative(path, lookUp ? findEntry(path, name) : name);
        searching = searching && entryExists(path);
    }
    return path;
}

// The names of a path: "\" and "/" both separate, as on Windows; empty names drop out.
QStringList splitNames(const QString& text) {
    QStringList names;
    QString current;
    for (const QChar c : text) {
        if (isSeparator(c)) {
            if (!current.isEmpty()) {
                names.append(current);
            }
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty()) {
        names.append(current);
    }
    return names;
}

// The names of an absolute path as Windows reads them: "." drops out and ".." steps back,
// never above the root (so "c:\..\x" stays on drive c).
QStringList absoluteNames(const QString& text) {
    QStringList names;
    for (const QString& name : splitNames(text)) {
        if (name == QLatin1String("..")) {
            if (!names.isEmpty()) {
                names.removeLast();
            }
        } else if (name != QLatin1String(".")) {
            names.append(name);
        }
    }
    return names;
}

void ensureWindowsTemp(const QString& driveC) {
    const QString temp = driveC + QStringLiteral("/windows/temp");
    struct stat info {};
    if (::stat(encodeName(temp).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        // A failure here shows later, in the operation that needs the folder.
        QDir().mkpath(temp);
    }
}

} // namespace

QString dataHomeProblem() {
    try {
        dataHome();
    } catch (const Failure& failure) {
        return failure.description();
    }
    return {};
}

QString driveProblem() {
    QString home;
    try {
        home = dataHome();
    } catch (const Failure& failure) {
        return failure.description();
    }
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    const bool fromXdg = !xdg.isEmpty() && QDir::isAbsolutePath(xdg);
    const QString variable = fromXdg ? QStringLiteral("XDG_DATA_HOME") : QStringLiteral("HOME");
    const QString temp = suiteFolder() + QStringLiteral("/drive_c/windows/temp");
    // The first name on the way that exists and is no folder (a link to one is a folder).
    QString path;
    for (const QString& name : splitNames(temp)) {
        path += QLatin1Char('/') + name;
        struct stat info {};
        if (::stat(encodeName(path).constData(), &info) != 0) {
            return {};
        }
        if (!S_ISDIR(info.st_mode)) {
            if (fromXdg && path == home) {
                return QStringLiteral("Le dossier C:\\Windows\\Temp ne peut pas être créé : "
                                      "XDG_DATA_HOME vaut « %1 », qui n'est pas un dossier. "
                                      "Donnez à XDG_DATA_HOME le chemin d'un dossier, ou "
                                      "retirez-la, puis relancez le programme.")
                    .arg(readableName(path));
            }
            return QStringLiteral("Le dossier C:\\Windows\\Temp ne peut pas être créé : « %3 » "
                                  "n'est pas un dossier (le lecteur C: est « %1 », d'après %2). "
                                  "Déplacez ou renommez ce fichier, puis relancez le programme.")
                .arg(readableName(suiteFolder() + QStringLiteral("/drive_c")), variable,
                     readableName(path));
        }
    }
    return {};
}

QString driveFolder(QChar letter) {
    if (!hasDrive(QString(letter) + QLatin1Char(':'))) {
        throw Failure(EINVAL,
                      QStringLiteral("La lettre « %1 » ne désigne aucun lecteur").arg(letter));
    }
    const QChar lower = letter.toLower();
    const QString folder = suiteFolder() + QStringLiteral("/drive_") + lower;
    if (lower == QLatin1Char('c')) {
        ensureWindowsTemp(folder);
    }
    return folder;
}

namespace {

QString mapToNative(const QString& windowsPath, LastName last) {
    if (windowsPath.isEmpty()) {
        return {};
    }
    const bool trailing = isSeparator(windowsPath.back());
    QString native;
    if (hasDrive(windowsPath)) {
        const QStringList names = absoluteNames(windowsPath.mid(2));
        native = resolveUnder(driveFolder(windowsPath[0]), names, last);
        if (names.isEmpty()) {
            return native;
        }
    } else if (isSeparator(windowsPath[0])) {
        native = resolveUnder(QStringLiteral("/"), absoluteNames(windowsPath), last);
    } else {
        native = resolveUnder(QString(), splitNames(windowsPath), last);
    }
    if (trailing && !native.endsWith(QLatin1Char('/'))) {
        native += QLatin1Char('/');
    }
    return native;
}

} // namespace

QString joinNative(const QString& folder, const QString& name) {
    if (folder.isEmpty()) {
        return name;
    }
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString toNative(const QString& windowsPath) {
    return mapToNative(windowsPath, LastName::Found);
}

QString toNativeNew(const QString& windowsPath) {
    return mapToNative(windowsPath, LastName::AsWritten);
}

QString toWindows(const QString& nativePath) {
    if (nativePath.contains(backslash)) {
        throw UnwritableName({nativePath});
    }
    if (!QDir::isAbsolutePath(nativePath)) {
        return QString(nativePath).replace(QLatin1Char('/'), backslash);
    }
    const QString path = QDir::cleanPath(nativePath);
    const QString drivePrefix = suiteFolder() + QStringLiteral("/drive_");
    if (path.startsWith(drivePrefix) && path.size() > drivePrefix.size()) {
        const QChar letter = path[drivePrefix.size()];
        const QString rest = path.mid(drivePrefix.size() + 1);
        if (letter >= QLatin1Char('a') && letter <= QLatin1Char('z') &&
            (rest.isEmpty() || rest.startsWith(QLatin1Char('/')))) {
            const QString inside = rest.isEmpty() ? QStringLiteral("/") : rest;
            return QString(letter) + QLatin1Char(':') +
                   QString(inside).replace(QLatin1Char('/'), backslash);
        }
    }
    return QString(path).replace(QLatin1Char('/'), backslash);
}

QString absoluteNative(const std::string& name) {
    std::error_code error;
    const std::filesystem::path path = name.starts_with('/')
                                           ? std::filesystem::path(name)
                                           : std::filesystem::current_path(error) / name;
    return decodeName(QByteArrayView(path.lexically_normal().native()));
}

QString workingFolder(const QString& programFolder, const QString& program) {
    const QByteArray native = nativeName(programFolder);
    if (::access(native.constData(), W_OK | X_OK) == 0) {
        return programFolder;
    }
    const QString folder = suiteFolder() + QLatin1Char('/') + program;
    // A folder that cannot be made shows later, when the first file is written into it.
    QDir().mkpath(folder);
    return toWindows(folder);
}

} // namespace frame::paths
