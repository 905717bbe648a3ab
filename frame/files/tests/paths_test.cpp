#include "frame/failure.h"
#include "frame/files/paths.h"
#include "frame/testing/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using frame::testing::Sandbox;
using frame::testing::writeNativeFile;

using frame::paths::toNative;
using frame::paths::toWindows;

// Expected native paths are written with "<data>" for the drive folders' parent.
QString expand(const Sandbox& home, const char* text) {
    return QString::fromUtf8(text).replace(QStringLiteral("<data>"),
                                           home.root() + QStringLiteral("/data/convimages"));
}

TEST(Paths, MapsWindowsFormToNative) {
    const Sandbox home;
    const struct {
        const char* windows;
        const char* native;
    } cases[] = {
        {"\\nowhere-x1\\Images\\chat.gif", "/nowhere-x1/Images/chat.gif"},
        {"\\", "/"},
        {"c:\\x\\y.gif", "<data>/drive_c/x/y.gif"},
        {"C:\\x", "<data>/drive_c/x"},
        {"c:", "<data>/drive_c"},
        {"c:\\", "<data>/drive_c"},
        {"D:\\Photos", "<data>/drive_d/Photos"},
        {"c:\\x\\", "<data>/drive_c/x/"},
        {"c:\\a\\\\b\\.\\c", "<data>/drive_c/a/b/c"},
        {"c:\\..\\..\\etc", "<data>/drive_c/etc"}, // ".." never leaves the drive
        {"sub\\name.gif", "sub/name.gif"},
        {"name.gif", "name.gif"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toNative(QString::fromUtf8(c.windows)), expand(home, c.native)) << c.windows;
    }
}

TEST(Paths, MapsNativeToWindowsForm) {
    const Sandbox home;
    const struct {
        const char* native;
        const char* windows;
    } cases[] = {
        {"<data>/drive_c/windows/temp/GifBmp", "c:\\windows\\temp\\GifBmp"},
        {"<data>/drive_c", "c:\\"},
        {"<data>/drive_d/x.gif", "d:\\x.gif"},
        {"/home/anne/Images/chat.gif", "\\home\\anne\\Images\\chat.gif"},
        {"/", "\\"},
        {"/home//anne/", "\\home\\anne"},
        {"relative/x.gif", "relative\\x.gif"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toWindows(expand(home, c.native)), QString::fromUtf8(c.windows)) << c.native;
    }
    // Folders beside the drive folders are no drives.
    const QString notDrive = expand(home, "<data>/drive_cx/y");
    EXPECT_EQ(toWindows(notDrive), QString(notDrive).replace(QLatin1Char('/'), QLatin1Char('\\')));
}

TEST(Paths, RoundTripsThroughBothForms) {
    const Sandbox home;
    for (const char* text : {"c:\\windows\\temp\\GifBmp\\a.bmp", "\\home\\anne\\chat.gif"}) {
        const QString windows = QString::fromUtf8(text);
        EXPECT_EQ(toWindows(toNative(windows)), windows);
    }
}

TEST(Paths, ReadsTheDataHomeAtEachCall) {
    {
        const Sandbox home;
        EXPECT_EQ(frame::paths::driveFolder(QLatin1Char('E')), expand(home, "<data>/drive_e"));
    }
    const Sandbox other;
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(frame::paths::driveFolder(QLatin1Char('e')),
              other.home() + QStringLiteral("/.local/share/convimages/drive_e"));
}

// Without either variable no folder is guessed: every use of a drive fails with the reason.
TEST(Paths, NoDataHomeWithoutXdgDataHomeAndHome) {
    const Sandbox home;
    EXPECT_TRUE(frame::paths::dataHomeProblem().isEmpty());
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("HOME");
    const QString problem = frame::paths::dataHomeProblem();
    EXPECT_TRUE(problem.contains("XDG_DATA_HOME") && problem.contains("HOME"))
        << problem.toStdString();
    EXPECT_EQ(frame::testing::failureNumber([] { toNative(QStringLiteral("c:\\windows")); }),
              ENOENT);
}

TEST(Paths, UsingDriveCCreatesWindowsTemp) {
    const Sandbox home;
    const QString temp = home.driveC() + QStringLiteral("/windows/temp");
    toNative(QStringLiteral("C:\\anything"));
    EXPECT_TRUE(QFileInfo(temp).isDir());
    // Also when it went away since the last use.
    ASSERT_TRUE(QDir(temp).removeRecursively());
    toNative(QStringLiteral("c:"));
    EXPECT_TRUE(QFileInfo(temp).isDir());
}

TEST(Paths, FindsExistingNamesWithoutRegardToCase) {
    const Sandbox home;
    const QString drive = home.driveC();
    ASSERT_TRUE(QDir().mkpath(drive + QStringLiteral("/Images/Sub")));
    writeNativeFile(drive + QStringLiteral("/Images/B.GIF"), "b");
    writeNativeFile(drive + QStringLiteral("/Images/twice.gif"), "1");
    writeNativeFile(drive + QStringLiteral("/Images/TWICE.GIF"), "2");
    writeNativeFile(drive + QStringLiteral("/Images/Both.gif"), "3");
    writeNativeFile(drive + QStringLiteral("/Images/both.GIF"), "4");
    writeNativeFile(drive + QStringLiteral("/Images/.Hidden.gif"), "6");
    writeNativeFile(home.root() + QStringLiteral("/Local.TXT"), "5");

    const struct {
        const char* windows;
        const char* native;
    } cases[] = {
        {"c:\\Windows\\Temp", "<data>/drive_c/windows/temp"},
        {"C:\\WINDOWS\\temp\\GifBmp", "<data>/drive_c/windows/temp/GifBmp"}, // new name as written
        {"c:\\images\\b.gif", "<data>/drive_c/Images/B.GIF"},
        {"c:\\IMAGES\\sub\\New.Gif", "<data>/drive_c/Images/Sub/New.Gif"},
        {"c:\\images\\twice.gif", "<data>/drive_c/Images/twice.gif"}, // the exact name wins
        {"c:\\images\\BOTH.gif", "<data>/drive_c/Images/Both.gif"},   // else the first in order
        {"c:\\missing\\Sub\\A.gif", "<data>/drive_c/missing/Sub/A.gif"},
        {"c:\\images\\.HIDDEN.gif", "<data>/drive_c/Images/.Hidden.gif"}, // given in full
        {"local.txt", "Local.TXT"}, // relative to the current folder
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toNative(QString::fromUtf8(c.windows)), expand(home, c.native)) << c.windows;
    }
}

TEST(Paths, RefusesNativeNamesHoldingABackslash) {
    const Sandbox home;
    try {
        toWindows(QStringLiteral("/tmp/odd\\name.gif"));
        FAIL() << "a backslash in a native name was accepted";
    } catch (const frame::Failure& failure) {
        EXPECT_EQ(failure.number(), EINVAL);
        EXPECT_TRUE(failure.description().contains(QStringLiteral("odd\\name.gif")));
        EXPECT_TRUE(failure.description().contains(QStringLiteral("barre oblique inverse")));
    }
}

TEST(Paths, TellsWindowsFormArguments) {
    EXPECT_TRUE(frame::paths::isWindowsPath(QStringLiteral("\\home\\anne")));
    EXPECT_TRUE(frame::paths::isWindowsPath(QStringLiteral("c:\\x")));
    EXPECT_TRUE(frame::paths::isWindowsPath(QStringLiteral("Z:")));
    EXPECT_FALSE(frame::paths::isWindowsPath(QStringLiteral("-q75")));
    EXPECT_FALSE(frame::paths::isWindowsPath(QStringLiteral("chat.gif")));
    EXPECT_FALSE(frame::paths::isWindowsPath(QStringLiteral("1:x")));
    EXPECT_FALSE(frame::paths::isWindowsPath(QStringLiteral("c:x.gif"))); // a name with a colon
    EXPECT_FALSE(frame::paths::isWindowsPath(QString()));
}

// The working folder as a user who may not write the program folder sees it. Root may write
// anywhere, so as root the question is put to a child that has become "nobody".
QString workingFolderOfAReader(const Sandbox& home, const QString& program) {
    const QString folder = home.programFolder();
    if (::geteuid() != 0) {
        return frame::paths::workingFolder(folder, program);
    }
    const uid_t nobody = 65534;
    EXPECT_EQ(::chmod(QFile::encodeName(home.root()).constData(), 0755), 0);
    EXPECT_EQ(::chown(QFile::encodeName(home.root() + "/data").constData(), nobody, nobody), 0);
    int pipeEnds[2];
    EXPECT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        int status = 1;
        if (::setgid(nobody) == 0 && ::setuid(nobody) == 0) {
            const QByteArray answer = frame::paths::workingFolder(folder, program).toUtf8();
            status =
                ::write(pipeEnds[1], answer.constData(), answer.size()) == answer.size() ? 0 : 1;
        }
        ::_exit(status);
    }
    ::close(pipeEnds[1]);
    QByteArray answer;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        answer.append(buffer, n);
    }
    ::close(pipeEnds[0]);
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return QString::fromUtf8(answer);
}

TEST(Paths, WorkingFolderIsTheProgramFolderWhenItCanBeWritten) {
    const Sandbox home;
    EXPECT_EQ(frame::paths::workingFolder(home.programFolder(), QStringLiteral("ravelin")),
              home.programFolder());
    EXPECT_FALSE(QFileInfo::exists(home.root() + QStringLiteral("/data/convimages/ravelin")));
}

TEST(Paths, WorkingFolderIsTheUsersOwnWhenTheProgramFolderIsReadOnly) {
    const Sandbox home;
    const QString program = home.programFolderNative();
    ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), 0555), 0);
    const QString users = home.root() + QStringLiteral("/data/convimages/quorlen");
    EXPECT_EQ(workingFolderOfAReader(home, QStringLiteral("quorlen")), toWindows(users));
    EXPECT_TRUE(QFileInfo(users).isDir());
    // Made once, found again.
    EXPECT_EQ(workingFolderOfAReader(home, QStringLiteral("quorlen")), toWindows(users));
    EXPECT_TRUE(QDir(program).isEmpty());
    ::chmod(QFile::encodeName(program).constData(), 0755);
}

} // namespace
