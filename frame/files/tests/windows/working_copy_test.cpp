#include "frame/failure.h"
#include "frame/files/working_copy.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <aclapi.h>
#include <gtest/gtest.h>
#include <windows.h>

namespace {

namespace files = frame::files;

// A working folder of the test's own, holding a picture to copy; paths in the Windows form,
// which is the native one here.
struct Folder {
    Folder() { write("chat.gif", "GIF89a chat"); }
    QString path(const QString& name = {}) const {
        return QDir::toNativeSeparators(name.isEmpty() ? folder.path() : folder.filePath(name));
    }
    void write(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray read(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(absent)");
    }
    QStringList names() const {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    // A run of program that copies chat.gif to temp.gif and is killed.
    void leaveCopyOfAKilledRun(const QString& program) const {
        QProcess run;
        run.start(QString::fromUtf8(KILLED_COPY_RUN),
                  {path(), program, path("chat.gif"), path("temp.gif")});
        ASSERT_TRUE(run.waitForFinished(30000));
        ASSERT_EQ(run.exitCode(), 9) << "the run made no copy";
    }
    QTemporaryDir folder;
};

// Lets everyone write the file, on top of its own list.
void letEveryoneWrite(const QString& path) {
    const std::wstring name = path.toStdWString();
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, &list, nullptr, &descriptor),
              ERROR_SUCCESS);
    EXPLICIT_ACCESS_W everyone{};
    BuildExplicitAccessWithNameW(&everyone, const_cast<LPWSTR>(L"EVERYONE"), FILE_GENERIC_WRITE,
                                 GRANT_ACCESS, NO_INHERITANCE);
    PACL wider = nullptr;
    ASSERT_EQ(SetEntriesInAclW(1, &everyone, list, &wider), ERROR_SUCCESS);
    ASSERT_EQ(SetNamedSecurityInfoW(const_cast<LPWSTR>(name.c_str()), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION, nullptr, nullptr, wider, nullptr),
              ERROR_SUCCESS);
    LocalFree(wider);
    LocalFree(descriptor);
}

TEST(WindowsWorkingCopy, TheCopyOfAKilledRunGoesAtTheNextRun) {
    const Folder folder;
    folder.leaveCopyOfAKilledRun("ravelin");
    ASSERT_EQ(folder.names(),
              (QStringList{".ravelin-copie", ".ravelin-copie.lock", "chat.gif", "temp.gif"}));

    // Another program's run does not touch it; the next run of the same program removes it
    // and its record, and can make its own copy.
    { const files::WorkingCopy other(folder.path(), "quorlen"); }
    EXPECT_EQ(folder.read("temp.gif"), "GIF89a chat");
    files::WorkingCopy next(folder.path(), "ravelin");
    EXPECT_EQ(folder.names(),
              (QStringList{".quorlen-copie.lock", ".ravelin-copie.lock", "chat.gif"}));
    next.make(folder.path("chat.gif"), folder.path("temp.gif"));
    EXPECT_EQ(folder.read("temp.gif"), "GIF89a chat");
    next.remove();
    EXPECT_EQ(folder.names(),
              (QStringList{".quorlen-copie.lock", ".ravelin-copie.lock", "chat.gif"}));
}

// What a killed run did not make, what changed since, what a record others may write names, and
// the copy of a run that is alive all stay.
TEST(WindowsWorkingCopy, NothingElseIsEverRemoved) {
    {
        SCOPED_TRACE("a user's file of the same name, without a record");
        const Folder folder;
        folder.write("temp.gif", "the user's");
        const files::WorkingCopy next(folder.path(), "ravelin");
        EXPECT_EQ(folder.read("temp.gif"), "the user's");
    }
    {
        SCOPED_TRACE("the killed run's copy rewritten since");
        const Folder folder;
        folder.leaveCopyOfAKilledRun("ravelin");
        QThread::msleep(20);
        folder.write("temp.gif", "rewritten");
        const files::WorkingCopy next(folder.path(), "ravelin");
        EXPECT_EQ(folder.read("temp.gif"), "rewritten");
        EXPECT_FALSE(QFile::exists(folder.path(".ravelin-copie")));
    }
    {
        SCOPED_TRACE("a record that others may write");
        const Folder folder;
        folder.leaveCopyOfAKilledRun("ravelin");
        letEveryoneWrite(folder.path(".ravelin-copie"));
        const files::WorkingCopy next(folder.path(), "ravelin");
        EXPECT_EQ(folder.read("temp.gif"), "GIF89a chat");
        EXPECT_TRUE(QFile::exists(folder.path(".ravelin-copie")));
    }
    {
        SCOPED_TRACE("a run that is alive");
        const Folder folder;
        files::WorkingCopy first(folder.path(), "ravelin");
        first.make(folder.path("chat.gif"), folder.path("temp.gif"));
        const files::WorkingCopy second(folder.path(), "ravelin");
        EXPECT_EQ(folder.read("temp.gif"), "GIF89a chat");
        first.remove();
        EXPECT_EQ(folder.names(), (QStringList{".ravelin-copie.lock", "chat.gif"}));
    }
}

} // namespace
