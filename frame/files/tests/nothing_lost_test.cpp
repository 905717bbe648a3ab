// The file layer's promise: names travel as the system's bytes, nothing is written through a
// link, a file made for one name never lands on another spelled in another case, and only what
// a run made is removed.
#include "frame/failure.h"
#include "frame/files/file_identity.h"
#include "frame/files/file_operations.h"
#include "frame/files/folder_listing.h"
#include "frame/files/native_name.h"
#include "frame/files/paths.h"
#include "frame/files/text_file.h"
#include "frame/files/working_copy.h"
#include "frame/testing/sandbox.h"
#include "frame/window/controls.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using frame::testing::failureNumber;
using frame::testing::Sandbox;

namespace files = frame::files;
namespace paths = frame::paths;

// Native helpers that take the system's bytes, so that any name can be made and read.
void writeBytes(const QByteArray& path, const QByteArray& content) {
    QFile file;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_TRUE(file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    ASSERT_EQ(file.write(content), content.size());
}

QByteArray readBytes(const QByteArray& path) {
    QFile file;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        return "<missing>";
    }
    return file.readAll();
}

bool isLink(const QByteArray& path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

TEST(NativeName, EveryByteStringComesBackUnchanged) {
    const QByteArray names[] = {
        "chat.gif",
        "\xc3\xa9t\xc3\xa9.gif",
        "\xff.gif",
        "\xe9t\xe9.gif",
        "\xef\xbf\xbd.gif",
        "\xc3",
        "\xe2\x82",
        "\xc0\x80",
        "\xef\xbb\xbf"
        "bom.gif",
        "\xed\xb2\x80.gif",
        "\xf0\x9f\x90\xb1.gif",
        "\xf4\x90\x80\x80",
        "\x80\xbf\xfe",
    };
    for (const QByteArray& name : names) {
        EXPECT_EQ(paths::encodeName(paths::decodeName(name)), name) << name.toHex().constData();
    }
    // Valid UTF-8 reads as its characters; a stray byte never reads as U+FFFD.
    EXPECT_EQ(paths::decodeName("\xc3\xa9t\xc3\xa9"), QStringLiteral("été"));
    EXPECT_NE(paths::decodeName("\xff.gif"), paths::decodeName("\xef\xbf\xbd.gif"));
    EXPECT_NE(paths::decodeName("\xff.gif"), paths::decodeName("\xfe.gif"));
}

// A folder with names that are not UTF-8 and a decoy spelled with U+FFFD: each listed name
// leads to its own file, and a list carries its bytes.
TEST(NativeName, ListingCopyAndListsUseTheRealBytes) {
    const Sandbox home;
    const QByteArray folder =
        QFile::encodeName(home.makeFolder(QStringLiteral("data/convimages/drive_c/Images")));
    writeBytes(folder + "/\xff.gif", "twenty by forty");
    writeBytes(folder + "/\xe9t\xe9.gif", "latin one");
    writeBytes(folder + "/\xef\xbf\xbd.gif", "decoy");

    files::FolderListing listing;
    QStringList names;
    for (QString name = listing.first(QStringLiteral("c:\\Images\\*.gif")); !name.isEmpty();
         name = listing.next()) {
        names << name;
    }
    ASSERT_EQ(names.size(), 3);
    QByteArrayList contents;
    files::WorkingCopy copy(QStringLiteral("c:\\"), QStringLiteral("ravelin"));
    for (const QString& name : names) {
        copy.make(QStringLiteral("c:\\Images\\") + name, QStringLiteral("c:\\temp.gif"));
        contents << readBytes(QFile::encodeName(home.driveC()) + "/temp.gif");
        EXPECT_EQ(files::fileLength(QStringLiteral("c:\\Images\\") + name), contents.back().size());
        copy.remove();
    }
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, QByteArrayList({"decoy", "latin one", "twenty by forty"}));

    files::TextFile list;
    list.openForWriting(QStringLiteral("c:\\list.txt"));
    list.writeLine(QStringLiteral("c:\\Images\\") + paths::decodeName("\xff.gif"));
    list.close();
    EXPECT_EQ(readBytes(QFile::encodeName(home.driveC()) + "/list.txt"),
              "c:\\Images\\\xff.gif\r\n");
}

class Links : public testing::Test {
protected:
    void SetUp() override {
        userFile_ = QFile::encodeName(sandbox_.root()) + "/user.txt";
        writeBytes(userFile_, "the user's own words");
        temp_ = QFile::encodeName(sandbox_.windowsTemp());
    }
    // Plants a link named name in c:\windows\temp that points to the user's file.
    QByteArray plant(const char* name) const {
        const QByteArray link = temp_ + "/" + name;
        EXPECT_EQ(::symlink(userFile_.constData(), link.constData()), 0);
        return link;
    }

    Sandbox sandbox_;
    QByteArray userFile_;
    QByteArray temp_;
};

TEST_F(Links, WritingReplacesTheLinkAndNeverItsTarget) {
    const QByteArray link = plant("GifGif.txt");
    files::TextFile list;
    list.openForWriting(QStringLiteral("c:\\windows\\temp\\GifGif.txt"));
    list.writeLine(QStringLiteral("Liste"));
    list.close();
    EXPECT_EQ(readBytes(userFile_), "the user's own words");
    EXPECT_FALSE(isLink(link));
    EXPECT_EQ(readBytes(link), "Liste\r\n");
}

// A working copy is made only where nothing lies: a link of its name is refused, and neither
// the link nor its target changes.
TEST_F(Links, AWorkingCopyIsNeverMadeOverALink) {
    const QByteArray link = plant("temp.gif");
    writeBytes(temp_ + "/chat.gif", "GIF89a");
    files::WorkingCopy copy(QStringLiteral("c:\\windows\\temp"), QStringLiteral("ravelin"));
    EXPECT_EQ(failureNumber([&] {
                  copy.make(QStringLiteral("c:\\windows\\temp\\chat.gif"),
                            QStringLiteral("c:\\windows\\temp\\temp.gif"));
              }),
              EEXIST);
    EXPECT_EQ(readBytes(userFile_), "the user's own words");
    EXPECT_TRUE(isLink(link));
}

TEST_F(Links, AppendingNeverGoesThroughALink) {
    const QByteArray link = plant("GifBmp.txt");
    const QByteArray hard = temp_ + "/hard.txt";
    ASSERT_EQ(::link(userFile_.constData(), hard.constData()), 0);
    for (const char* name : {"c:\\windows\\temp\\GifBmp.txt", "c:\\windows\\temp\\hard.txt"}) {
        files::TextFile list;
        EXPECT_NE(failureNumber([&] { list.openForAppending(QString::fromUtf8(name)); }), 0)
            << name;
        EXPECT_NE(failureNumber([&] { list.writeLine(QStringLiteral("x")); }), 0);
    }
    EXPECT_EQ(readBytes(userFile_), "the user's own words");
    EXPECT_TRUE(isLink(link));
}

TEST_F(Links, AFileLeftOpenForWritingLeavesTheNameAsItWas) {
    writeBytes(temp_ + "/GifGif.txt", "before");
    {
        files::TextFile list;
        list.openForWriting(QStringLiteral("c:\\windows\\temp\\GifGif.txt"));
        list.writeLine(QStringLiteral("half"));
    }
    EXPECT_EQ(readBytes(temp_ + "/GifGif.txt"), "before");
    // No hidden file is left behind either.
    files::FolderListing listing;
    EXPECT_EQ(listing.first(QStringLiteral("c:\\windows\\temp\\*")), QStringLiteral("GifGif.txt"));
    EXPECT_EQ(listing.next(), QString());
}

// Files this run creates keep the name as written: CHAT.bmp never lands on chat.bmp.
TEST(CaseTwins, ANewFileNeverTakesTheNameOfItsTwin) {
    const Sandbox home;
    const QByteArray temp = QFile::encodeName(home.windowsTemp());
    writeBytes(temp + "/chat.bmp", "first picture");
    writeBytes(temp + "/chat.gif", "GIF89a");

    files::TextFile output;
    output.openForWriting(QStringLiteral("c:\\Windows\\Temp\\CHAT.bmp"));
    output.close();
    // A working copy is refused where a twin lies, and made under its name as written elsewhere.
    files::WorkingCopy copy(QStringLiteral("c:\\windows\\temp"), QStringLiteral("ravelin"));
    EXPECT_EQ(failureNumber([&] {
                  copy.make(QStringLiteral("c:\\windows\\temp\\CHAT.GIF"),
                            QStringLiteral("c:\\windows\\temp\\Chat.bmp"));
              }),
              EEXIST);
    copy.make(QStringLiteral("c:\\windows\\temp\\CHAT.GIF"),
              QStringLiteral("c:\\windows\\temp\\Temp.GIF"));
    EXPECT_EQ(readBytes(temp + "/chat.bmp"), "first picture");
    EXPECT_EQ(readBytes(temp + "/CHAT.bmp"), "");
    EXPECT_EQ(readBytes(temp + "/Chat.bmp"), "<missing>");
    EXPECT_EQ(readBytes(temp + "/Temp.GIF"), "GIF89a");
    EXPECT_EQ(readBytes(temp + "/temp.gif"), "<missing>");
    // Existing names are still found without regard to case.
    EXPECT_EQ(files::fileLength(QStringLiteral("C:\\WINDOWS\\TEMP\\CHAT.GIF")), 6);
    EXPECT_EQ(paths::toNativeNew(QStringLiteral("C:\\WINDOWS\\TEMP\\New.TXT")),
              home.windowsTemp() + QStringLiteral("/New.TXT"));
}

TEST(RemoveFolderIfSame, RemovesOnlyTheEmptyFolderThisRunMade) {
    const Sandbox home;
    const QString folder = QStringLiteral("c:\\windows\\temp\\GifBmp");
    files::makeFolder(folder);
    const files::FileIdentity made = files::identify(folder);
    const QByteArray native = QFile::encodeName(home.windowsTemp()) + "/GifBmp";

    writeBytes(native + "/photo.bmp", "kept");
    EXPECT_EQ(failureNumber([&] { files::removeFolderIfSame(folder, made); }), ENOTEMPTY);
    ASSERT_EQ(::unlink((native + "/photo.bmp").constData()), 0);

    // Someone else's folder under the same name stays.
    ASSERT_EQ(::rename(native.constData(), (native + "-mine").constData()), 0);
    files::makeFolder(folder);
    EXPECT_EQ(failureNumber([&] { files::removeFolderIfSame(folder, made); }), ESTALE);
    EXPECT_TRUE(files::exists(folder));

    ASSERT_EQ(::rmdir(native.constData()), 0);
    ASSERT_EQ(::rename((native + "-mine").constData(), native.constData()), 0);
    files::removeFolderIfSame(folder, made);
    EXPECT_FALSE(files::exists(folder));
}

// A disk that fills while a list is written: the failure shows when the list is closed, and the
// name keeps what it held. The file size limit stands in for the full disk.
TEST(FullDisk, AListThatCannotBeWrittenFailsAndLeavesTheNameAsItWas) {
    const Sandbox home;
    const QByteArray list = QFile::encodeName(home.windowsTemp()) + "/GifGif.txt";
    writeBytes(list, "ok");
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    tiny.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const int number = failureNumber([] {
        files::TextFile file;
        file.openForWriting(QStringLiteral("c:\\windows\\temp\\GifGif.txt"));
        file.writeLine(QStringLiteral("a line longer than the limit"));
        file.close();
    });
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(number, EFBIG);
    EXPECT_EQ(readBytes(list), "ok");
}

// Every system error reads in French: no text of the system's own, which is English here.
TEST(Failure, EverySystemErrorReadsInFrench) {
    for (int number = 1; number < 134; ++number) {
        const QString text =
            frame::Failure::fromErrno(number, QStringLiteral("Impossible"), QStringLiteral("x"))
                .description();
        EXPECT_FALSE(text.contains(QString::fromLocal8Bit(std::strerror(number))))
            << number << " " << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1Char('('))) << text.toStdString();
    }
    // A file that is no picture: the reason is French too, not the image library's.
    const Sandbox home;
    const QString garbage = home.writeFile(QStringLiteral("garbage.bmp"), "BM no picture");
    frame::PictureBox box(nullptr);
    try {
        box.loadPicture(paths::toWindows(garbage));
        ADD_FAILURE() << "garbage loaded as a picture";
    } catch (const frame::Failure& failure) {
        EXPECT_TRUE(failure.description().endsWith(QStringLiteral("n'est pas une image BMP "
                                                                  "complète")))
            << failure.description().toStdString();
    }
    EXPECT_TRUE(
        frame::Failure::fromErrno(ENOTDIR, QStringLiteral("Impossible"), QStringLiteral("x"))
            .description()
            .endsWith(QStringLiteral("un élément du chemin n'est pas un dossier")));
}

} // namespace
