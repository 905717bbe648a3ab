#pragma once

#include <QByteArray>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <vector>

namespace frame {

// One entry of the open-file dialog's side bar: a folder (native path) under a name.
struct Place {
    QString name;
    QString folder;
    QIcon icon;
    QString tip;
};

// The side bar's entries: the home folder, the desktop and pictures folders under their own
// names, the user's bookmarks of the desktop's file dialogs, the drive folder as "C:", the root,
// then the folders used last.
std::vector<Place> sideBarPlaces(const QString& driveFolder);

// A bookmarks file of GTK's dialogs, one "file:///path%20escaped Label" a line: the folders
// (native paths, with their bytes) and their labels, empty when none is given. Other kinds of
// addresses are left out.
std::vector<std::pair<QString, QString>> bookmarkedFolders(const QByteArray& bookmarks);

// A recently-used.xbel file: the folders of the files used there (or the folders themselves),
// the most recent first, each once, at most count of them.
QStringList recentFolders(const QByteArray& xbel, int count);

} // namespace frame
