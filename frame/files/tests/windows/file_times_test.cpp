/*
 * Checks the file times that FolderTimes reports against real files made in a temporary folder.
 * The test reads the file clock before its first write and again between two writes, so each time
 * found can be bracketed without being known exactly. It then asks for seven names in one call and
 * reads the answers by position, as the results run parallel to the names sought.
 */
#include "frame/failure.h"
#include "frame/files/file_times.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using frame::files::FileTime;

QString in(const QTemporaryDir& folder, const QString& name) {
    return QDir::toNativeSeparators(folder.filePath(name));
}

void write(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("GIF");
}

// The report's times: the latest of the files a name stands for in any letter case, for the
// files the listing gives (matching, not hidden, not folders); nothing for a name no file has.
TEST(WindowsFileTimes, LatestTimeOfEachNameInAnyCase) {
    QTemporaryDir folder;
    const FileTime before = frame::files::fileClockNow();
    write(in(folder, "1CHAT.GIF"));
    // Without this pause both GIF files could carry the same time, and the inclusive comparisons
    // below would not tell them apart.
    QThread::msleep(50);
    const FileTime between = frame::files::fileClockNow();
    write(in(folder, "2chien.gif"));
    write(in(folder, ".3cache.gif"));
    write(in(folder, "4note.txt"));
    ASSERT_TRUE(QDir().mkdir(in(folder, "5dossier.gif")));

    const frame::files::FolderTimes times(QDir::toNativeSeparators(folder.path()));
    const QString names[] = {"1chat.gif",    "2chien.gif",  ".3cache.gif", "4note.txt",
                             "5dossier.gif", "6absent.gif", "1Chat.gif"};
    // These are views into the strings of names, which must therefore outlive sought.
    const QList<QStringView> sought(std::begin(names), std::end(names));
    const frame::files::NameTimes found = times.latest("*.gif", sought);
    ASSERT_EQ(found.latest.size(), sought.size());
    ASSERT_TRUE(found.latest[0] && found.latest[1]);
    EXPECT_LE(before, *found.latest[0]);
    EXPECT_LE(*found.latest[0], between);
    EXPECT_LE(between, *found.latest[1]);
    // In order: a name with a leading dot, one that "*.gif" does not match, a folder, and a name
    // absent from the disk.
    for (const std::size_t none : {2, 3, 4, 5}) {
        EXPECT_FALSE(found.latest[none]) << names[none].toStdString();
    }
    // "1Chat.gif" and "1chat.gif" both stand for 1CHAT.GIF on the disk, so they share its time and
    // its file.
    EXPECT_EQ(found.latest[6], found.latest[0]);
    EXPECT_EQ(found.file[6], found.file[0]);
    EXPECT_NE(found.file[1], found.file[0]);

    try {
        const frame::files::FolderTimes missing(in(folder, "absent"));
        ADD_FAILURE() << "a missing folder was opened";
    } catch (const frame::Failure& failure) {
        EXPECT_EQ(failure.number(), ENOENT);
    }
}

} // namespace
