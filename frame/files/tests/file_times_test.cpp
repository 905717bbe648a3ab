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

// The modification time of a native file as the system keeps it; nothing when it is missing.
std::optional<files::FileTime> timeOf(const QString& native) {
    struct stat info {};
    if (::stat(QFile::encodeName(native).constData(), &info) != 0) {
        return std::nullopt;
    }
    return files::FileTime{static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                           info.st_mtim.tv_nsec};
}

TEST(FileTimes, AFileWrittenAfterTheClockIsReadIsNeverOlder) {
    const Sandbox home;
    const QString temp = home.windowsTemp();
    // Many rounds: a clock that ran ahead of the file system's stamps would show within a few.
    for (int round = 0; round < 200; ++round) {
        const files::FileTime started = files::fileClockNow();
        writeNativeFile(temp + QStringLiteral("/Out.gif"), "GIF");
        const auto written = timeOf(temp + QStringLiteral("/Out.gif"));
        ASSERT_TRUE(written.has_value());
        ASSERT_GE(*written, started) << "round " << round;
    }
}

TEST(FileTimes, AnOlderFileIsOlderThanNow) {
    const Sandbox home;
    const QString path = home.windowsTemp() + QStringLiteral("/old.gif");
    writeNativeFile(path, "GIF");
    ageNativeFile(path, 3600);
    const auto written = timeOf(path);
    ASSERT_TRUE(written.has_value());
    EXPECT_LT(*written, files::fileClockNow());
    const files::FileTime hourAgo{files::fileClockNow().nanoseconds - 3599'000'000'000};
    EXPECT_LT(*written, hourAgo);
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
        return timeOf(temp + QLatin1Char('/') + QString::fromUtf8(name));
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
            temp + QStringLiteral("/%1%2").arg(k).arg(k % 3 == 2 ? QStringLiteral("OUT.GIF")
                                                                 : QStringLiteral("out.gif"));
        ASSERT_EQ(times[static_cast<std::size_t>(k)], timeOf(latest)) << k;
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

// A folder that opens but whose entries cannot be reached (read but not searched) fails with the
// system's number and names the folder.
TEST(FileTimes, AFolderThatCannotBeReadFailsWithItsNumber) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reaches the entries of any folder";
    }
    const Sandbox home;
    const QString temp = home.windowsTemp();
    writeNativeFile(temp + QStringLiteral("/out.gif"), "GIF");
    const QByteArray native = QFile::encodeName(temp);
    ASSERT_EQ(::chmod(native.constData(), 0444), 0);
    const QStringList sought = {QStringLiteral("out.gif")};
    try {
        files::FolderTimes(QStringLiteral("c:\\windows\\temp"))
            .latest(QStringLiteral("*.gif"), {sought.cbegin(), sought.cend()});
        ADD_FAILURE() << "an unreadable folder gave times";
    } catch (const frame::Failure& failure) {
        EXPECT_EQ(failure.number(), EACCES);
        EXPECT_TRUE(failure.description().contains(QStringLiteral("« c:\\windows\\temp »")))
            << failure.description().toStdString();
    }
    ::chmod(native.constData(), 0755);
}

} // namespace
