#include "frame/files/paths.h"
#include "frame/testing/text_fit.h"
#include "ravelin/tests/ravelin_test.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <functional>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

using frame::testing::FakePlatform;
using frame::testing::Sandbox;

const QByteArray listHeader = "Liste des fichiers ayant caus\xc3\xa9 des erreurs de conversion\r\n";

// A stand-in Gif2bmp.exe whose behaviour follows the working copy's content: "nothing" writes
// nothing, "empty" rewrites the output empty, "garbage" writes bytes that are no picture, "slow"
// writes one byte and runs until the test lets it end; anything else gets picture.bmp.
QByteArray standInConverter(const QString& root) {
    const QByteArray r = root.toLocal8Bit();
    return "case \"$(head -c 32 \"$1\")\" in\n"
           "  *nothing*) ;;\n"
           "  *empty*) : > \"$2\" ;;\n"
           "  *garbage*) printf '%0300d' 0 > \"$2\" ;;\n"
           "  *slow*) printf x > \"$2\"; while [ ! -e '" +
           r +
           "/stop' ]; do sleep 0.02; done ;;\n"
           "  *) cp '" +
           r +
           "/picture.bmp' \"$2\" ;;\n"
           "esac";
}

class Ravelin : public RavelinWindow {
protected:
    void SetUp() override {
        // The fake clock moves 20 ms a pause; let real time pass too, so that a converter that
        // has ended is seen to end long before the fake 30 seconds.
        platform.onPause = [] { QThread::msleep(1); };
    }
    void TearDown() override {
        sandbox.writeFile("stop", "");
        form.reset();
    }

    void installConverter() const {
        sandbox.installScript("Gif2bmp.exe", standInConverter(sandbox.root()));
    }
    void preparePicture(int width, int height) const {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(sandbox.root() + "/picture.bmp", "BMP"));
    }
    // Writes a file in the sandbox and gives its path in the Windows form.
    QString file(const QString& relative, const QByteArray& content = "GIF89a") const {
        return frame::paths::toWindows(sandbox.writeFile(relative, content));
    }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    frame::Place place(const char* name) const { return form->placeOf(child(name)); }

    static QString outputFolder() {
        return frame::paths::driveFolder('c') + "/windows/temp/GifBmp";
    }
    static QByteArray contentOf(const QString& native) {
        QFile f(native);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QString workingCopy() const { return sandbox.programFolderNative() + "/temp.gif"; }
};

TEST_F(Ravelin, WindowAtStart) {
    startProgram();
    EXPECT_EQ(form->windowTitle(), " Conversion Gif-Bmp (Résultat en C:\\Windows\\Temp\\GifBmp)");
    EXPECT_EQ(form->size(), QSize(457, 288));
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(0x8080FF));
    EXPECT_FALSE(form->windowIcon().isNull());
    EXPECT_TRUE(form->font().bold());
    // Centred: (15360 - (457 + 8) * 15) / 2 and (11520 - (288 + 30) * 15) / 2 twips.
    EXPECT_EQ(form->pos(), QPoint(280, 225));

    struct Expected {
        const char* name;
        frame::Place place;
        bool visible;
    };
    const Expected controls[] = {
        {"Text6", {120, 1320, 5415, 1335}, false},  {"Text5", {5760, 2160, 972, 372}, false},
        {"Text4", {5760, 2760, 972, 372}, false},   {"Check1", {5760, 1680, 732, 252}, true},
        {"Frame1", {5760, 3240, 972, 972}, false},  {"Text2", {0, 240, 972, 372}, true},
        {"Text3", {0, 600, 972, 372}, true},        {"Picture1", {120, 240, 372, 492}, false},
        {"Text1", {5760, 2160, 972, 492}, false},   {"Command2", {5760, 600, 1000, 350}, true},
        {"Command1", {5760, 120, 1000, 350}, true}, {"Label1", {5760, 1080, 972, 852}, true},
        {"Image1", {120, 120, 5535, 3855}, true},
    };
    for (const Expected& expected : controls) {
        SCOPED_TRACE(expected.name);
        const frame::Place actual = place(expected.name);
        // Twips become whole pixels: allow for the rounding.
        EXPECT_NEAR(actual.left, expected.place.left, 7);
        EXPECT_NEAR(actual.top, expected.place.top, 7);
        EXPECT_NEAR(actual.width, expected.place.width, 7);
        EXPECT_NEAR(actual.height, expected.place.height, 7);
        EXPECT_EQ(shown(expected.name), expected.visible);
    }
    EXPECT_EQ(button("Command1")->text(), "&Ouvrir");
    EXPECT_EQ(button("Command2")->text(), "&Quitter");
    EXPECT_TRUE(button("Command1")->isDefault());
    EXPECT_FALSE(button("Command1")->font().bold());
    EXPECT_EQ(text("Text1"), "      Erreur \r\n conversion\r\n");
    EXPECT_EQ(text("Text5"), "  Terminé");
    EXPECT_EQ(child<QLabel>("Label1")->text(), "   Dossier       complet");
    EXPECT_EQ(child<QCheckBox>("Check1")->text(), "  Oui");
    EXPECT_FALSE(child<QCheckBox>("Check1")->isChecked());
    EXPECT_EQ(child<QGroupBox>("Frame1")->title(), "  Taille");
    // The colours each control is painted with.
    for (const auto& [name, back] :
         {std::pair{"Check1", 0xFFFF00}, {"Label1", 0x00FFFF}, {"Frame1", 0xC0FFFF}}) {
        QWidget* widget = child(name);
        EXPECT_EQ(widget->palette().color(widget->backgroundRole()), QColor(back)) << name;
    }
    EXPECT_EQ(child("Text5")->palette().color(QPalette::Base), QColor(0xFFFF00));
    EXPECT_EQ(child("Text1")->palette().color(QPalette::Base), QColor(0xFFC0C0));
    EXPECT_EQ(child("Text4")->palette().color(QPalette::Text), QColor(0x800080));
    EXPECT_EQ(child("Text2")->parentWidget(), child("Frame1"));
    EXPECT_EQ(form->focusWidget(), button("Command1"));
    EXPECT_EQ(button("Command1")->nextInFocusChain(), button("Command2"));
    // The check box sits on the label, the preview beneath everything.
    EXPECT_GT(form->children().indexOf(child("Check1")), form->children().indexOf(child("Label1")));
    EXPECT_EQ(form->children().indexOf(child("Image1")), 0);

    EXPECT_EQ(contentOf(outputFolder() + "/GifBmp.txt"), listHeader);
}

// Every text fits its box with the fonts the frame names, the longest ones Ravelin shows included:
// an eight-character base name, a four-digit size, and "Suivant" during a batch.
TEST_F(Ravelin, TextsFitTheirBoxes) {
    startProgram();
    child<frame::TextBox>("Text2")->setText("  L = 1084");
    child<frame::TextBox>("Text3")->setText("  H= 1084");
    for (const char* caption : {"&Ouvrir", "&Suivant"}) {
        button("Command1")->setText(caption);
        for (const char* name : {"IMG_0001", "CMakeLog", "vacances", "DSCN1234"}) {
            child<frame::TextBox>("Text4")->setText(name);
            const QStringList misfits = frame::testing::textsThatDoNotFit(form.get());
            EXPECT_TRUE(misfits.isEmpty()) << misfits.join('\n').toStdString();
        }
    }
}

// With the size frame shown, Tab goes through the controls in the window's order, the frame's
// boxes before the check box; Enter on Quitter quits rather than opening the dialog.
TEST_F(Ravelin, FocusOrderAndEnterOnQuit) {
    startProgram();
    child("Frame1")->show();
    child("Text4")->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QWidget* focus = button("Command1");
    ASSERT_EQ(QApplication::focusWidget(), focus);
    QStringList order;
    for (int n = 0; n < 6; ++n) {
        QTest::keyClick(focus, Qt::Key_Tab);
        focus = QApplication::focusWidget();
        order << focus->objectName();
    }
    EXPECT_EQ(order.join(' '), "Command2 Text2 Text3 Check1 Text4 Command1");

    button("Command2")->setFocus();
    QTest::keyClick(button("Command2"), Qt::Key_Return);
    EXPECT_TRUE(form->isUnloaded());
    EXPECT_TRUE(platform.dialogShowings().empty());
}

TEST_F(Ravelin, OutputFolderThereAlreadyEndsTheRunAtTheFirstPress) {
    sandbox.writeFile(outputFolder().mid(sandbox.root().size() + 1) + "/GifBmp.txt", "old list");
    sandbox.writeFile("program/temp.gif", "GIF89a");
    startProgram();

    EXPECT_TRUE(shown("Text6"));
    EXPECT_EQ(text("Text6").count("\r\n"), 3); // four lines
    EXPECT_TRUE(text("Text6").contains("C:\\Windows\\Temp\\GifBmp"));
    // Where a Linux user finds that folder.
    EXPECT_EQ(child("Text6")->toolTip(), outputFolder());
    EXPECT_TRUE(shown("Text5"));
    EXPECT_TRUE(shown("Text4"));
    EXPECT_EQ(text("Text4"), "");
    EXPECT_EQ(form->geometry().topLeft(), QPoint(120, 111)); // the stored 1800, 1665 twips

    pressOpen();
    EXPECT_TRUE(form->isUnloaded());
    EXPECT_TRUE(platform.dialogShowings().empty());
    EXPECT_EQ(contentOf(outputFolder() + "/GifBmp.txt"), "old list");
    // The working copy is another run's (or the user's): a refusing run leaves it.
    EXPECT_EQ(contentOf(workingCopy()), "GIF89a");
    EXPECT_TRUE(platform.errors().isEmpty());
}

// The notice that asks to rename the folder is kept for a folder that is there; any other
// reason the folder cannot be made is said as the system gives it, or, for a name on the way
// that is no folder, by the variable and the Linux path that put it there.
TEST_F(Ravelin, AFolderThatCannotBeMadeForAnotherReasonSaysWhy) {
    const struct {
        const char* what;
        std::function<void(const Sandbox&)> arrange;
        std::function<QString(const Sandbox&)> told;
    } cases[] = {
        {"c:\\windows\\temp is a file",
         [](const Sandbox& world) {
             QDir(world.driveC() + "/windows/temp").removeRecursively();
             world.writeFile("data/convimages/drive_c/windows/temp", "a file");
         },
         [](const Sandbox& world) {
             return "Le dossier C:\\Windows\\Temp ne peut pas être créé : « " + world.driveC() +
                    "/windows/temp » n'est pas un dossier (le lecteur C: est « " + world.driveC() +
                    " », d'après XDG_DATA_HOME). Déplacez ou renommez ce fichier, puis relancez "
                    "le programme.";
         }},
        {"XDG_DATA_HOME is a file",
         [](const Sandbox& world) {
             qputenv("XDG_DATA_HOME", QFile::encodeName(world.writeFile("data-file", "a file")));
         },
         [](const Sandbox& world) {
             return "Le dossier C:\\Windows\\Temp ne peut pas être créé : XDG_DATA_HOME vaut « " +
                    world.root() +
                    "/data-file », qui n'est pas un dossier. Donnez à XDG_DATA_HOME le chemin "
                    "d'un dossier, ou retirez-la, puis relancez le programme.";
         }},
        {"GifBmp is a file",
         [](const Sandbox& world) {
             world.writeFile("data/convimages/drive_c/windows/temp/GifBmp", "a file");
         },
         [](const Sandbox&) {
             return QString("Impossible de créer le dossier « c:\\windows\\temp\\GifBmp » : le "
                            "fichier ou le dossier existe déjà");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox world;
        FakePlatform fake;
        fake.setProgramFolder(world.programFolder());
        world.windowsTemp();
        c.arrange(world);
        Form1 window(fake);
        window.start();
        EXPECT_TRUE(window.findChild<QWidget*>("Text6")->isHidden());
        ASSERT_EQ(fake.errors().size(), 1);
        EXPECT_EQ(fake.errors()[0], c.told(world) +
                                        "\n\nAucune conversion n'est possible dans cette "
                                        "session : Ouvrir ferme le programme.");
        window.findChild<QPushButton*>("Command1")->click();
        EXPECT_TRUE(window.isUnloaded());
        EXPECT_TRUE(fake.dialogShowings().empty());
    }
}

// A list replaced by a link during the run is neither written through nor deleted, and the
// message at exit calls it the list.
TEST_F(Ravelin, AListReplacedByALinkIsNamedAsTheList) {
    startProgram();
    const QString list = outputFolder() + "/GifBmp.txt";
    const QString elsewhere = sandbox.writeFile("elsewhere.txt", "someone's notes");
    ASSERT_TRUE(QFile::remove(list));
    ASSERT_TRUE(QFile::link(elsewhere, list));
    button("Command2")->click();
    ASSERT_EQ(platform.errors().size(), 1);
    EXPECT_EQ(
        platform.errors()[0],
        "« c:\\windows\\temp\\GifBmp\\GifBmp.txt » n'est plus la liste d'erreurs écrite par ce "
        "programme : le fichier est laissé en place\n(erreur 116)");
    EXPECT_TRUE(QFileInfo(list).isSymLink());
    EXPECT_EQ(contentOf(elsewhere), "someone's notes");
}

TEST_F(Ravelin, OneFileIsPreviewedScaledToTheScreen) {
    struct Case {
        int width, height;
        QSize preview; // pixels
        const char* widthText;
        const char* heightText;
    };
    // The holder's outer size (picture + 2-px border each side) is what is shown and scaled.
    const Case cases[] = {
        {40, 20, {569, 310}, "  L = 44", "  H= 24"}, // by the screen width: 15360 / 1.8
        {30, 30, {569, 569}, "  L = 34", "  H= 34"}, // square: by the width as well
        {20, 21, {410, 427}, "  L = 24", "  H= 25"}, // one pixel taller: 11520 / 1.8
    };
    installConverter();
    startProgram();
    const QString chosen = file("images/photo.gif");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        preparePicture(c.width, c.height);
        choose(chosen);
        EXPECT_EQ(child("Image1")->geometry(), QRect(QPoint(8, 8), c.preview));
        EXPECT_FALSE(child<frame::Image>("Image1")->picture().isNull());
        EXPECT_EQ(text("Text2"), c.widthText);
        EXPECT_EQ(text("Text3"), c.heightText);
        EXPECT_EQ(text("Text4"), "photo");
        EXPECT_TRUE(shown("Frame1"));
        EXPECT_TRUE(shown("Text4"));
        EXPECT_FALSE(shown("Text1"));
        EXPECT_FALSE(shown("Picture1"));
    }
    EXPECT_EQ(contentOf(workingCopy()), "GIF89a");
    EXPECT_EQ(QImage(outputFolder() + "/photo.bmp").size(), QSize(20, 21));

    form->close();
    EXPECT_FALSE(QFile::exists(workingCopy()));
    EXPECT_FALSE(QFile::exists(outputFolder() + "/GifBmp.txt")); // nothing failed
    EXPECT_TRUE(QFile::exists(outputFolder() + "/photo.bmp"));
}

// While Ravelin waits for its converter the pointer says it is busy, and not afterwards.
TEST_F(Ravelin, BusyPointerDuringTheWait) {
    installConverter();
    startProgram();
    int busyPauses = 0;
    platform.onPause = [&busyPauses] {
        const QCursor* pointer = QApplication::overrideCursor();
        busyPauses += pointer != nullptr && pointer->shape() == Qt::WaitCursor ? 1 : 0;
    };
    choose(file("images/lent.gif", "slow"));
    EXPECT_GT(busyPauses, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(shown("Text1")); // a converter still running after 30 seconds has failed
}

TEST_F(Ravelin, ConverterGetsTheWorkingCopyAndTheOutputPath) {
    sandbox.installRecorder("Gif2bmp.exe");
    startProgram();
    choose(file("images/image.jpeg"));
    const auto calls = sandbox.calls("Gif2bmp.exe");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, QStringList({workingCopy(), outputFolder() + "/image.jbmp"}));
    EXPECT_EQ(text("Text4"), "image.");
}

TEST_F(Ravelin, FailuresAreListedInOrderAndTheListIsKept) {
    installConverter();
    preparePicture(8, 8);
    startProgram();
    struct Case {
        const char* name;
        QByteArray content;
    };
    const Case cases[] = {
        {"rien.gif", "nothing"},      // the converter writes nothing and ends
        {"vide.gif", "empty"},        // it ends with an empty output
        {"illisible.gif", "garbage"}, // its output is no picture
        {"lent.gif", "slow"},         // still running at 30 s with a shorter output
        {"été.gif", "nothing"},       // the list is written in UTF-8
    };
    QByteArray expected = listHeader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString chosen = file(QStringLiteral("images/") + QString::fromUtf8(c.name),
                                    c.content + QByteArray(40, ' '));
        const double before = platform.now();
        choose(chosen);
        const double waited = platform.now() - before;
        if (c.content == "slow") {
            EXPECT_GE(waited, 30);
            EXPECT_LT(waited, 30.1);
        } else {
            EXPECT_LT(waited, 20); // ended early, when the converter ended
        }
        EXPECT_TRUE(shown("Text1"));
        EXPECT_TRUE(shown("Text4"));
        EXPECT_EQ(text("Text4"), QString::fromUtf8(c.name).chopped(4));
        EXPECT_FALSE(shown("Frame1"));
        EXPECT_TRUE(child<frame::Image>("Image1")->picture().isNull());
        // An output left empty, as this run made it, goes; one the converter wrote stays.
        EXPECT_EQ(
            QFile::exists(outputFolder() + "/" + QString::fromUtf8(c.name).chopped(3) + "bmp"),
            c.content != "nothing");
        expected += chosen.toUtf8() + "\r\n";
    }
    form->close();
    EXPECT_EQ(contentOf(outputFolder() + "/GifBmp.txt"), expected);
}

TEST_F(Ravelin, FinishedSmallerOutputOfALargeGifIsASuccess) {
    installConverter();
    preparePicture(2, 2);
    startProgram();
    choose(file("images/anime.gif", QByteArray(20000, 'G')));
    EXPECT_FALSE(shown("Text1"));
    EXPECT_TRUE(shown("Frame1"));
    EXPECT_EQ(text("Text2"), "  L = 6");
}

TEST_F(Ravelin, MissingConverterShowsAndListsNothing) {
    startProgram();
    choose(file("images/photo.gif"));
    EXPECT_FALSE(shown("Text1"));
    EXPECT_FALSE(shown("Text4"));
    EXPECT_FALSE(shown("Frame1"));
    EXPECT_EQ(contentOf(workingCopy()), "GIF89a");
    // The output made for the converter holds nothing, and goes.
    EXPECT_FALSE(QFile::exists(outputFolder() + "/photo.bmp"));
    EXPECT_EQ(contentOf(outputFolder() + "/GifBmp.txt"), listHeader);
    EXPECT_TRUE(platform.errors().isEmpty());
}

TEST_F(Ravelin, FilesThatCannotBeConvertedAreListedWithoutAnyFailureEscaping) {
    installConverter();
    preparePicture(8, 8);
    startProgram();
    QDir().mkpath(outputFolder() + "/dossier.bmp"); // the output cannot be created
    const QString missing = frame::paths::toWindows(sandbox.root()) + "\\images\\absent.gif";
    const QString chosen[] = {missing, file("images/dossier.gif"), file("images/a.g")};
    QByteArray expected = listHeader;
    for (const QString& path : chosen) {
        SCOPED_TRACE(path.toStdString());
        choose(path);
        EXPECT_TRUE(shown("Text1"));
        expected += path.toUtf8() + "\r\n";
    }
    EXPECT_TRUE(platform.errors().isEmpty());
    EXPECT_EQ(contentOf(outputFolder() + "/GifBmp.txt"), expected);
}

// The file chosen last, whose folder has gone since: it is listed like any file that cannot be
// converted, and the preview of the one before goes; a ticked « Oui » starts no batch there.
TEST_F(Ravelin, AFileWhoseFolderIsGoneIsListedAndThePreviewCleared) {
    installConverter();
    preparePicture(30, 20);
    startProgram();
    const QString gone = file("parti/chat.gif");
    QByteArray expected = listHeader;
    for (bool ticked : {false, true}) {
        SCOPED_TRACE(ticked);
        child<QCheckBox>("Check1")->setChecked(false);
        choose(file("images/photo.gif"));
        auto* preview = child<frame::Image>("Image1");
        EXPECT_EQ(preview->accessibleDescription(), "photo.gif, 30 × 20 pixels");

        child<QCheckBox>("Check1")->setChecked(ticked);
        ASSERT_TRUE(QDir(sandbox.root() + "/parti").removeRecursively());
        choose(gone);
        EXPECT_TRUE(platform.errors().isEmpty()) << platform.errors().join('\n').toStdString();
        EXPECT_TRUE(shown("Text1"));
        EXPECT_EQ(text("Text4"), "chat");
        EXPECT_TRUE(preview->picture().isNull());
        EXPECT_EQ(preview->accessibleDescription(), "");
        EXPECT_FALSE(shown("Frame1"));
        EXPECT_EQ(button("Command1")->text(), "&Ouvrir");
        expected += gone.toUtf8() + "\r\n";
        EXPECT_EQ(contentOf(outputFolder() + "/GifBmp.txt"), expected);
        file("parti/chat.gif");
    }
}

TEST_F(Ravelin, CancelConvertsNothingAndKeepsTheLastChoice) {
    sandbox.installRecorder("Gif2bmp.exe");
    startProgram();
    platform.cancelDialog();
    pressOpen();
    const QString chosen = file("images/a.gif");
    file("images/b.gif");
    choose(chosen);
    ASSERT_EQ(sandbox.calls("Gif2bmp.exe").size(), 1u);

    child<QCheckBox>("Check1")->setChecked(true);
    for (bool ticked : {false, true}) {
        child<QCheckBox>("Check1")->setChecked(ticked);
        platform.cancelDialog();
        pressOpen();
        EXPECT_EQ(button("Command1")->text(), "&Ouvrir");
    }
    EXPECT_EQ(sandbox.calls("Gif2bmp.exe").size(), 1u);
    ASSERT_EQ(platform.dialogShowings().size(), 4u);
    EXPECT_EQ(platform.dialogShowings()[0].fileName, "");
    EXPECT_EQ(platform.dialogShowings()[3].fileName, chosen);
    EXPECT_EQ(platform.dialogShowings()[3].filter, "Fichiers Gif|*.gif");
}

TEST_F(Ravelin, FolderBatchConvertsOneFilePerPress) {
    for (bool lastFails : {false, true}) {
        SCOPED_TRACE(lastFails);
        Sandbox world;
        platform.setProgramFolder(world.programFolder());
        world.installScript("Gif2bmp.exe", standInConverter(world.root()));
        QImage(5, 5, QImage::Format_RGB32).save(world.root() + "/picture.bmp", "BMP");
        for (const char* name : {"A.gif", "B.gif", "notes.txt", ".x.gif"}) { // .x.gif: hidden
            world.writeFile(QStringLiteral("lot/") + name, "GIF89a");
        }
        world.writeFile("lot/C.gif", lastFails ? "nothing" : "GIF89a");
        startProgram();
        child<QCheckBox>("Check1")->setChecked(true);

        choose(frame::paths::toWindows(world.root()) + "\\lot\\B.gif");
        EXPECT_EQ(text("Text4"), "A");
        EXPECT_EQ(button("Command1")->text(), "&Suivant");
        child<QCheckBox>("Check1")->setChecked(false); // read only when no batch runs
        pressOpen();
        EXPECT_EQ(text("Text4"), "B");
        EXPECT_FALSE(shown("Text5"));
        pressOpen();
        EXPECT_EQ(text("Text4"), "C");
        EXPECT_EQ(button("Command1")->text(), "&Ouvrir");
        EXPECT_TRUE(shown("Text5"));
        EXPECT_EQ(place("Text5").top, lastFails ? 3240 : 2160);
        EXPECT_EQ(place("Text5").left, 5760);
        EXPECT_EQ(platform.dialogShowings().size(), 1u);
        const QString output = frame::paths::driveFolder('c') + "/windows/temp/GifBmp/";
        EXPECT_TRUE(QImage(output + "A.bmp").size() == QSize(5, 5));
        EXPECT_TRUE(QImage(output + "B.bmp").size() == QSize(5, 5));
        EXPECT_EQ(QImage(output + "C.bmp").isNull(), lastFails);
        form->close();
        form.reset();
        platform = FakePlatform();
        platform.onPause = [] { QThread::msleep(1); };
        world.writeFile("stop", "");
    }
}

TEST_F(Ravelin, BatchWithoutGifsOrOverTheProgramFolderDestroysNothing) {
    installConverter();
    preparePicture(4, 4);
    startProgram();
    child<QCheckBox>("Check1")->setChecked(true);

    choose(file("vide/notes.txt"));
    EXPECT_TRUE(shown("Text5"));
    EXPECT_EQ(place("Text5").top, 2160);
    EXPECT_EQ(button("Command1")->text(), "&Ouvrir");
    EXPECT_FALSE(shown("Text1"));

    // The program folder holds a temp.gif that this run did not make: it is never copied onto
    // itself nor replaced, so every file of the batch is listed, each with a message saying why.
    sandbox.writeFile("program/temp.gif", "working copy");
    sandbox.writeFile("program/z.gif", "GIF89a");
    choose(sandbox.programFolder() + "\\z.gif");
    EXPECT_EQ(text("Text4"), "temp");
    EXPECT_TRUE(shown("Text1"));
    EXPECT_EQ(contentOf(workingCopy()), "working copy");
    pressOpen();
    EXPECT_EQ(text("Text4"), "z");
    EXPECT_TRUE(shown("Text1"));
    EXPECT_EQ(contentOf(workingCopy()), "working copy");
    EXPECT_EQ(contentOf(outputFolder() + "/GifBmp.txt"),
              listHeader + (sandbox.programFolder() + "\\temp.gif\r\n" + sandbox.programFolder() +
                            "\\z.gif\r\n")
                               .toUtf8());
    ASSERT_EQ(platform.errors().size(), 2);
    EXPECT_TRUE(platform.errors()[1].contains("n'a pas été créé par ce programme"));
    EXPECT_TRUE(platform.errors()[1].contains("déplacez-le ou renommez-le, puis recommencez"));

    // Once the user's file is gone, the batch over the program folder converts and never
    // lists its own working copy.
    QFile::remove(workingCopy());
    child<QCheckBox>("Check1")->setChecked(false);
    choose(sandbox.programFolder() + "\\z.gif");
    EXPECT_TRUE(shown("Frame1"));
}

// Files whose names hold a backslash cannot be handed on: the batch lists them as failed, says
// why in a message box, and converts the others.
TEST_F(Ravelin, BatchListsNamesHoldingABackslash) {
    installConverter();
    preparePicture(4, 4);
    const QString a = file("lot/a.gif");
    const QString folder = sandbox.root() + "/lot";
    sandbox.writeFile("lot/b\\c.gif", "GIF89a");
    startProgram();
    child<QCheckBox>("Check1")->setChecked(true);

    choose(a);
    EXPECT_EQ(text("Text4"), "a");
    EXPECT_EQ(button("Command1")->text(), "&Ouvrir");
    EXPECT_EQ(platform.errors(),
              QStringList{"Le chemin « " + folder +
                          "/b\\c.gif » contient une barre oblique inverse (\\) et ne peut pas "
                          "s'écrire sous la forme Windows\n(erreur 22)"});
    EXPECT_TRUE(QImage(outputFolder() + "/a.bmp").size() == QSize(4, 4));
    EXPECT_EQ(contentOf(outputFolder() + "/GifBmp.txt"),
              listHeader + (frame::paths::toWindows(folder) + "\\b\\c.gif\r\n").toUtf8());
}

TEST_F(Ravelin, CloseBoxAndQuitRunTheSameUnloadStep) {
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        Sandbox world;
        platform.setProgramFolder(world.programFolder());
        world.writeFile("program/temp.gif", "GIF89a");
        startProgram();
        if (closeBox) {
            form->close();
        } else {
            button("Command2")->click();
        }
        EXPECT_TRUE(form->isUnloaded());
        EXPECT_FALSE(form->isVisible());
        // A temp.gif this run did not make stays.
        EXPECT_TRUE(QFile::exists(world.programFolderNative() + "/temp.gif"));
        // Nothing was converted: the list and the folder go, so that the next run can start.
        EXPECT_FALSE(QDir(frame::paths::driveFolder('c') + "/windows/temp/GifBmp").exists());
        form.reset();
    }
}

// At exit the output folder goes only when it holds nothing: no picture and no list. A failed
// file's output, made empty before its converter started, goes while it is still that empty
// file; one the converter wrote stays.
TEST_F(Ravelin, WhatHoldsNothingGoesAtExit) {
    installConverter();
    preparePicture(8, 8);
    const struct {
        const char* what;
        QByteArray content;
        QStringList left; // in the output folder after the run
    } cases[] = {
        {"a failure", "nothing", {"GifBmp.txt"}},
        {"a picture", "picture", {"photo.bmp"}},
        {"an output that is no picture", "garbage", {"GifBmp.txt", "photo.bmp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startProgram();
        const QString chosen = file("images/photo.gif", c.content + QByteArray(40, ' '));
        choose(chosen);
        ASSERT_EQ(QFile::exists(outputFolder() + "/photo.bmp"), c.content != "nothing");
        form->close();
        form.reset();
        EXPECT_EQ(QDir(outputFolder()).entryList(QDir::Files), c.left);
        QDir(outputFolder()).removeRecursively();
    }
    // A run that converted nothing leaves no folder: the next one starts.
    startProgram();
    form->close();
    form.reset();
    EXPECT_FALSE(QDir(outputFolder()).exists());
    startProgram();
    EXPECT_FALSE(shown("Text6"));
}

// Writes a GIF of width x height pixels, in two colours, with giflib.
void writeGif(const QString& native, int width, int height) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(QFile::encodeName(native).constData(), false, &error);
    ASSERT_NE(gif, nullptr) << error;
    const GifColorType colours[2] = {{255, 0, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    EXPECT_EQ(EGifPutScreenDesc(gif, width, height, 1, 0, map), GIF_OK);
    EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr), GIF_OK);
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            line[static_cast<size_t>(x)] = static_cast<GifPixelType>((x + y) % 2);
        }
        EXPECT_EQ(EGifPutLine(gif, line.data(), width), GIF_OK);
    }
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    GifFreeMapObject(map);
}

TEST_F(Ravelin, ConvertsARealGifWithGif2bmp) {
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(GIF2BMP), sandbox.programFolderNative() + "/Gif2bmp.exe"));
    startProgram();
    const QString gif = sandbox.makeFolder("mes images") + "/chat noir.gif";
    writeGif(gif, 64, 48);
    choose(frame::paths::toWindows(gif));
    EXPECT_FALSE(shown("Text1"));
    EXPECT_TRUE(shown("Frame1"));
    EXPECT_EQ(text("Text2"), "  L = 68");
    EXPECT_EQ(text("Text3"), "  H= 52");
    EXPECT_EQ(text("Text4"), "chat noir");
    const QImage bmp(outputFolder() + "/chat noir.bmp");
    EXPECT_EQ(bmp.size(), QSize(64, 48));
    EXPECT_EQ(bmp.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(bmp.pixelColor(1, 0), QColor(0, 0, 255));
}

TEST_F(Ravelin, OnlyTheWorkingCopyThisRunMadeIsDeletedAndOnlyWhileUnchanged) {
    installConverter();
    preparePicture(4, 4);
    startProgram();
    choose(file("images/a.gif"));
    EXPECT_TRUE(shown("Frame1"));
    EXPECT_EQ(contentOf(workingCopy()), "GIF89a");
    // Someone rewrites the working copy: it is no longer this run's, so the next file is
    // listed with a message, and the file stays as they left it, also at exit.
    QThread::msleep(5);
    sandbox.writeFile("program/temp.gif", "someone else's");
    choose(file("images/b.gif"));
    EXPECT_TRUE(shown("Text1"));
    ASSERT_EQ(platform.errors().size(), 1);
    EXPECT_TRUE(platform.errors()[0].contains("temp.gif"));
    button("Command2")->click();
    EXPECT_EQ(contentOf(workingCopy()), "someone else's");

    // An unchanged copy of this run goes at exit.
    Sandbox world;
    platform.setProgramFolder(world.programFolder());
    world.installScript("Gif2bmp.exe", standInConverter(sandbox.root()));
    startProgram();
    choose(file("images/a.gif"));
    EXPECT_TRUE(QFile::exists(world.programFolderNative() + "/temp.gif"));
    button("Command2")->click();
    EXPECT_FALSE(QFile::exists(world.programFolderNative() + "/temp.gif"));
}

// A FIFO would hold the window until a writer came, and a device could fill the disk: each is
// refused at once, listed, and the message says why; so is a file that becomes a FIFO between
// two presses of a batch.
TEST_F(Ravelin, AFifoOrADeviceIsRefusedAtOnceAndSaidWhy) {
    installConverter();
    preparePicture(4, 4);
    const QString fifo = sandbox.root() + "/images/x.gif";
    sandbox.makeFolder("images");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", sandbox.root() + "/images/z.gif"));
    startProgram();
    const QString refusal = QStringLiteral(" : ce n'est pas un fichier ordinaire");
    for (const char* name : {"x.gif", "z.gif"}) {
        SCOPED_TRACE(name);
        const QString chosen = frame::paths::toWindows(sandbox.root()) + "\\images\\" + name;
        choose(chosen);
        EXPECT_TRUE(shown("Text1"));
        EXPECT_EQ(platform.errors().last(),
                  "Impossible de copier « " + chosen + " »" + refusal + "\n(erreur 22)");
    }

    // In a batch: b.gif is listed as a GIF, then becomes a FIFO before its press.
    file("lot/a.gif");
    file("lot/b.gif");
    child<QCheckBox>("Check1")->setChecked(true);
    choose(file("lot/c.gif"));
    EXPECT_TRUE(shown("Frame1"));
    QFile::remove(sandbox.root() + "/lot/b.gif");
    ASSERT_EQ(::mkfifo(QFile::encodeName(sandbox.root() + "/lot/b.gif").constData(), 0644), 0);
    pressOpen();
    EXPECT_EQ(text("Text4"), "b");
    EXPECT_TRUE(shown("Text1"));
    EXPECT_TRUE(platform.errors().last().contains("b.gif »" + refusal));
    pressOpen();
    EXPECT_TRUE(shown("Frame1"));
    EXPECT_EQ(platform.errors().size(), 3);
    const QString lot = frame::paths::toWindows(sandbox.root());
    EXPECT_EQ(contentOf(outputFolder() + "/GifBmp.txt"),
              listHeader + (lot + "\\images\\x.gif\r\n" + lot + "\\images\\z.gif\r\n" + lot +
                            "\\lot\\b.gif\r\n")
                               .toUtf8());
}

// A run killed in the middle leaves its working copy: the next run removes it and converts.
TEST_F(Ravelin, TheWorkingCopyOfAKilledRunIsRemovedByTheNextRun) {
    installConverter();
    preparePicture(4, 4);
    frame::testing::leaveCopyOfAKilledRun(sandbox.programFolder(), "ravelin", file("images/a.gif"),
                                          sandbox.programFolder() + "\\temp.gif");
    ASSERT_TRUE(QFile::exists(workingCopy()));
    startProgram();
    choose(file("images/b.gif", "GIF89a b"));
    EXPECT_TRUE(shown("Frame1"));
    EXPECT_TRUE(platform.errors().isEmpty());
    EXPECT_EQ(contentOf(workingCopy()), "GIF89a b");
    button("Command2")->click();
    EXPECT_FALSE(QFile::exists(workingCopy()));
}

TEST_F(Ravelin, NothingIsWrittenThroughALink) {
    installConverter();
    preparePicture(4, 4);
    const QString user = sandbox.writeFile("user/letter.txt", "the user's letter");
    startProgram();
    // Links planted after the start as an output and as the error list.
    ASSERT_TRUE(QFile::link(user, outputFolder() + "/chat.bmp"));
    ASSERT_TRUE(QFile::remove(outputFolder() + "/GifBmp.txt"));
    ASSERT_TRUE(QFile::link(user, outputFolder() + "/GifBmp.txt"));
    choose(file("images/chat.gif"));
    EXPECT_TRUE(shown("Frame1"));
    EXPECT_FALSE(QFileInfo(outputFolder() + "/chat.bmp").isSymLink());
    choose(file("images/bad.gif", "GIF89a nothing"));
    EXPECT_TRUE(shown("Text1"));
    ASSERT_EQ(platform.errors().size(), 1);
    EXPECT_TRUE(platform.errors()[0].contains("lien"));
    button("Command2")->click();
    EXPECT_EQ(contentOf(user), "the user's letter");
    // The link is not this run's list: it stays.
    EXPECT_TRUE(QFileInfo(outputFolder() + "/GifBmp.txt").isSymLink());
}

TEST_F(Ravelin, EveryFileOfABatchIsConvertedFromItsOwnNameToItsOwnOutput) {
    installConverter();
    preparePicture(4, 4);
    file("twins/a.gif", "GIF89a a");
    file("twins/B.GIF", "GIF89a B");
    file("twins/b.gif", "GIF89a b");
    startProgram();
    child<QCheckBox>("Check1")->setChecked(true);
    choose(frame::paths::toWindows(sandbox.root()) + "\\twins\\a.gif");
    QByteArrayList copies{contentOf(workingCopy())};
    while (button("Command1")->text() == "&Suivant") {
        pressOpen();
        copies << contentOf(workingCopy());
    }
    std::sort(copies.begin(), copies.end());
    EXPECT_EQ(copies, QByteArrayList({"GIF89a B", "GIF89a a", "GIF89a b"}));
    // b.bmp never replaced B.bmp: three outputs and nothing listed.
    EXPECT_EQ(QDir(outputFolder()).entryList(QDir::Files, QDir::Name),
              QStringList({"B.bmp", "GifBmp.txt", "a.bmp", "b.bmp"}));
    EXPECT_EQ(contentOf(outputFolder() + "/GifBmp.txt"), listHeader);
}

// Names that are not UTF-8 reach the converter and the outputs with their own bytes; a decoy
// spelled with U+FFFD is a file of its own.
TEST_F(Ravelin, NamesThatAreNotUtf8AreConvertedByTheirOwnBytes) {
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(GIF2BMP), sandbox.programFolderNative() + "/Gif2bmp.exe"));
    const QByteArray folder = QFile::encodeName(sandbox.makeFolder("odd"));
    const struct {
        QByteArray name;
        int width;
        int height;
    } gifs[] = {{"\xff", 20, 40}, {"\xe9t\xe9", 30, 10}, {"\xef\xbf\xbd", 99, 98}};
    for (const auto& gif : gifs) {
        writeGif(sandbox.root() + "/odd/plain.gif", gif.width, gif.height);
        ASSERT_EQ(::rename((folder + "/plain.gif").constData(),
                           (folder + "/" + gif.name + ".gif").constData()),
                  0);
    }
    startProgram();
    child<QCheckBox>("Check1")->setChecked(true);
    platform.answerDialog(frame::paths::toWindows(sandbox.root()) + "\\odd\\x.gif");
    QStringList sizes;
    QStringList shownNames;
    do {
        pressOpen();
        sizes << text("Text2") + text("Text3");
        shownNames << text("Text4");
    } while (button("Command1")->text() == "&Suivant");
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, QStringList({"  L = 103  H= 102", "  L = 24  H= 44", "  L = 34  H= 14"}));
    // Each name reads as its bytes' letters; only the decoy shows U+FFFD.
    std::sort(shownNames.begin(), shownNames.end());
    EXPECT_EQ(shownNames,
              QStringList({QStringLiteral("été"), QStringLiteral("ÿ"), QString(QChar(0xFFFD))}));
    const QByteArray outputs = QFile::encodeName(outputFolder());
    for (const auto& gif : gifs) {
        struct stat info {};
        EXPECT_EQ(::stat((outputs + "/" + gif.name + ".bmp").constData(), &info), 0)
            << gif.name.toHex().constData();
    }
}

// A disk full after the output folder was made: the user reads the real reason, and the empty
// folder goes, so that the next start works.
TEST_F(Ravelin, AFullDiskAtStartIsToldAndLeavesNoFolderBehind) {
    const QByteArray temp = QFile::encodeName(sandbox.windowsTemp());
    const bool mounted = ::mount("tmpfs", temp.constData(), "tmpfs", 0, "size=4k") == 0;
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    if (mounted) {
        // Fill the small disk.
        QFile filler(sandbox.windowsTemp() + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        while (filler.write(QByteArray(1024, 'x')) > 0 && filler.flush()) {
        }
    } else {
        // Without the right to mount, the file size limit stands in for the full disk.
        rlimit tiny = old;
        tiny.rlim_cur = 4;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    }
    startProgram();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    ASSERT_EQ(platform.errors().size(), 1);
    EXPECT_TRUE(platform.errors()[0].contains(mounted ? "plus de place sur le disque"
                                                      : "fichier trop volumineux"))
        << platform.errors()[0].toStdString();
    EXPECT_TRUE(platform.errors()[0].contains("retiré"));
    EXPECT_FALSE(QFileInfo::exists(outputFolder()));
    EXPECT_FALSE(shown("Text6"));
    pressOpen();
    EXPECT_TRUE(form->isUnloaded());
    form.reset();
    if (mounted) {
        ASSERT_EQ(::umount(temp.constData()), 0);
    }

    startProgram();
    EXPECT_FALSE(shown("Text6"));
    EXPECT_EQ(contentOf(outputFolder() + "/GifBmp.txt"), listHeader);
}

// A disk that fills during a batch (the file size limit stands in for it) is told once for the
// files and once for the list, the files that fail are still listed with the notice, and a line
// the list cannot take whole is not left in it half written.
TEST_F(Ravelin, AFullDiskDuringABatchIsToldOnceAndLeavesNoHalfLine) {
    installConverter();
    preparePicture(8, 8);
    startProgram();
    for (const char* name : {"a.gif", "b.gif", "c.gif"}) {
        file(QStringLiteral("images/") + name, "nothing" + QByteArray(200, ' '));
    }
    const QString list = outputFolder() + "/GifBmp.txt";
    child<QCheckBox>("Check1")->setChecked(true);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    tiny.rlim_cur = static_cast<rlim_t>(QFileInfo(list).size() + 10);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    choose(frame::paths::toWindows(sandbox.root() + "/images/a.gif"));
    pressOpen();
    pressOpen();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(button("Command1")->text(), "&Ouvrir");
    EXPECT_TRUE(shown("Text1"));
    ASSERT_EQ(platform.errors().size(), 2);
    EXPECT_TRUE(platform.errors()[0].contains("fichier trop volumineux"))
        << platform.errors()[0].toStdString();
    EXPECT_TRUE(platform.errors()[1].contains("GifBmp.txt")) << platform.errors()[1].toStdString();
    EXPECT_EQ(contentOf(list), listHeader);
    form->close();
    EXPECT_EQ(contentOf(list), listHeader);
}

// A file given on the command line or dropped on the window is converted as if chosen after
// Open, with the real Gif2bmp.exe: one file, even with Check1 ticked.
TEST_F(Ravelin, AGivenFileIsConvertedAsIfChosenAfterOpen) {
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(GIF2BMP), sandbox.programFolderNative() + "/Gif2bmp.exe"));
    startProgram();
    const QString gif = sandbox.makeFolder("mes images") + "/chat noir.gif";
    writeGif(gif, 64, 48);
    writeGif(sandbox.root() + "/mes images/autre.gif", 8, 8);
    child<QCheckBox>("Check1")->setChecked(true);

    form->openGivenFile(gif);
    EXPECT_TRUE(platform.dialogShowings().empty());
    EXPECT_EQ(button("Command1")->text(), "&Ouvrir");
    EXPECT_EQ(text("Text4"), "chat noir");
    EXPECT_EQ(text("Text2"), "  L = 68");
    EXPECT_EQ(QImage(outputFolder() + "/chat noir.bmp").size(), QSize(64, 48));
    EXPECT_FALSE(QFile::exists(outputFolder() + "/autre.bmp"));
    EXPECT_FALSE(shown("Text1"));
}

// A run that refused to start takes no given file: its window stays to say why, and only the
// user's press of Open ends it.
TEST_F(Ravelin, ARunThatRefusedToStartTakesNoGivenFile) {
    installConverter();
    preparePicture(10, 10);
    sandbox.writeFile(outputFolder().mid(sandbox.root().size() + 1) + "/GifBmp.txt", "old list");
    startProgram();
    form->openGivenFile(sandbox.writeFile("chat.gif", "GIF89a"));
    EXPECT_FALSE(form->isUnloaded());
    EXPECT_TRUE(shown("Text6"));
    EXPECT_FALSE(QFile::exists(outputFolder() + "/chat.bmp"));
    EXPECT_FALSE(QFile::exists(workingCopy()));
    EXPECT_TRUE(platform.errors().isEmpty());
    pressOpen();
    EXPECT_TRUE(form->isUnloaded());
}

} // namespace
