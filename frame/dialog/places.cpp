#include "frame/dialog/places.h"

#include "frame/files/native_name.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <algorithm>
#include <map>
#include <sys/stat.h>

namespace frame {

namespace {

// The native path of a local "file:" address, its escaped bytes kept as they are; empty for
// any other address.
QString localPath(const QByteArray& address) {
    QByteArray rest;
    if (address.startsWith("file:///")) {
        rest = address.mid(7);
    } else if (address.startsWith("file://localhost/")) {
        rest = address.mid(16);
    } else {
        return {};
    }
    const QByteArray bytes = QByteArray::fromPercentEncoding(rest);
    if (bytes.isEmpty() || bytes.contains('\0')) {
        return {};
    }
    return QDir::cleanPath(paths::decodeName(bytes));
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(1 << 20) : QByteArray();
}

bool isFolder(const QString& path) {
    struct stat info {};
    return ::stat(paths::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QString shownName(const QString& folder) {
    return folder == QLatin1String("/")
               ? folder
               : paths::readableName(folder.mid(folder.lastIndexOf('/') + 1));
}

} // namespace

std::vector<std::pair<QString, QString>> bookmarkedFolders(const QByteArray& bookmarks) {
    std::vector<std::pair<QString, QString>> result;
    for (const QByteArray& line : bookmarks.split('\n')) {
        const qsizetype blank = line.indexOf(' ');
        const QString folder = localPath(blank < 0 ? line.trimmed() : line.left(blank));
        if (!folder.isEmpty()) {
            result.emplace_back(
                folder, blank < 0 ? QString() : QString::fromUtf8(line.mid(blank + 1)).trimmed());
        }
    }
    return result;
}

QStringList recentFolders(const QByteArray& xbel, int count) {
    // Each folder with the latest time one of its files was used.
    std::map<QString, QDateTime> latest;
    QXmlStreamReader reader(xbel);
    QString path;
    QDateTime used;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("bookmark")) {
            const QXmlStreamAttributes attributes = reader.attributes();
            path = localPath(attributes.value(QLatin1String("href")).toUtf8());
            used = QDateTime::fromString(attributes.value(QLatin1String("modified")).toString(),
                                         Qt::ISODateWithMs);
            const QDateTime visited = QDateTime::fromString(
                attributes.value(QLatin1String("visited")).toString(), Qt::ISODateWithMs);
            if (visited.isValid() && (!used.isValid() || visited > used)) {
                used = visited;
            }
        } else if (reader.isStartElement() && reader.name() == QLatin1String("mime-type") &&
                   reader.attributes().value(QLatin1String("type")) ==
                       QLatin1String("inode/directory")) {
            path += QStringLiteral("/."); // the folder itself, not its parent
        } else if (reader.isEndElement() && reader.name() == QLatin1String("bookmark")) {
            if (!path.isEmpty()) {
                const QString folder = path.endsWith(QLatin1String("/."))
                                           ? path.chopped(2)
                                           : QDir::cleanPath(path + QStringLiteral("/.."));
                QDateTime& known = latest[folder];
                if (!known.isValid() || used > known) {
                    known = used;
                }
            }
            path.clear();
        }
    }
    std::vector<std::pair<QDateTime, QString>> folders;
    for (const auto& [folder, time] : latest) {
        folders.emplace_back(time, folder);
    }
    std::stable_sort(folders.begin(), folders.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList result;
    for (const auto& entry : folders) {
        if (result.size() >= count) {
            break;
        }
        result << entry.second;
    }
    return result;
}

std::vector<Place> sideBarPlaces(const QString& driveFolder) {
    const QFileIconProvider icons;
    const QIcon folderIcon = icons.icon(QFileIconProvider::Folder);
    const QString home = QDir::cleanPath(QDir::homePath());
    std::vector<Place> places{{shownName(home), home, folderIcon, home}};
    for (const auto location :
         {QStandardPaths::DesktopLocation, QStandardPaths::PicturesLocation}) {
        const QString folder = QDir::cleanPath(QStandardPaths::writableLocation(location));
        if (!folder.isEmpty() && folder != home && isFolder(folder)) {
            places.push_back({QDir(folder).dirName(), folder,
                              location == QStandardPaths::DesktopLocation
                                  ? icons.icon(QFileIconProvider::Desktop)
                                  : folderIcon,
                              folder});
        }
    }
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    for (const auto& [folder, label] :
         bookmarkedFolders(readAll(config + QStringLiteral("/gtk-3.0/bookmarks")))) {
        places.push_back({label.isEmpty() ? shownName(folder) : label, folder, folderIcon,
                          paths::readableName(folder)});
    }
    places.push_back({QStringLiteral("C:"), driveFolder, folderIcon, QStringLiteral("C:\\")});
    places.push_back({QStringLiteral("/"), QStringLiteral("/"),
                      icons.icon(QFileIconProvider::Drive), QStringLiteral("/")});
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    for (const QString& folder :
         recentFolders(readAll(data + QStringLiteral("/recently-used.xbel")), 5)) {
        if (std::none_of(places.cbegin(), places.cend(),
                         [&folder](const Place& place) { return place.folder == folder; })) {
            places.push_back(
                {shownName(folder), folder, icons.icon(QFileIconProvider::Folder),
                 QStringLiteral("Utilisé récemment : ") + paths::readableName(folder)});
        }
    }
    return places;
}

} // namespace frame
