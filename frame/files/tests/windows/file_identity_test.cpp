/*
 * Checks, on real files under Windows, how file operations report failures and when they refuse to
 * remove or overwrite something. Each test builds its own temporary folder and runs the calls
 * through a helper that turns a thrown failure into its errno number. The identity taken when a
 * file or folder is made is later handed back to the removal call, which must fail with ESTALE
 * once the name leads to something else. After a refusal, the tests look at the disk again to see
 * that nothing was lost.
 */
#include "frame/failure.h"
#include "frame/files/file_identity.h"
#include "frame/files/file_operations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <windows.h>

namespace {

using namespace frame::files;

// A folder of the test's own, its paths in the Windows form, which is the native one here.
struct Folder {
    QString path(const QString& name) const {
        return QDir::toNativeSeparators(folder.filePath(name));
    }
    // Truncates in place when the name already exists, so a second write changes the content but
    // keeps the same file. The bytes reach the disk when the local QFile is destroyed on return.
    QString write(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path(name);
    }
    // Gives "(absent)" when the file cannot be opened, so a missing file is not mistaken for an
    // empty one.
    QByteArray read(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(absent)");
    }
    QTemporaryDir folder;
};

// Gives 0 when the operation throws nothing; an exception of another type passes through and fails
// the test.
int failureNumber(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const frame::Failure& failure) {
        EXPECT_FALSE(failure.description().isEmpty());
        return failure.number();
    }
    return 0;
}

TEST(WindowsFiles, OperationsReportTheSystemsErrors) {
    Folder folder;
    const QString file = folder.write("chat.gif", "GIF89a");
    EXPECT_EQ(fileLength(file), 6);
    EXPECT_TRUE(exists(file));
    EXPECT_TRUE(exists(folder.path("CHAT.GIF"))); // the file system's own case-free lookup
    EXPECT_FALSE(isFolder(file));
    makeFolder(folder.path("GifBmp"));
    EXPECT_TRUE(isFolder(folder.path("GifBmp")));
    EXPECT_EQ(failureNumber([&] { makeFolder(folder.path("GifBmp")); }), EEXIST);
    EXPECT_EQ(failureNumber([&] { fileLength(folder.path("GifBmp")); }), EISDIR);
    EXPECT_EQ(failureNumber([&] { fileLength(folder.path("absent.gif")); }), ENOENT);
    deleteFile(file);
    EXPECT_FALSE(exists(file));
    EXPECT_EQ(failureNumber([&] { deleteFile(file); }), ENOENT);
}

// A file is deleted only while it is the one made: rewritten, replaced under its name, or held
// open by a process that does not let it go, it stays as it is and the failure says why.
TEST(WindowsFiles, DeletionOnlyOfTheFileMadeAndUnchanged) {
    Folder folder;
    const QString source = folder.write("source.gif", "GIF89a source");
    const QString copy = folder.path("copie.gif");
    const FileIdentity made = copyToNewFile(source, copy);
    EXPECT_EQ(made, identify(copy));
    EXPECT_EQ(folder.read("copie.gif"), "GIF89a source");

    // The length goes from 13 to 28 bytes, so the identity taken at the copy no longer matches.
    folder.write("copie.gif", "a user's own, longer picture");
    EXPECT_EQ(failureNumber([&] { deleteIfUnchanged(copy, made); }), ESTALE);
    EXPECT_EQ(folder.read("copie.gif"), "a user's own, longer picture");

    // The same bytes under the same name, but another file (the first one kept aside, so that
    // its index cannot be given again).
    const FileIdentity rewritten = identify(copy);
    ASSERT_TRUE(QFile::rename(copy, folder.path("aside.gif")));
    folder.write("copie.gif", "a user's own, longer picture");
    EXPECT_NE(identify(copy), rewritten);
    EXPECT_EQ(failureNumber([&] { deleteIfUnchanged(copy, rewritten); }), ESTALE);

    // Taken afresh so that the refusal below comes from the open handle (EACCES) and not from a
    // stale identity (ESTALE).
    const FileIdentity current = identify(copy);
    // Sharing only reads, without FILE_SHARE_DELETE, makes Windows refuse deletion while this
    // handle is open.
    const HANDLE held = CreateFileW(reinterpret_cast<const wchar_t*>(copy.utf16()), GENERIC_READ,
                                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(failureNumber([&] { deleteIfUnchanged(copy, current); }), EACCES);
    CloseHandle(held);
    EXPECT_EQ(folder.read("copie.gif"), "a user's own, longer picture");

    deleteIfUnchanged(copy, current);
    EXPECT_FALSE(exists(copy));
    EXPECT_EQ(failureNumber([&] { deleteIfUnchanged(copy, current); }), ENOENT);
}

TEST(WindowsFiles, CopyNeverTakesAnExistingName) {
    Folder folder;
    const QString source = folder.write("source.gif", "GIF89a source");
    folder.write("Copie.GIF", "already there");
    EXPECT_EQ(failureNumber([&] { copyToNewFile(source, folder.path("copie.gif")); }), EEXIST);
    EXPECT_EQ(folder.read("Copie.GIF"), "already there");
    // Hidden files are counted too, so a partial copy left by the refused call would make this
    // three.
    EXPECT_EQ(QDir(folder.folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(WindowsFiles, FolderRemovedOnlyWhileTheSameAndEmpty) {
    Folder folder;
    const QString made = folder.path("GifBmp");
    makeFolder(made);
    const FileIdentity identity = identify(made);
    folder.write("GifBmp\\chat.bmp", "BM");
    EXPECT_EQ(failureNumber([&] { removeFolderIfSame(made, identity); }), ENOTEMPTY);
    EXPECT_TRUE(isFolder(made));

    // Emptied first, so that the next refusal can only come from the identity and not from
    // ENOTEMPTY.
    ASSERT_TRUE(QFile::remove(folder.path("GifBmp\\chat.bmp")));
    // Renaming keeps the first folder in existence, so the new one cannot be given its identity.
    ASSERT_TRUE(QDir().rename(made, folder.path("aside")));
    makeFolder(made);
    EXPECT_EQ(failureNumber([&] { removeFolderIfSame(made, identity); }), ESTALE);
    EXPECT_TRUE(isFolder(made));

    removeFolderIfSame(made, identify(made));
    EXPECT_FALSE(exists(made));
}

} // namespace
