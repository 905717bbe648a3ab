/*
 * Checks TextFile through the bytes it leaves on the disk, in both of its modes. A list written
 * anew stays apart from the old file until close gives it the name, while appending adds to the
 * file in place. The refusals are checked by error number, and the appended file is read again
 * afterwards to show that it kept its contents.
 */
#include "frame/failure.h"
#include "frame/files/text_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <windows.h>

namespace {

using frame::files::TextFile;

struct Folder {
    QString path(const QString& name) const {
        return QDir::toNativeSeparators(folder.filePath(name));
    }
    // A file that cannot be opened reads as "(absent)", which keeps it distinct from an empty one.
    QByteArray read(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(absent)");
    }
    QTemporaryDir folder;
};

// One wide character per byte is room enough, and the result is then cut to the length really
// used: in UTF-8, "été" is five bytes and becomes three characters.
QString fromCodePage(const QByteArray& bytes) {
    std::wstring wide(static_cast<std::size_t>(bytes.size()), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_ACP, 0, bytes.constData(), static_cast<int>(bytes.size()),
                            wide.data(), static_cast<int>(wide.size()))));
    return QString::fromStdWString(wide);
}

// Gives 0 when nothing is thrown; an exception other than Failure passes through to the test.
int failureNumber(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const frame::Failure& failure) {
        return failure.number();
    }
    return 0;
}

// A list is written in the ANSI code page with CR LF line ends, and takes its name, replacing
// the old one, only once complete.
TEST(WindowsTextFile, NewListInTheAnsiCodePageTakesItsNameWhenClosed) {
    Folder folder;
    QFile old(folder.path("GifBmp.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old list\r\n");
    old.close();

    TextFile list;
    list.openForWriting(folder.path("GifBmp.txt"));
    list.writeLine("c:\\images\\été.gif");
    list.writeLine("second");
    // Both lines are already written, yet the name still leads to the old contents until close.
    EXPECT_EQ(folder.read("GifBmp.txt"), "old list\r\n");
    list.close();
    const QByteArray written = folder.read("GifBmp.txt");
    EXPECT_EQ(fromCodePage(written), "c:\\images\\été.gif\r\nsecond\r\n");
    // These two bytes are "é" in UTF-8, so they may appear only where that is the code page
    // itself.
    EXPECT_FALSE(written.contains("\xc3\xa9") && GetACP() != CP_UTF8);
    // Hidden files are counted too, so a leftover of the staged version would show.
    EXPECT_EQ(QDir(folder.folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(WindowsTextFile, AppendingAddsWholeLinesToAPlainFileWithOneName) {
    Folder folder;
    // Each pass uses a new TextFile: the first creates the file, the second finds it and adds to
    // its end.
    for (int run = 0; run < 2; ++run) {
        TextFile list;
        list.openForAppending(folder.path("GifGif.txt"));
        list.writeLine(QString("ligne %1").arg(run));
        list.close();
    }
    EXPECT_EQ(folder.read("GifGif.txt"), "ligne 0\r\nligne 1\r\n");

    // A second name for the same file, or a folder, is never appended to.
    ASSERT_NE(CreateHardLinkW(reinterpret_cast<const wchar_t*>(folder.path("autre.txt").utf16()),
                              reinterpret_cast<const wchar_t*>(folder.path("GifGif.txt").utf16()),
                              nullptr),
              0);
    ASSERT_TRUE(QDir().mkdir(folder.path("dossier.txt")));
    for (const char* name : {"GifGif.txt", "dossier.txt"}) {
        SCOPED_TRACE(name);
        TextFile list;
        // GifGif.txt is refused under its first name too, since the count of names belongs to the
        // file and is now two.
        EXPECT_EQ(failureNumber([&] { list.openForAppending(folder.path(name)); }), EINVAL);
    }
    EXPECT_EQ(folder.read("GifGif.txt"), "ligne 0\r\nligne 1\r\n");

    TextFile list;
    // A folder is refused on opening, before any line is written, and with another number than
    // when appending.
    EXPECT_EQ(failureNumber([&] { list.openForWriting(folder.path("dossier.txt")); }), EISDIR);
}

} // namespace
