#include "frame/failure.h"
#include "frame/files/file_operations.h"
#include "frame/files/folder_listing.h"
#include "frame/files/text_file.h"
#include "frame/testing/sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using frame::testing::failureNumber;
using frame::testing::readNativeFile;
using frame::testing::Sandbox;
using frame::testing::writeNativeFile;

namespace files = frame::files;

TEST(Failure, DescribesInFrench) {
    const frame::Failure missing = frame::Failure::fromErrno(
        ENOENT, QStringLiteral("Impossible de supprimer"), QStringLiteral("c:\\a.gif"));
    EXPECT_EQ(missing.number(), ENOENT);
    EXPECT_EQ(
        missing.description(),
        QStringLiteral("Impossible de supprimer « c:\\a.gif » : fichier ou dossier introuvable"));
    EXPECT_STREQ(missing.what(), missing.description().toStdString().c_str());

    const frame::Failure odd =
        frame::Failure::fromErrno(9999, QStringLiteral("Impossible de lire"), QStringLiteral("%1"));
    EXPECT_EQ(odd.description(), QStringLiteral("Impossible de lire « %1 » : erreur système 9999"));
}

TEST(Files, ReportTheSystemsErrorNumbers) {
    const Sandbox home;
    writeNativeFile(home.windowsTemp() + QStringLiteral("/Present.gif"), "x");
    const struct {
        const char* what;
        std::function<void()> operation;
        int number;
    } cases[] = {
        {"length of a missing file", [] { files::fileLength(QStringLiteral("c:\\none.gif")); },
         ENOENT},
        {"length of a folder", [] { files::fileLength(QStringLiteral("c:\\windows")); }, EISDIR},
        {"delete a missing file", [] { files::deleteFile(QStringLiteral("c:\\none.gif")); },
         ENOENT},
        {"make an existing folder", [] { files::makeFolder(QStringLiteral("c:\\windows\\temp")); },
         EEXIST},
        {"make it again in other case", [] { files::makeFolder(QStringLiteral("C:\\WINDOWS")); },
         EEXIST},
        {"make a folder in a missing one",
         [] { files::makeFolder(QStringLiteral("c:\\none\\GifBmp")); }, ENOENT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failureNumber(c.operation), c.number) << c.what;
    }
}

TEST(Files, MakeMeasureAndDelete) {
    const Sandbox home;
    files::makeFolder(QStringLiteral("c:\\windows\\temp\\GifBmp"));
    const QString folder = home.driveC() + QStringLiteral("/windows/temp/GifBmp");
    EXPECT_TRUE(QFileInfo(folder).isDir());

    writeNativeFile(folder + QStringLiteral("/Out.BMP"), QByteArray(1234, 'b'));
    EXPECT_TRUE(files::exists(QStringLiteral("c:\\windows\\temp\\gifbmp\\out.bmp")));
    EXPECT_EQ(files::fileLength(QStringLiteral("c:\\windows\\temp\\gifbmp\\out.bmp")), 1234);

    files::deleteFile(QStringLiteral("c:\\windows\\temp\\gifbmp\\out.bmp"));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Out.BMP")));
    EXPECT_FALSE(files::exists(QStringLiteral("c:\\windows\\temp\\gifbmp\\out.bmp")));
}

class FolderListingTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = home_.driveC() + QStringLiteral("/Images");
        ASSERT_TRUE(QDir().mkpath(folder_ + QStringLiteral("/x.gif")));
        for (const char* name : {"c.gif", "B.gif", "a.GIF", "not-a-gif.txt", "ab.gif", "gif"}) {
            writeNativeFile(folder_ + QLatin1Char('/') + QString::fromUtf8(name), "x");
        }
        ASSERT_TRUE(
            QFile::link(folder_ + QStringLiteral("/c.gif"), folder_ + QStringLiteral("/link.gif")));
        ASSERT_TRUE(QFile::link(folder_ + QStringLiteral("/gone"),
                                folder_ + QStringLiteral("/dangling.gif")));
    }

    static QStringList all(files::FolderListing& listing, const QString& pattern) {
        QStringList names;
        for (QString name = listing.first(pattern); !name.isEmpty(); name = listing.next()) {
            names.append(name);
        }
        return names;
    }

    Sandbox home_;
    QString folder_;
};

TEST_F(FolderListingTest, GivesMatchingFilesSortedWithoutRegardToCase) {
    files::FolderListing listing;
    EXPECT_EQ(
        all(listing, QStringLiteral("c:\\images\\*.gif")),
        (QStringList{QStringLiteral("a.GIF"), QStringLiteral("ab.gif"), QStringLiteral("B.gif"),
                     QStringLiteral("c.gif"), QStringLiteral("link.gif")}));
    EXPECT_EQ(listing.next(), QString()); // stays at the end
}

TEST_F(FolderListingTest, MatchesStarAndQuestionMark) {
    const struct {
        const char* pattern;
        QStringList names;
    } cases[] = {
        {"c:\\Images\\?.GIF", {"a.GIF", "B.gif", "c.gif"}},
        {"c:\\Images\\A*", {"a.GIF", "ab.gif"}},
        {"c:\\Images\\*b*", {"ab.gif", "B.gif"}},
        {"c:\\Images\\*.txt", {"not-a-gif.txt"}},
        {"c:\\Images\\*gif", {"a.GIF", "ab.gif", "B.gif", "c.gif", "gif", "link.gif"}},
        {"c:\\Images\\b.gif", {"B.gif"}},
        {"c:\\Images\\*.bmp", {}},
    };
    for (const auto& c : cases) {
        files::FolderListing listing;
        EXPECT_EQ(all(listing, QString::fromUtf8(c.pattern)), c.names) << c.pattern;
    }
}

// Hidden names are left out, as a shell's "*" leaves them; numbers come in the order a reader
// expects, the order of the open-file dialog and of the converters' patterns.
TEST_F(FolderListingTest, LeavesOutHiddenNamesAndOrdersNumbersByValue) {
    for (const char* name : {".x.gif", "B10.gif", "b9.GIF", ".Hidden.GIF"}) {
        writeNativeFile(folder_ + QLatin1Char('/') + QString::fromUtf8(name), "x");
    }
    files::FolderListing listing;
    EXPECT_EQ(all(listing, QStringLiteral("c:\\images\\b*.gif")),
              (QStringList{QStringLiteral("B.gif"), QStringLiteral("b9.GIF"),
                           QStringLiteral("B10.gif")}));
    // A pattern that begins with a dot asks for them, as in a shell.
    EXPECT_EQ(all(listing, QStringLiteral("c:\\images\\.*.gif")),
              (QStringList{QStringLiteral(".Hidden.GIF"), QStringLiteral(".x.gif")}));
    // The dialog's reading has them all, for it to show on demand.
    QStringList contents;
    files::folderContents(folder_, 2, [&](std::vector<files::FolderEntry>&& batch) {
        for (const files::FolderEntry& entry : batch) {
            contents << entry.name;
        }
        return true;
    });
    EXPECT_TRUE(contents.contains(QStringLiteral(".x.gif")));
    EXPECT_TRUE(contents.contains(QStringLiteral("x.gif")));
}

TEST_F(FolderListingTest, TakesASnapshotAtTheFirstCall) {
    files::FolderListing listing;
    EXPECT_EQ(listing.first(QStringLiteral("c:\\images\\*.gif")), QStringLiteral("a.GIF"));
    writeNativeFile(folder_ + QStringLiteral("/aa.gif"), "late");
    EXPECT_EQ(listing.next(), QStringLiteral("ab.gif"));
    // A new first call starts a new snapshot.
    EXPECT_EQ(listing.first(QStringLiteral("c:\\images\\*.gif")), QStringLiteral("a.GIF"));
    EXPECT_EQ(listing.next(), QStringLiteral("aa.gif"));
}

TEST_F(FolderListingTest, ListsTheCurrentFolderWithoutAFolderPart) {
    QDir::setCurrent(folder_);
    files::FolderListing listing;
    EXPECT_EQ(
        all(listing, QStringLiteral("?.gif")),
        (QStringList{QStringLiteral("a.GIF"), QStringLiteral("B.gif"), QStringLiteral("c.gif")}));
}

TEST_F(FolderListingTest, FailsOnAFolderThatCannotBeRead) {
    files::FolderListing listing;
    EXPECT_EQ(failureNumber([&] { listing.first(QStringLiteral("c:\\nowhere\\*.gif")); }), ENOENT);
    EXPECT_EQ(failureNumber([&] { listing.first(QStringLiteral("c:\\images\\c.gif\\*.gif")); }),
              ENOTDIR);
}

TEST(TextFile, WritesLinesWithCrLfInTheLocaleEncoding) {
    const Sandbox home;
    const QString native = home.windowsTemp() + QStringLiteral("/GifGif.txt");
    writeNativeFile(native, "old contents that must go");
    {
        files::TextFile file;
        file.openForWriting(QStringLiteral("C:\\Windows\\Temp\\GifGif.txt"));
        file.writeLine(QStringLiteral("\\home\\anne\\élève à Noël.gif"));
        file.writeLine(QString());
        file.close();
    }
    EXPECT_EQ(readNativeFile(native), QByteArray("\\home\\anne\\\xc3\xa9l\xc3\xa8ve \xc3\xa0 "
                                                 "No\xc3\xabl.gif\r\n\r\n"));
    {
        files::TextFile file;
        file.openForAppending(QStringLiteral("c:\\windows\\temp\\GifGif.txt"));
        file.writeLine(QStringLiteral("b.gif"));
        // Left open: the destructor closes it and what was written stays.
    }
    EXPECT_TRUE(readNativeFile(native).endsWith("\r\n\r\nb.gif\r\n"));
}

TEST(TextFile, AppendingCreatesAMissingFile) {
    const Sandbox home;
    files::TextFile file;
    file.openForAppending(QStringLiteral("c:\\windows\\temp\\New.txt"));
    file.writeLine(QStringLiteral("un"));
    file.close();
    file.close(); // closing twice is harmless
    EXPECT_EQ(readNativeFile(home.driveC() + QStringLiteral("/windows/temp/New.txt")),
              QByteArray("un\r\n"));
}

TEST(TextFile, ReportsFailures) {
    const Sandbox home;
    files::TextFile file;
    EXPECT_EQ(failureNumber([&] { file.openForWriting(QStringLiteral("c:\\none\\x.txt")); }),
              ENOENT);
    EXPECT_EQ(failureNumber([&] { file.openForWriting(QStringLiteral("c:\\windows")); }), EISDIR);
    EXPECT_NE(failureNumber([&] { file.writeLine(QStringLiteral("x")); }), 0);
    // A device is never replaced nor written into.
    if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
        EXPECT_EQ(failureNumber([&] { file.openForWriting(QStringLiteral("\\dev\\full")); }),
                  EINVAL);
        EXPECT_EQ(failureNumber([&] { file.openForAppending(QStringLiteral("\\dev\\full")); }),
                  EINVAL);
        struct stat info {};
        ASSERT_EQ(::stat("/dev/full", &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode));
    }
}

} // namespace
