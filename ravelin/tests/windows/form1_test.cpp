#include "frame/testing/text_fit.h"
#include "ravelin/tests/ravelin_test.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

// Ravelin on Windows, under Wine: its working copy in the program folder, its converter started
// with CreateProcessW, its results and its error list in the system's own
// C:\windows\temp\GifBmp (the test's Wine prefix's). The folder must not be there when a test
// starts (Ravelin would refuse to run); the test removes it afterwards with what the run left
// there. The names of the files converted hold a mark of the test's own.
namespace {

const QString outputFolder = QStringLiteral("c:\\windows\\temp\\GifBmp");
const QByteArray listHeader = "Liste des fichiers ayant caus\xe9 des erreurs de conversion\r\n";

class Ravelin : public RavelinWindow {
protected:
    void SetUp() override {
        ASSERT_FALSE(QFile::exists(outputFolder)) << "an earlier run's folder is in the way";
        // Real time passes as the fake clock moves, for the converter, which Wine starts in a
        // few tenths of a second, to end.
        platform.onPause = [] { QThread::msleep(10); };
        startProgram();
    }
    void TearDown() override {
        form.reset();
        frame::testing::waitForConverters();
        for (const QString& name : QDir(outputFolder).entryList(QDir::Files | QDir::Hidden)) {
            QFile::remove(outputFolder + "\\" + name);
        }
        QDir().rmdir(outputFolder);
    }

    // Writes a GIF (or what passes for one) into the sandbox and gives its native path.
    QString file(const QString& relative, const QByteArray& content) const {
        return QDir::toNativeSeparators(sandbox.writeFile(relative, content));
    }
    QString workingCopy() const {
        return QDir::toNativeSeparators(sandbox.programFolderNative() + "/temp.gif");
    }
    void quit() {
        child<QPushButton>("Command2")->click();
        EXPECT_TRUE(form->isUnloaded());
    }

    const QString mark = QString::number(QRandomGenerator::global()->bounded(10000, 100000));
};

// The window as on Linux, its texts fitting their boxes in the system's fonts (under Wine, the
// faces standing in for them), the longest ones Ravelin shows included.
TEST_F(Ravelin, WindowAtStartInTheSystemsFonts) {
    EXPECT_EQ(form->windowTitle(), " Conversion Gif-Bmp (Résultat en C:\\Windows\\Temp\\GifBmp)");
    EXPECT_EQ(form->size(), QSize(457, 288));
    EXPECT_EQ(form->font().family(), "MS Sans Serif");
    EXPECT_TRUE(form->font().bold());
    EXPECT_EQ(child("Command1")->font().family(), "MS Sans Serif");
    EXPECT_EQ(child("Text6")->font().family(), "MS Serif");
    EXPECT_FALSE(shown("Text6"));
    EXPECT_EQ(frame::testing::readNativeFile(outputFolder + "\\GifBmp.txt"), listHeader);
    child<frame::TextBox>("Text2")->setText("  L = 1084");
    child<frame::TextBox>("Text3")->setText("  H= 1084");
    for (const char* caption : {"&Ouvrir", "&Suivant"}) {
        child<QPushButton>("Command1")->setText(caption);
        for (const char* name : {"IMG_0001", "CMakeLog", "vacances", "DSCN1234"}) {
            child<frame::TextBox>("Text4")->setText(name);
            const QStringList misfits = frame::testing::textsThatDoNotFit(form.get());
            EXPECT_TRUE(misfits.isEmpty()) << misfits.join('\n').toStdString();
        }
    }
}

// Each name reaches the converter whole: the working copy, and the output named after the
// chosen file, each one argument.
TEST_F(Ravelin, ConverterReceivesThePathsWhole) {
    sandbox.installRecorder("Gif2bmp.exe");
    const QStringList names = {"a b", "l'apostrophe", "100% ^&x", "Ωmega ✓", "-d"};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        choose(file("mes images/" + name + mark + ".gif", "GIF89a"));
        EXPECT_EQ(text("Text4"), name + mark);
    }
    const auto calls = sandbox.calls("Gif2bmp.exe");
    ASSERT_EQ(calls.size(), std::size_t(names.size()));
    for (qsizetype n = 0; n < names.size(); ++n) {
        EXPECT_EQ(calls[n].arguments,
                  QStringList({workingCopy(), outputFolder + "\\" + names[n] + mark + ".bmp"}));
    }
}

// The real converter: the picture is previewed with its size, and a damaged GIF is listed as
// failed, the list kept at exit with its name in the system's code page.
TEST_F(Ravelin, TheConverterConvertsAndADamagedGifIsListed) {
    ASSERT_TRUE(QFile::copy(frame::testing::buildFile(GIF2BMP),
                            sandbox.programFolderNative() + "/Gif2bmp.exe"));
    choose(file("mes images/b" + mark + ".gif", frame::testing::smallGif()));
    EXPECT_FALSE(shown("Text1"));
    EXPECT_TRUE(shown("Frame1"));
    EXPECT_TRUE(shown("Text4"));
    EXPECT_EQ(text("Text2"), "  L = 6"); // 2 x 1 pixels in a 2-pixel border
    EXPECT_EQ(text("Text3"), "  H= 5");
    EXPECT_EQ(text("Text4"), "b" + mark);
    EXPECT_EQ(child<frame::Image>("Image1")->picture().size(), QSize(2, 1));
    EXPECT_TRUE(
        frame::testing::readNativeFile(outputFolder + "\\b" + mark + ".bmp").startsWith("BM"));

    const QString damaged =
        file("mes images/abîmé" + mark + ".gif", frame::testing::smallGif().left(20));
    choose(damaged);
    EXPECT_TRUE(shown("Text1"));
    EXPECT_FALSE(shown("Frame1"));
    EXPECT_EQ(text("Text4"), "abîmé" + mark);
    EXPECT_TRUE(child<frame::Image>("Image1")->picture().isNull());
    // The output made for it, left empty, goes.
    EXPECT_FALSE(QFile::exists(outputFolder + "\\abîmé" + mark + ".bmp"));
    quit();
    EXPECT_EQ(frame::testing::readNativeFile(outputFolder + "\\GifBmp.txt"),
              listHeader + damaged.toLatin1() + "\r\n");
    EXPECT_FALSE(QFile::exists(workingCopy()));
    EXPECT_TRUE(platform.errors().isEmpty());
}

// A run where nothing failed leaves its picture, and takes its error list and working copy
// away.
TEST_F(Ravelin, NothingFailedLeavesThePictureAlone) {
    ASSERT_TRUE(QFile::copy(frame::testing::buildFile(GIF2BMP),
                            sandbox.programFolderNative() + "/Gif2bmp.exe"));
    choose(file("mes images/b" + mark + ".gif", frame::testing::smallGif()));
    EXPECT_TRUE(QFile::exists(workingCopy()));
    quit();
    frame::testing::waitForConverters();
    EXPECT_TRUE(
        frame::testing::readNativeFile(outputFolder + "\\b" + mark + ".bmp").startsWith("BM"));
    EXPECT_EQ(QDir(outputFolder).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(),
              "b" + mark.toStdString() + ".bmp");
    EXPECT_FALSE(QFile::exists(workingCopy()));
    EXPECT_TRUE(platform.errors().isEmpty());
}

} // namespace
