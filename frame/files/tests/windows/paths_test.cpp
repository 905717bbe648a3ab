#include "frame/files/paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <windows.h>

namespace {

using namespace frame::paths;

// On Windows the programs' form is the native one: nothing is mapped, and c:\windows\temp is the
// system's own folder.
TEST(WindowsPaths, TheProgramsFormIsTheNativeOne) {
    for (const char* path : {"c:\\windows\\temp\\GifBmp", "\\images\\chat.gif", "chat.gif", ""}) {
        EXPECT_EQ(toNative(path), path);
        EXPECT_EQ(toNativeNew(path), path);
        EXPECT_EQ(toWindows(path), path);
    }
    EXPECT_EQ(toWindows("C:/users/anne/chat.gif"), "C:\\users\\anne\\chat.gif");
    EXPECT_EQ(driveFolder('C'), "C:\\");
    EXPECT_EQ(joinNative(driveFolder('c'), "windows"), "c:\\windows");
    EXPECT_EQ(joinNative("c:\\windows", "temp"), "c:\\windows\\temp");
    EXPECT_TRUE(QDir(toNative("c:\\windows\\temp")).exists());
    EXPECT_TRUE(dataHomeProblem().isEmpty());
    EXPECT_TRUE(driveProblem().isEmpty());
}

TEST(WindowsPaths, AGivenNameIsMadeAbsoluteFromTheCurrentFolder) {
    QTemporaryDir folder;
    const QString native = QDir::toNativeSeparators(folder.path());
    QDir::setCurrent(folder.path());
    EXPECT_EQ(absoluteNative("chat été.gif"), native + "\\chat été.gif");
    EXPECT_EQ(absoluteNative("a\\..\\b/c.gif"), native + "\\b\\c.gif");
    EXPECT_EQ(absoluteNative("c:\\x\\y.gif"), "c:\\x\\y.gif");
}

// The program folder serves when the user may write there, and only the probe of that is
// written in it, gone at once; else a folder of the user's own local data.
TEST(WindowsPaths, WorkingFolderIsTheProgramFolderWhenItCanBeWritten) {
    QTemporaryDir program;
    const QString native = QDir::toNativeSeparators(program.path());
    EXPECT_EQ(workingFolder(native, "ravelin"), native);
    EXPECT_TRUE(QDir(program.path())
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());

    const QString missing = native + "\\absent";
    const QString own = workingFolder(missing, "ravelin");
    EXPECT_EQ(own, QDir::toNativeSeparators(
                       QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                       "/convimages/ravelin"));
    EXPECT_TRUE(QDir(own).exists());
    EXPECT_FALSE(QDir(missing).exists());
}

} // namespace
