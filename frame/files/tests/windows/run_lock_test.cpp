/*
 * Checks RunLock with several locks made in one process: a second lock on a path throws while the
 * first one lives, and the path can be locked again once that one is destroyed.
 */
#include "frame/failure.h"
#include "frame/files/run_lock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString in(const QTemporaryDir& folder, const QString& name) {
    return QDir::toNativeSeparators(folder.filePath(name));
}

TEST(WindowsRunLock, OneRunAtATimeAndTheLockFileStays) {
    QTemporaryDir folder;
    const QString path = in(folder, "Tassock.lock");
    {
        // The enclosing block ends this lock's life before the checks that follow it.
        const frame::RunLock first(path, "déjà ouvert");
        try {
            const frame::RunLock second(path, "déjà ouvert");
            ADD_FAILURE() << "a second run took the lock";
        } catch (const frame::Failure& failure) {
            EXPECT_EQ(failure.number(), EWOULDBLOCK);
            EXPECT_EQ(failure.description(), "déjà ouvert");
        }
    }
    EXPECT_TRUE(QFile::exists(path));
    // The file left behind does not count as a held lock.
    const frame::RunLock again(path, "déjà ouvert");

    ASSERT_TRUE(QDir().mkdir(in(folder, "dossier.lock")));
    try {
        const frame::RunLock onAFolder(in(folder, "dossier.lock"), "déjà ouvert");
        ADD_FAILURE() << "a folder was taken for the lock";
    } catch (const frame::Failure& failure) {
        // A different number from that of a held lock, so a caller can tell the two cases apart.
        EXPECT_EQ(failure.number(), EINVAL);
        EXPECT_TRUE(failure.description().contains("un dossier"));
    }
}

} // namespace
