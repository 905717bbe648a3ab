#include "frame/failure.h"
#include "frame/files/file_identity.h"
#include "frame/files/staged_file.h"
#include "frame/files/working_copy.h"
#include "frame/testing/sandbox.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using frame::testing::leaveCopyOfAKilledRun;
using frame::testing::readNativeFile;
using frame::testing::Sandbox;
using frame::testing::writeNativeFile;

namespace files = frame::files;

const QString folder = QStringLiteral("c:\\windows\\temp");
const QString copyPath = QStringLiteral("c:\\windows\\temp\\temp.gif");

QStringList namesIn(const QString& native) {
    return QDir(native).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A FIFO would hold the copy until a writer came, a device might never end, a folder cannot be
// copied: each is refused at once with the converters' reason, and nothing is made.
TEST(CopyToNewFile, RefusesAtOnceWhatIsNotARegularFile) {
    const Sandbox home;
    const QString temp = home.windowsTemp();
    ASSERT_EQ(::mkfifo(QFile::encodeName(temp + "/fifo.gif").constData(), 0644), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", temp + "/zero.gif"));
    QDir().mkpath(temp + "/folder.gif");
    for (const char* name : {"fifo.gif", "zero.gif", "folder.gif"}) {
        SCOPED_TRACE(name);
        const QString source = folder + "\\" + name;
        try {
            files::copyToNewFile(source, copyPath);
            ADD_FAILURE() << "copied";
        } catch (const files::NotARegularFile& refusal) {
            EXPECT_EQ(refusal.description(), "Impossible de copier « " + source +
                                                 " » : ce n'est pas un fichier ordinaire");
        }
        EXPECT_EQ(namesIn(temp), (QStringList{"fifo.gif", "zero.gif"}));
    }
}

TEST(WorkingCopy, TheCopyOfAKilledRunGoesAtTheNextRun) {
    const Sandbox home;
    const QString temp = home.windowsTemp();
    writeNativeFile(temp + "/chat.gif", "GIF89a chat");
    leaveCopyOfAKilledRun(folder, "ravelin", folder + "\\chat.gif", copyPath);
    ASSERT_EQ(namesIn(temp),
              (QStringList{".ravelin-copie", ".ravelin-copie.lock", "chat.gif", "temp.gif"}));

    // Another program's run does not touch it; the next run of the same program removes it
    // and its record, and can make its own copy.
    { const files::WorkingCopy other(folder, "quorlen"); }
    EXPECT_TRUE(QFile::exists(temp + "/temp.gif"));
    files::WorkingCopy next(folder, "ravelin");
    EXPECT_EQ(namesIn(temp),
              (QStringList{".quorlen-copie.lock", ".ravelin-copie.lock", "chat.gif"}));
    next.make(folder + "\\chat.gif", copyPath);
    EXPECT_EQ(readNativeFile(temp + "/temp.gif"), "GIF89a chat");
    next.remove();
    EXPECT_EQ(namesIn(temp),
              (QStringList{".quorlen-copie.lock", ".ravelin-copie.lock", "chat.gif"}));
}

// What a killed run did not make, or what changed since, stays; so does the copy of a run that
// is alive.
TEST(WorkingCopy, NothingElseIsEverRemoved) {
    {
        SCOPED_TRACE("a user's file of the same name, without a record");
        const Sandbox home;
        writeNativeFile(home.windowsTemp() + "/temp.gif", "the user's");
        const files::WorkingCopy next(folder, "ravelin");
        EXPECT_EQ(readNativeFile(home.windowsTemp() + "/temp.gif"), "the user's");
    }
    {
        SCOPED_TRACE("the killed run's copy rewritten since");
        const Sandbox home;
        const QString temp = home.windowsTemp();
        writeNativeFile(temp + "/chat.gif", "GIF89a chat");
        leaveCopyOfAKilledRun(folder, "ravelin", folder + "\\chat.gif", copyPath);
        QThread::msleep(5);
        writeNativeFile(temp + "/temp.gif", "rewritten");
        const files::WorkingCopy next(folder, "ravelin");
        EXPECT_EQ(readNativeFile(temp + "/temp.gif"), "rewritten");
        EXPECT_FALSE(QFile::exists(temp + "/.ravelin-copie"));
    }
    {
        SCOPED_TRACE("a run that is alive");
        const Sandbox home;
        const QString temp = home.windowsTemp();
        writeNativeFile(temp + "/chat.gif", "GIF89a chat");
        files::WorkingCopy first(folder, "ravelin");
        first.make(folder + "\\chat.gif", copyPath);
        const files::WorkingCopy second(folder, "ravelin");
        EXPECT_EQ(readNativeFile(temp + "/temp.gif"), "GIF89a chat");
        first.remove();
        EXPECT_EQ(namesIn(temp), (QStringList{".ravelin-copie.lock", "chat.gif"}));
    }
}

} // namespace
