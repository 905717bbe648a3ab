#include "frame/failure.h"
#include "frame/files/file_times.h"
#include "frame/testing/sandbox.h"

#include <QFileInfo>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using frame::testing::Sandbox;
using frame::testing::writeNativeFile;

namespace files = frame::files;

// Sets a native file's modification time to this many seconds before now.
void ageNativeFile(const QString& path, int seconds) {
    const timespec now = {static_cast<time_t>(std::time(nullptr) - seconds), 0};
    const timespec times[2] = {now, now};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

TEST(FileTimes, AFileWrittenAfterTheClockIsReadIsNeverOlder) {
    const Sandbox home;
    const QString temp = home.windowsTemp();
    // Many rounds: a clock that ran ahead of the file system's stamps would show within a few.
    for (int round = 0; round < 200; ++round) {
        const files::FileTime started = files::fileClockNow();
        writeNativeFile(temp + QStringLiteral("/Out.gif"), "GIF");
        const auto written = files::modificationTime(QStringLiteral("c:\\windows\\temp\\out.gif"));
        ASSERT_TRUE(written.has_value());
        ASSERT_GE(*written, started) << "round " << round;
    }
}

TEST(FileTimes, AnOlderFileIsOlderThanNow) {
    const Sandbox home;
    const QString path = home.windowsTemp() + QStringLiteral("/old.gif");
    writeNativeFile(path, "GIF");
    ageNativeFile(path, 3600);
    const auto written = files::modificationTime(QStringLiteral("c:\\windows\\temp\\old.gif"));
    ASSERT_TRUE(written.has_value());
    EXPECT_LT(*written, files::fileClockNow());
    const files::FileTime hourAgo{files::fileClockNow().nanoseconds - 3599'000'000'000};
    EXPECT_LT(*written, hourAgo);
}

TEST(FileTimes, MissingFilesHaveNoTime) {
    const Sandbox home;
    writeNativeFile(home.windowsTemp() + QStringLiteral("/file.gif"), "GIF");
    EXPECT_FALSE(files::modificationTime(QStringLiteral("c:\\windows\\temp\\none.gif")));
    EXPECT_FALSE(files::modificationTime(QStringLiteral("c:\\windows\\temp\\file.gif\\x.gif")));
    EXPECT_FALSE(files::modificationTime(QStringLiteral("c:\\none\\x.gif")));
}

TEST(FileTimes, FolderTimesLookUpNamesAsWritten) {
    const Sandbox home;
    const QString temp = home.windowsTemp();
    writeNativeFile(temp + QStringLiteral("/New.gif"), "GIF");
    writeNativeFile(temp + QStringLiteral("/Old.gif"), "GIF");
    ageNativeFile(temp + QStringLiteral("/Old.gif"), 60);

    const files::FolderTimes times(QStringLiteral("C:\\Windows\\TEMP"));
    const auto fresh = times.of(QStringLiteral("New.gif"));
    const auto old = times.of(QStringLiteral("Old.gif"));
    ASSERT_TRUE(fresh && old);
    EXPECT_LT(*old, *fresh);
    EXPECT_EQ(fresh, files::modificationTime(QStringLiteral("c:\\windows\\temp\\New.gif")));
    EXPECT_FALSE(times.of(QStringLiteral("new.gif"))) << "names are taken exactly as written";
    EXPECT_FALSE(times.of(QStringLiteral("none.gif")));
    EXPECT_FALSE(times.of(QStringLiteral("../temp/New.gif"))) << "a name is no path";
}

// The latest time of each name sought, over the files that a listing by the pattern gives and
// whose names lower-case to it: case twins, names that are not ASCII (the Kelvin sign lower-cases
// to "k"), links to a file; never a folder, a dangling link or a name outside the pattern.
TEST(FileTimes, LatestTimesOfNamesSoughtWithoutRegardToCase) {
    const Sandbox home;
    const QString temp = home.windowsTemp();
    const auto age = [&](const char* name, int seconds) {
        writeNativeFile(temp + QLatin1Char('/') + QString::fromUtf8(name), "GIF");
        ageNativeFile(temp + QLatin1Char('/') + QString::fromUtf8(name), seconds);
    };
    age("1a.gif", 300);
    age("1A.GIF", 100); // the latest of the twins counts
    age("\xE2\x84\xAA"
        "2.gif",
        200); // KELVIN SIGN then "2.gif"
    age("3\xC3\x89t\xC3\xA9.Gif", 400);
    age("4b.png", 50);  // outside the pattern
    age("target", 600); // reached through the link 5link.gif
    ASSERT_EQ(::symlink("target", QFile::encodeName(temp + "/5link.gif").constData()), 0);
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(temp + "/6dangling.gif").constData()), 0);
    ASSERT_EQ(::mkdir(QFile::encodeName(temp + "/7dir.gif").constData(), 0777), 0);
    const QString withBackslash = temp + QStringLiteral("/8a\\b.gif");
    writeNativeFile(withBackslash, "GIF");

    const QStringList sought = {QStringLiteral("1a.gif"),
                                QStringLiteral("k2.gif"),
                                QStringLiteral("3été.gif"),
                                QStringLiteral("4b.png"),
                                QStringLiteral("5link.gif"),
                                QStringLiteral("6dangling.gif"),
                                QStringLiteral("7dir.gif"),
                                QStringLiteral("8a\\b.gif"),
                                QStringLiteral("none.gif"),
                                QStringLiteral("1a.gif"),
                                QString(),
                                QStringLiteral("1A.Gif")};
    const files::NameTimes found =
        files::FolderTimes(QStringLiteral("C:\\Windows\\Temp"))
            .latest(QStringLiteral("*.gif"), {sought.cbegin(), sought.cend()});
    const auto& times = found.latest;
    ASSERT_EQ(times.size(), static_cast<std::size_t>(sought.size()));
    const auto at = [&](const char* name) {
        return files::modificationTime(QStringLiteral("c:\\windows\\temp\\") +
                                       QString::fromUtf8(name));
    };
    EXPECT_EQ(times[0], at("1A.GIF"));
    EXPECT_EQ(times[1], at("\xE2\x84\xAA"
                           "2.gif"));
    EXPECT_EQ(times[2], at("3\xC3\x89t\xC3\xA9.Gif"));
    EXPECT_EQ(times[4], at("target"));
    EXPECT_EQ(times[9], times[0]) << "a name sought twice has one time";
    EXPECT_EQ(times[11], times[0]) << "a name sought in capitals is sought lower-cased";
    ASSERT_EQ(found.file.size(), times.size());
    EXPECT_EQ(found.file[9], found.file[0]) << "names that lower-case alike share a number";
    EXPECT_EQ(found.file[11], found.file[0]);
    for (std::size_t k = 1; k < 9; ++k) {
        EXPECT_NE(found.file[k], found.file[0]) << k;
        EXPECT_LT(found.file[k], found.file.size());
    }
    for (const std::size_t none : {3, 5, 6, 7, 8, 10}) {
        EXPECT_FALSE(times[none]) << sought[static_cast<qsizetype>(none)].toStdString();
    }
}

// Enough files that their look-ups are shared between two threads: each name sought gets the
// latest time of its own files, whichever thread looked at them.
TEST(FileTimes, LatestTimesInALargeFolder) {
    const Sandbox home;
    const QString temp = home.windowsTemp();
    const int count = 1500;
    QStringList sought;
    for (int k = 0; k < count; ++k) {
        sought.append(QStringLiteral("%1out.gif").arg(k));
        if (k % 3 != 0) { // every third name has no file
            writeNativeFile(temp + QStringLiteral("/%1out.gif").arg(k), "GIF");
            ageNativeFile(temp + QStringLiteral("/%1out.gif").arg(k), 5000 + k);
        }
        if (k % 3 == 2) { // and every third a newer twin in capitals
            writeNativeFile(temp + QStringLiteral("/%1OUT.GIF").arg(k), "GIF");
            ageNativeFile(temp + QStringLiteral("/%1OUT.GIF").arg(k), k);
        }
        writeNativeFile(temp + QStringLiteral("/other%1.gif").arg(k), "GIF");
    }

    const auto times = files::FolderTimes(QStringLiteral("c:\\windows\\temp"))
                           .latest(QStringLiteral("*.gif"), {sought.cbegin(), sought.cend()})
                           .latest;
    ASSERT_EQ(times.size(), static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const QString latest =
            QStringLiteral("c:\\windows\\temp\\%1%2")
                .arg(k)
                .arg(k % 3 == 2 ? QStringLiteral("OUT.GIF") : QStringLiteral("out.gif"));
        ASSERT_EQ(times[static_cast<std::size_t>(k)], files::modificationTime(latest)) << k;
    }
}

TEST(FileTimes, AMissingFolderFails) {
    const Sandbox home;
    try {
        files::FolderTimes(QStringLiteral("c:\\none"));
        FAIL() << "a missing folder was opened";
    } catch (const frame::Failure& failure) {
        EXPECT_EQ(failure.number(), ENOENT);
    }
}

TEST(FileTimes, OtherErrorsFailWithTheirNumber) {
    const Sandbox home;
    home.windowsTemp();
    const QString tooLong = QString(300, QLatin1Char('a')) + QStringLiteral(".gif");
    try {
        files::FolderTimes(QStringLiteral("c:\\windows\\temp")).of(tooLong);
        FAIL() << "a name too long for the file system was looked at";
    } catch (const frame::Failure& failure) {
        EXPECT_EQ(failure.number(), ENAMETOOLONG);
        EXPECT_TRUE(failure.description().contains(QStringLiteral("c:\\windows\\temp\\aaa")));
    }
}

} // namespace
