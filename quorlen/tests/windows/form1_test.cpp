#include "quorlen/tests/quorlen_test.h"

#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QSlider>

// Quorlen on Windows, under Wine: its converters started with CreateProcessW from the chosen
// file's folder, its copy of that file in the program folder, and the real converters writing
// beside it. Paths are native here.
namespace {

// What the converter receives from CreateProcessW, with the command-line text as the window
// writes it.
TEST(Quorlen, ConverterArguments) {
    const ArgumentsCase cases[] = {
        {"quality 40",
         true,
         40,
         false,
         "chat.gif",
         "Gif2Jpg.exe",
         {"-q40", "chat.gif"},
         "Gif2Jpg.exe -q40 chat.gif"},
        {"a name with blanks and signs is one argument",
         false,
         40,
         false,
         "mon chat 100% ^&.jpg",
         "Jpg2Gif.exe",
         {"mon chat 100% ^&.jpg"},
         "Jpg2Gif.exe  mon chat 100% ^&.jpg"},
        {"every gif",
         true,
         40,
         true,
         "Ωmega.gif",
         "Gif2Jpg.exe",
         {"-q40", "*.gif"},
         "Gif2Jpg.exe -q40 *.gif"},
    };
    for (const ArgumentsCase& c : cases) {
        expectConverterArguments(c);
    }
}

// The copy goes at the next press and at exit; the user's files stay, and the program folder
// keeps only the lock beside what was there.
TEST(Quorlen, CopyIsDeletedAtTheNextPressAndAtExit) {
    Session run;
    run.sandbox.installRecorder("Gif2Jpg.exe");
    const QString chat = run.sandbox.writeFile("images/chat.gif", "chat");
    const QString chien = run.sandbox.writeFile("images/chien.gif", "chien");
    run.choose(QDir::toNativeSeparators(chat));
    EXPECT_EQ(contentOf(run.inProgram("chat.gif")), "chat");
    run.choose(QDir::toNativeSeparators(chien));
    EXPECT_FALSE(QFile::exists(run.inProgram("chat.gif")));
    EXPECT_EQ(contentOf(run.inProgram("chien.gif")), "chien");
    run.child<QPushButton>("Command2")->click();
    EXPECT_TRUE(run.form->isUnloaded());
    EXPECT_EQ(run.sandbox.calls("Gif2Jpg.exe").size(), 2u);
    EXPECT_EQ(contentOf(chat), "chat");
    EXPECT_EQ(contentOf(chien), "chien");
    EXPECT_EQ(QDir(run.sandbox.programFolderNative()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{".quorlen-copie.lock", "Gif2Jpg.exe", "Gif2Jpg.exe.calls"}));
    EXPECT_TRUE(run.platform.errors().isEmpty());
}

// GIF to JPEG and back with the real converters, each result beside the file chosen.
TEST(Quorlen, RealConvertersWriteBesideTheChosenFile) {
    Session run;
    ASSERT_TRUE(QFile::copy(frame::testing::buildFile(GIF2JPG), run.inProgram("Gif2Jpg.exe")));
    ASSERT_TRUE(QFile::copy(frame::testing::buildFile(JPG2GIF), run.inProgram("Jpg2Gif.exe")));
    const QString gif = QDir::toNativeSeparators(
        run.sandbox.writeFile("images/a b.gif", frame::testing::smallGif()));
    run.setDirection(true);
    run.choose(gif);
    frame::testing::waitForConverters();
    const QString jpeg = QDir::toNativeSeparators(run.sandbox.root() + "/images/a b.jpg");
    EXPECT_TRUE(contentOf(jpeg).startsWith("\xff\xd8\xff"));

    QDir().mkpath(run.sandbox.root() + "/retour");
    ASSERT_TRUE(QFile::copy(jpeg, run.sandbox.root() + "/retour/photo.jpg"));
    run.setDirection(false);
    run.choose(QDir::toNativeSeparators(run.sandbox.root() + "/retour/photo.jpg"));
    frame::testing::waitForConverters();
    EXPECT_TRUE(contentOf(run.sandbox.root() + "/retour/photo.gif").startsWith("GIF8"));
    EXPECT_TRUE(run.platform.errors().isEmpty());
}

} // namespace
