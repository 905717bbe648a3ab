/*
 * Checks how the side bar gets its folders: from bookmark lines, from an XML list of recently used
 * files, and from both joined with the places it offers anyway. The first two tests hand their
 * input straight to the parsing functions. The last writes both kinds of input into a sandbox and
 * lets the side bar find them, so it depends on the environment too.
 */
#include "frame/dialog/places.h"
#include "frame/files/native_name.h"
#include "frame/testing/sandbox.h"

#include <gtest/gtest.h>

namespace {

using frame::paths::decodeName;

// Bookmarks keep their bytes through the escapes, take their label when given, and leave out
// addresses that are not local files.
TEST(Places, BookmarksAreLocalFoldersWithTheirLabels) {
    // Five lines give three folders: the sftp address and the empty line drop out. %E9 is a single
    // byte that is not valid UTF-8 here, so the expected path below is built with decodeName.
    const auto bookmarks = frame::bookmarkedFolders("file:///home/anne/Photos%20de%20vacances\n"
                                                    "file:///home/anne/%E9t%E9 Été 2024\n"
                                                    "sftp://serveur/partage Serveur\n"
                                                    "file://localhost/srv/images/\n"
                                                    "\n");
    ASSERT_EQ(bookmarks.size(), 3U);
    EXPECT_EQ(bookmarks[0],
              std::make_pair(QStringLiteral("/home/anne/Photos de vacances"), QString()));
    EXPECT_EQ(bookmarks[1],
              std::make_pair(decodeName("/home/anne/\xe9t\xe9"), QStringLiteral("Été 2024")));
    EXPECT_EQ(bookmarks[2], std::make_pair(QStringLiteral("/srv/images"), QString()));
}

// Recent folders are those of the files used last, most recent first, each once; a folder used
// itself counts as itself.
TEST(Places, RecentFoldersAreTheFoldersOfTheFilesUsedLast) {
    // again.gif was modified before new.gif but visited after it, in April against March, so /a
    // leads only if the visit counts. The https entry has the latest date and still gives no
    // folder.
    const QByteArray xbel = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0" xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info">
  <bookmark href="file:///a/old.gif" added="2026-01-01T10:00:00Z" modified="2026-01-01T10:00:00Z" visited="2026-01-01T10:00:00Z"/>
  <bookmark href="file:///b/new.gif" added="2026-03-01T10:00:00Z" modified="2026-03-01T10:00:00Z" visited="2026-03-01T10:00:00Z"/>
  <bookmark href="file:///a/again.gif" added="2026-02-01T10:00:00Z" modified="2026-02-01T10:00:00Z" visited="2026-04-01T10:00:00Z"/>
  <bookmark href="https://example.org/x.gif" added="2026-05-01T10:00:00Z" modified="2026-05-01T10:00:00Z"/>
  <bookmark href="file:///c/dossier" added="2026-01-15T10:00:00Z" modified="2026-01-15T10:00:00Z">
    <info><metadata owner="http://freedesktop.org"><mime:mime-type type="inode/directory"/></metadata></info>
  </bookmark>
</xbel>
)";
    EXPECT_EQ(frame::recentFolders(xbel, 5), QStringList({"/a", "/b", "/c/dossier"}));
    EXPECT_EQ(frame::recentFolders(xbel, 2), QStringList({"/a", "/b"}));
    EXPECT_TRUE(frame::recentFolders("<xbel><bookmark href=", 5).isEmpty());
}

// The side bar offers them after the user's own folders, each folder once.
TEST(Places, TheSideBarOffersBookmarksAndRecentFolders) {
    const frame::testing::Sandbox sandbox;
    const QString photos = sandbox.makeFolder("home/Photos");
    // With the variable unset, the bookmarks are found under the sandbox's home/.config. A null
    // value means it was not set before, so there is nothing to put back.
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    sandbox.writeFile("home/.config/gtk-3.0/bookmarks",
                      "file://" + photos.toUtf8() + " Mes photos\n");
    // Photos is both bookmarked and the most recent folder: it must show once, under its bookmark
    // label, which leaves only /srv for the end.
    sandbox.writeFile("data/recently-used.xbel",
                      "<xbel><bookmark href=\"file://" + photos.toUtf8() +
                          "/a.gif\" modified=\"2026-03-01T10:00:00Z\"/><bookmark href=\"file:///"
                          "srv/b.gif\" modified=\"2026-02-01T10:00:00Z\"/></xbel>");
    const std::vector<frame::Place> places = frame::sideBarPlaces("/drive_c");
    if (!configHome.isNull()) {
        qputenv("XDG_CONFIG_HOME", configHome);
    }
    QStringList shown;
    for (const frame::Place& place : places) {
        shown << place.name + " " + place.folder;
    }
    EXPECT_EQ(shown, QStringList({"home " + sandbox.home(), "Mes photos " + photos, "C: /drive_c",
                                  "/ /", "srv /srv"}));
}

} // namespace
