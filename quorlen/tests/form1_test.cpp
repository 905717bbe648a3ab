#include "frame/files/paths.h"
#include "frame/testing/text_fit.h"
#include "quorlen/tests/quorlen_test.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSlider>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <sys/stat.h>

// Readable failure messages.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using frame::testing::FakePlatform;
using frame::testing::Sandbox;

TEST(Quorlen, WindowAtStart) {
    const Session run;
    Form1& form = *run.form;
    EXPECT_EQ(form.windowTitle(), " Conversion Gif-Jpg et Jpg-Gif");
    // Its stored place, not centred: 2310, 1605 and 4695 x 2625 twips at 15 twips per pixel.
    EXPECT_EQ(form.geometry(), QRect(154, 107, 313, 175));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form.windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0x808000));
    EXPECT_FALSE(form.windowIcon().isNull());
    // A yellow face, in at most 16 colours, at both sizes.
    for (const int side : {32, 16}) {
        SCOPED_TRACE(side);
        const QImage icon(QString(":/quorlen/icons/quorlen-%1.xpm").arg(side));
        ASSERT_EQ(icon.size(), QSize(side, side));
        QSet<QRgb> colours;
        int yellow = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                colours.insert(icon.pixel(x, y));
                yellow += icon.pixel(x, y) == qRgb(255, 255, 0) ? 1 : 0;
            }
        }
        EXPECT_LE(colours.size(), 16);
        EXPECT_GT(yellow, side * side / 3);
    }

    struct Expected {
        const char* name;
        const char* container;
        frame::Place place;
        QString caption;
        double points;
        std::optional<QRgb> back;
    };
    const Expected controls[] = {
        {"Command1", "Form1", {2760, 240, 1815, 495}, "Ouvrir", 12, {}},
        {"Command2", "Form1", {2760, 840, 1815, 495}, "Quitter", 12, {}},
        {"Frame1", "Form1", {120, 120, 2415, 2055}, "Options", 12, 0xFF8000},
        {"Option1", "Frame1", {120, 360, 1335, 255}, " Gif to Jpeg", 8.25, 0xFFC080},
        {"Option2", "Frame1", {120, 1680, 1335, 255}, " Jpeg to Gif", 8.25, 0xFFFF80},
        {"Option3", "Form1", {120, 2280, 1575, 255}, " Multifichier", 8.25, 0x00FF00},
        {"Frame2", "Frame1", {120, 720, 2175, 615}, "Qualité (0 à 100)", 8.25, 0xFF8000},
        {"Slider1", "Frame2", {0, 240, 2175, 375}, {}, 8.25, {}},
        {"Text1", "Form1", {2760, 1440, 1815, 1095}, {}, 8.25, {}},
    };
    for (const Expected& expected : controls) {
        SCOPED_TRACE(expected.name);
        auto* widget = run.child<QWidget>(expected.name);
        ASSERT_NE(widget, nullptr);
        const QWidget* container = widget->parentWidget();
        EXPECT_EQ(container == &form ? QString("Form1") : container->objectName(),
                  expected.container);
        const frame::Place place = form.placeOf(widget);
        EXPECT_EQ(place.left, expected.place.left);
        EXPECT_EQ(place.top, expected.place.top);
        EXPECT_EQ(place.width, expected.place.width);
        EXPECT_EQ(place.height, expected.place.height);
        EXPECT_TRUE(widget->isVisible());
        EXPECT_TRUE(widget->isEnabled());
        EXPECT_EQ(widget->font().family(), "MS Serif");
        EXPECT_EQ(widget->font().pointSizeF(), expected.points);
        EXPECT_TRUE(widget->font().bold());
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            EXPECT_EQ(button->text(), expected.caption);
            EXPECT_TRUE(button->shortcut().isEmpty());
        }
        if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
            EXPECT_EQ(frame->title(), expected.caption);
        }
        if (expected.back) {
            EXPECT_EQ(widget->palette().color(QPalette::Window), QColor(*expected.back));
        }
    }
    EXPECT_EQ(run.child<QGroupBox>("Frame1")->palette().color(QPalette::WindowText),
              QColor(0x800000));

    EXPECT_TRUE(run.child<QRadioButton>("Option1")->isChecked());
    EXPECT_FALSE(run.child<QRadioButton>("Option2")->isChecked());
    EXPECT_FALSE(run.child<QRadioButton>("Option3")->isChecked());
    const QSlider* slider = run.child<QSlider>("Slider1");
    EXPECT_EQ(slider->orientation(), Qt::Horizontal);
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 100);
    EXPECT_EQ(slider->value(), 75);

    const frame::TextBox* text1 = run.child<frame::TextBox>("Text1");
    const QString help = " La qualité dépend du \r\n"
                         " taux de  compression. \r\n"
                         " Le  résultat  est  écrit \r\n"
                         " dans    le    répertoire \r\n"
                         " source.\r\n";
    EXPECT_EQ(help.size(), 115);
    EXPECT_EQ(text1->text(), help);
    EXPECT_TRUE(text1->isMultiLine());
    EXPECT_FALSE(text1->isReadOnly());
    EXPECT_EQ(text1->palette().color(QPalette::Base), QColor(0x80FF80));
    EXPECT_EQ(text1->palette().color(QPalette::Text), QColor(0x000080));

    EXPECT_EQ(form.focusWidget(), run.child<QPushButton>("Command1"));
    EXPECT_FALSE(run.child<QPushButton>("Command1")->isDefault());
    EXPECT_FALSE(run.child<QPushButton>("Command2")->isDefault());
    EXPECT_EQ(run.child<QGroupBox>("Frame1")->focusPolicy(), Qt::NoFocus);
}

// Every text fits its box with the fonts the frame names: the help text on its five lines, so
// that its last words, which say where the results go, are seen.
TEST(Quorlen, TextsFitTheirBoxes) {
    Session session;
    const QStringList misfits = frame::testing::textsThatDoNotFit(session.form.get());
    EXPECT_TRUE(misfits.isEmpty()) << misfits.join('\n').toStdString();
}

int pixelsOf(QWidget* widget, QRgb colour) {
    const QImage shown = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            count += shown.pixel(x, y) == (colour | 0xFF000000u) ? 1 : 0;
        }
    }
    return count;
}

// Frame1's dark red caption and orange back stay on Frame1: the option buttons and Frame2 write
// in the system's text colour, and the slider lies on the system's background.
TEST(Quorlen, FrameColoursStayOnTheFrame) {
    Session session;
    auto* frame1 = session.child<QGroupBox>("Frame1");
    EXPECT_GT(pixelsOf(frame1, 0x800000), 0);
    for (const char* name : {"Option1", "Option2", "Frame2", "Slider1"}) {
        SCOPED_TRACE(name);
        auto* control = session.child<QWidget>(name);
        EXPECT_EQ(pixelsOf(control, 0x800000), 0);
        EXPECT_EQ(control->palette().color(QPalette::WindowText),
                  QApplication::palette(control).color(QPalette::WindowText));
    }
    auto* slider = session.child<QSlider>("Slider1");
    const QImage shown = slider->grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(0, 0)), QApplication::palette(slider).color(QPalette::Window));
    EXPECT_EQ(pixelsOf(slider, 0xFF8000), 0);
}

TEST(Quorlen, OptionsDirectionIsOneOfTwoAndMultifichierStaysOn) {
    const Session run;
    auto* option1 = run.child<QRadioButton>("Option1");
    auto* option2 = run.child<QRadioButton>("Option2");
    auto* option3 = run.child<QRadioButton>("Option3");
    option2->click();
    EXPECT_FALSE(option1->isChecked());
    EXPECT_TRUE(option2->isChecked());
    option1->click();
    EXPECT_TRUE(option1->isChecked());
    EXPECT_FALSE(option2->isChecked());

    option3->click();
    EXPECT_TRUE(option3->isChecked());
    option3->click();
    EXPECT_TRUE(option3->isChecked());
    option2->click();
    EXPECT_TRUE(option3->isChecked());
}

// What the converter receives, with the command-line text as the window writes it.
TEST(Quorlen, ConverterArguments) {
    const ArgumentsCase cases[] = {
        {"quality 0",
         true,
         0,
         false,
         "chat.gif",
         "Gif2Jpg.exe",
         {"-q0", "chat.gif"},
         "Gif2Jpg.exe -q0 chat.gif"},
        {"quality 75",
         true,
         75,
         false,
         "chat.gif",
         "Gif2Jpg.exe",
         {"-q75", "chat.gif"},
         "Gif2Jpg.exe -q75 chat.gif"},
        {"quality 100",
         true,
         100,
         false,
         "chat.gif",
         "Gif2Jpg.exe",
         {"-q100", "chat.gif"},
         "Gif2Jpg.exe -q100 chat.gif"},
        {"jpeg to gif ignores the slider",
         false,
         10,
         false,
         "chat.jpg",
         "Jpg2Gif.exe",
         {"chat.jpg"},
         "Jpg2Gif.exe  chat.jpg"},
        {"a name with blanks is one argument",
         false,
         75,
         false,
         "mon chat.jpg",
         "Jpg2Gif.exe",
         {"mon chat.jpg"},
         "Jpg2Gif.exe  mon chat.jpg"},
        {"every gif",
         true,
         75,
         true,
         "chat.gif",
         "Gif2Jpg.exe",
         {"-q75", "*.gif"},
         "Gif2Jpg.exe -q75 *.gif"},
        {"every jpeg",
         false,
         75,
         true,
         "photo.jpeg",
         "Jpg2Gif.exe",
         {"*jpeg"},
         "Jpg2Gif.exe  *jpeg"},
        {"a name shorter than four",
         false,
         75,
         true,
         "ab",
         "Jpg2Gif.exe",
         {"*ab"},
         "Jpg2Gif.exe  *ab"},
    };
    for (const ArgumentsCase& c : cases) {
        expectConverterArguments(c);
    }
}

TEST(Quorlen, PathsShorterThanSevenCharactersEndLikeACancel) {
    Session run;
    run.sandbox.installRecorder("Gif2Jpg.exe");
    run.platform.answerDialog("\\a.gif");
    run.pressOpen();
    run.cancel();
    EXPECT_TRUE(run.sandbox.calls("Gif2Jpg.exe").empty());
    EXPECT_EQ(run.lastCommandLine(), "");

    run.platform.answerDialog("\\ab.gif");
    run.pressOpen();
    const auto calls = run.sandbox.calls("Gif2Jpg.exe");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, (QStringList{"-q75", "ab.gif"}));
    EXPECT_EQ(calls[0].folder, "/");
    // The file name given to the next showing is empty again.
    run.cancel();
    EXPECT_EQ(run.platform.dialogShowings().back().fileName, "");
    EXPECT_TRUE(run.platform.errors().isEmpty());
}

TEST(Quorlen, AChoiceWhoseFolderCannotBeEnteredEndsLikeACancel) {
    Session run;
    run.sandbox.installRecorder("Gif2Jpg.exe");
    const QString chat = run.sandbox.writeFile("images/chat.gif", "chat");
    run.choose(chat);
    // The same name in a folder that is gone by the time the dialog closes.
    run.platform.answerDialog(frame::paths::toWindows(run.sandbox.root()) + "\\gone\\chat.gif");
    run.pressOpen();

    EXPECT_EQ(run.lastCommandLine(), "");
    const auto calls = run.sandbox.calls("Gif2Jpg.exe");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].folder, QFileInfo(chat).path());
    EXPECT_FALSE(QFile::exists(run.inProgram("chat.gif")));
    EXPECT_TRUE(run.platform.errors().isEmpty());
}

TEST(Quorlen, CopyIsDeletedAtTheNextPressAndAtExit) {
    const struct {
        const char* what;
        bool closeBox;
    } exits[] = {{"Quitter", false}, {"close box", true}};
    for (const auto& exit : exits) {
        SCOPED_TRACE(exit.what);
        Session run;
        run.sandbox.installRecorder("Gif2Jpg.exe");
        const QString chat = run.sandbox.writeFile("images/chat.gif", "chat");
        const QString chien = run.sandbox.writeFile("images/chien.gif", "chien");

        run.choose(chat);
        EXPECT_EQ(contentOf(run.inProgram("chat.gif")), "chat");
        // The next press deletes it, even when the dialog is then cancelled.
        run.platform.whileDialogOpen = [&] {
            EXPECT_FALSE(QFile::exists(run.inProgram("chat.gif")));
        };
        run.cancel();
        run.platform.whileDialogOpen = nullptr;

        run.choose(chien);
        EXPECT_EQ(contentOf(run.inProgram("chien.gif")), "chien");
        if (exit.closeBox) {
            run.form->close();
        } else {
            run.child<QPushButton>("Command2")->click();
        }
        EXPECT_TRUE(run.form->isUnloaded());
        EXPECT_FALSE(QFile::exists(run.inProgram("chien.gif")));
        EXPECT_EQ(run.sandbox.calls("Gif2Jpg.exe").size(), 2u);
        EXPECT_EQ(contentOf(chat), "chat");
        EXPECT_EQ(contentOf(chien), "chien");
        // The lock that tells a live run's copy from a killed run's is made once and kept.
        EXPECT_EQ(QDir(run.sandbox.programFolderNative()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{".quorlen-copie.lock", "Gif2Jpg.exe", "Gif2Jpg.exe.calls"}));
        EXPECT_TRUE(run.platform.errors().isEmpty());
    }
}

// A FIFO would hold the window until a writer came, and a device could fill the disk: each is
// refused at once, said why, and counts as no choice.
TEST(Quorlen, AFifoOrADeviceIsRefusedAtOnceAndSaidWhy) {
    Session run;
    run.sandbox.installRecorder("Gif2Jpg.exe");
    run.sandbox.makeFolder("images");
    const QString fifo = run.sandbox.root() + "/images/x.gif";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", run.sandbox.root() + "/images/z.gif"));
    for (const QString& chosen : {fifo, run.sandbox.root() + "/images/z.gif"}) {
        SCOPED_TRACE(chosen.toStdString());
        run.choose(chosen);
        EXPECT_EQ(run.platform.errors().last(), "Impossible de copier « " +
                                                    frame::paths::toWindows(chosen) +
                                                    " » : ce n'est pas un fichier ordinaire\n"
                                                    "(erreur 22)");
        EXPECT_EQ(run.lastCommandLine(), "");
    }
    EXPECT_EQ(run.platform.errors().size(), 2);
    EXPECT_EQ(QDir(run.sandbox.programFolderNative()).entryList(QDir::Files),
              (QStringList{"Gif2Jpg.exe"}));
}

// A run killed in the middle leaves its copy in the program folder: the next run removes it.
TEST(Quorlen, TheCopyOfAKilledRunIsRemovedByTheNextRun) {
    Sandbox sandbox;
    const QString chat = sandbox.writeFile("images/chat.gif", "chat");
    frame::testing::leaveCopyOfAKilledRun(sandbox.programFolder(), "quorlen",
                                          frame::paths::toWindows(chat),
                                          sandbox.programFolder() + "\\chat.gif");
    ASSERT_TRUE(QFile::exists(sandbox.programFolderNative() + "/chat.gif"));
    FakePlatform platform;
    platform.setProgramFolder(sandbox.programFolder());
    Form1 form(platform);
    form.start();
    EXPECT_EQ(QDir(sandbox.programFolderNative()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{".quorlen-copie.lock"}));
    form.quit();
}

TEST(Quorlen, CopyChangedSinceItWasMadeIsLeft) {
    Session run;
    run.sandbox.installRecorder("Gif2Jpg.exe");
    run.choose(run.sandbox.writeFile("images/chat.gif", "chat"));
    run.sandbox.writeFile("program/chat.gif", "the user's own chat.gif");
    run.form->quit();
    EXPECT_EQ(contentOf(run.inProgram("chat.gif")), "the user's own chat.gif");
}

// Whatever lies in the program folder under the chosen name stays as it was, through the press,
// the next press and the exit; the converter still runs on the chosen file.
TEST(Quorlen, FilesOfTheProgramFolderAreNeverTouched) {
    const struct {
        const char* what;
        QString chosenFolder; // below the sandbox; "program" is the program folder
        QString chosenName;
        QString programName; // the file of the program folder that must be left alone
    } cases[] = {
        {"chosen in the program folder", "program", "own.gif", "own.gif"},
        {"the program folder written in capitals", "PROGRAM", "own.gif", "own.gif"},
        {"named like a converter", "images", "Gif2Jpg.exe", "Gif2Jpg.exe"},
        {"named like the program", "images", "Quorlen", "Quorlen"},
        {"named like another file there", "images", "notes.gif", "notes.gif"},
        {"the same name in other letters", "images", "NOTES.GIF", "notes.gif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session run;
        run.sandbox.installRecorder("Gif2Jpg.exe");
        const QString program = run.inProgram(c.programName);
        if (!QFile::exists(program)) {
            run.sandbox.writeFile("program/" + c.programName, "program folder's own");
        }
        const QByteArray before = contentOf(program);
        QString chosen = run.sandbox.root() + "/" + c.chosenFolder + "/" + c.chosenName;
        if (!QFile::exists(chosen)) {
            chosen = run.sandbox.writeFile(c.chosenFolder + "/" + c.chosenName, "chosen");
        }

        run.choose(chosen);
        EXPECT_EQ(contentOf(program), before);
        run.cancel();
        EXPECT_EQ(contentOf(program), before);
        run.form->quit();
        EXPECT_EQ(contentOf(program), before);

        const auto calls = run.sandbox.calls("Gif2Jpg.exe");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].arguments, (QStringList{"-q75", c.chosenName}));
        EXPECT_EQ(QDir(calls[0].folder).canonicalPath(),
                  QDir(QFileInfo(chosen).path()).canonicalPath());
        EXPECT_TRUE(run.platform.errors().isEmpty());
    }
}

TEST(Quorlen, MissingConverterGivesNoMessageAndNoResult) {
    Session run;
    const QString folder = run.sandbox.makeFolder("images");
    run.sandbox.writeFile("images/chat.gif", "GIF");
    const QString help = run.child<frame::TextBox>("Text1")->text();
    run.choose(folder + "/chat.gif");
    run.setDirection(false);
    run.choose(run.sandbox.writeFile("images/photo.jpg", "JPEG"));

    EXPECT_EQ(run.lastCommandLine(), "");
    EXPECT_TRUE(run.platform.errors().isEmpty());
    EXPECT_EQ(run.child<frame::TextBox>("Text1")->text(), help);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"chat.gif", "photo.jpg"}));
    run.form->quit();
    EXPECT_TRUE(QDir(run.sandbox.programFolderNative()).entryList(QDir::Files).isEmpty());
}

// The window does not wait for its converter; one that ends with a failure shows its lines in a
// message box, and one that succeeds shows nothing.
TEST(Quorlen, AConverterThatFailsShowsItsLines) {
    Session run;
    run.sandbox.installScript("Gif2Jpg.exe",
                              "sleep 0.3\ncase \"$2\" in\n"
                              "  *chat*) echo \"Gif2Jpg.exe : « $2 » : image GIF endommagée\" >&2\n"
                              "          exit 1;;\nesac");
    run.choose(run.sandbox.writeFile("images/chat.gif", "GIF"));
    EXPECT_NE(run.lastCommandLine(), ""); // started, and the press is over
    EXPECT_TRUE(run.platform.errors().isEmpty());
    EXPECT_TRUE(
        frame::testing::processEventsUntil([&] { return !run.platform.errors().isEmpty(); }));
    EXPECT_EQ(run.platform.errors(),
              QStringList{"Échec de la conversion : 1 fichier non converti."});
    EXPECT_EQ(run.platform.errorDetails(),
              QStringList{"Gif2Jpg.exe : « chat.gif » : image GIF endommagée"});

    run.choose(run.sandbox.writeFile("images/chien.gif", "GIF"));
    frame::testing::waitForConverters();
    frame::testing::processEventsUntil([] { return false; }, 500);
    EXPECT_EQ(run.platform.errors().size(), 1);

    // The summary counts files, not lines: a name may hold line breaks, and a converter that a
    // signal ended names none.
    const struct {
        QByteArray converter;
        QString summary;
    } cases[] = {
        {"printf 'Gif2Jpg.exe : « a\\nb\\nc.gif » : image GIF endommagée\\n' >&2; exit 1",
         "Échec de la conversion : 1 fichier non converti."},
        {"kill -9 $$", "Échec de la conversion."},
    };
    for (const auto& c : cases) {
        run.sandbox.installScript("Gif2Jpg.exe", c.converter);
        const qsizetype shown = run.platform.errors().size() + 1;
        run.choose(run.sandbox.writeFile("images/chat.gif", "GIF"));
        ASSERT_TRUE(frame::testing::processEventsUntil(
            [&] { return run.platform.errors().size() == shown; }));
        EXPECT_EQ(run.platform.errors().last(), c.summary) << c.converter.toStdString();
    }
}

// A name that the Windows form cannot carry is refused with a message, as in every program, and
// the press ends like a cancel.
TEST(Quorlen, ANameHoldingABackslashIsRefusedAloud) {
    Session run;
    run.sandbox.installRecorder("Gif2Jpg.exe");
    const QString native = run.sandbox.writeFile("images/un\\deux.gif", "GIF");
    run.platform.answerDialogNative(native);
    run.pressOpen();

    EXPECT_EQ(run.lastCommandLine(), "");
    ASSERT_EQ(run.platform.errors().size(), 1);
    EXPECT_TRUE(run.platform.errors()[0].contains("« " + native + " »"));
    EXPECT_TRUE(run.platform.errors()[0].contains("barre oblique inverse"));
    EXPECT_TRUE(run.sandbox.calls("Gif2Jpg.exe").empty());
    EXPECT_FALSE(QFile::exists(run.inProgram("un\\deux.gif")));
}

void installConverter(const Session& run, const QString& built, const QString& name) {
    ASSERT_TRUE(QFile::copy(built, run.inProgram(name)));
    QFile(run.inProgram(name))
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Over a folder of damaged GIFs the box says how many failed, and shows the converter's lines
// below (the box itself keeps to the screen, see the frame's tests).
TEST(Quorlen, AMultifileFailureSaysHowManyFailed) {
    Session run;
    installConverter(run, GIF2JPG, "Gif2Jpg.exe");
    for (int k = 0; k < 30; ++k) {
        run.sandbox.writeFile(QStringLiteral("damaged/%1.gif").arg(k), "GIF89a damaged");
    }
    run.child<QRadioButton>("Option3")->click();
    run.choose(run.sandbox.root() + "/damaged/0.gif");
    ASSERT_TRUE(
        frame::testing::processEventsUntil([&] { return !run.platform.errors().isEmpty(); }));
    EXPECT_EQ(run.platform.errors(),
              QStringList{"Échec de la conversion : 30 fichiers non convertis."});
    const QStringList lines = run.platform.errorDetails().value(0).split('\n');
    ASSERT_EQ(lines.size(), 30);
    EXPECT_TRUE(lines[0].contains("0.gif"));
}

// The real converters turn a JPEG into a GIF and that GIF back into a JPEG, each beside the
// chosen file; the pattern converts every picture of the folder.
TEST(Quorlen, RealConvertersWriteBesideTheChosenFile) {
    Session run;
    installConverter(run, GIF2JPG, "Gif2Jpg.exe");
    installConverter(run, JPG2GIF, "Jpg2Gif.exe");
    const QString jpegs = run.sandbox.makeFolder("jpegs");
    QImage picture(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            picture.setPixel(x, y, qRgb(x * 4, y * 5, 128));
        }
    }
    ASSERT_TRUE(picture.save(jpegs + "/photo.jpg", "JPEG"));
    ASSERT_TRUE(picture.save(jpegs + "/autre photo.jpg", "JPEG"));

    run.setDirection(false);
    run.choose(jpegs + "/autre photo.jpg");
    frame::testing::waitForConverters();
    EXPECT_EQ(QImage(jpegs + "/autre photo.gif").size(), QSize(64, 48));
    EXPECT_FALSE(QFile::exists(jpegs + "/photo.gif"));

    const QString gifs = run.sandbox.makeFolder("gifs");
    ASSERT_TRUE(QFile::copy(jpegs + "/autre photo.gif", gifs + "/a.gif"));
    ASSERT_TRUE(QFile::copy(jpegs + "/autre photo.gif", gifs + "/b.gif"));
    run.setDirection(true);
    run.child<QSlider>("Slider1")->setValue(20);
    run.child<QRadioButton>("Option3")->click();
    run.choose(gifs + "/a.gif");
    frame::testing::waitForConverters();
    EXPECT_EQ(QImage(gifs + "/a.jpg").size(), QSize(64, 48));
    EXPECT_EQ(QImage(gifs + "/b.jpg").size(), QSize(64, 48));

    run.form->quit();
    EXPECT_EQ(QDir(run.sandbox.programFolderNative()).entryList(QDir::Files),
              (QStringList{"Gif2Jpg.exe", "Jpg2Gif.exe"}));
}

// A given file chooses the conversion by its extension, whatever option was on, and is one file
// also under « Multifichier »; the real converters write beside it. Any other file is refused
// aloud.
TEST(Quorlen, AGivenFileChoosesTheConversionByItsExtension) {
    Session run;
    installConverter(run, GIF2JPG, "Gif2Jpg.exe");
    installConverter(run, JPG2GIF, "Jpg2Gif.exe");
    const QString images = run.sandbox.makeFolder("images");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(images + "/photo.JPEG", "JPEG"));
    ASSERT_TRUE(picture.save(images + "/autre.jpg", "JPEG"));
    run.child<QRadioButton>("Option3")->click();

    run.form->openGivenFile(images + "/photo.JPEG");
    EXPECT_TRUE(run.child<QRadioButton>("Option2")->isChecked());
    EXPECT_EQ(run.lastCommandLine(), run.sandbox.programFolder() + "\\Jpg2Gif.exe  photo.JPEG");
    frame::testing::waitForConverters();
    EXPECT_EQ(QImage(images + "/photo.gif").size(), QSize(64, 48));
    EXPECT_FALSE(QFile::exists(images + "/autre.gif"));

    run.child<QSlider>("Slider1")->setValue(20);
    run.form->openGivenFile(images + "/photo.gif");
    EXPECT_TRUE(run.child<QRadioButton>("Option1")->isChecked());
    EXPECT_EQ(run.lastCommandLine(), run.sandbox.programFolder() + "\\Gif2Jpg.exe -q20 photo.gif");
    frame::testing::waitForConverters();
    EXPECT_EQ(QImage(images + "/photo.jpg").size(), QSize(64, 48));
    EXPECT_TRUE(run.platform.dialogShowings().empty());
    EXPECT_TRUE(run.platform.errors().isEmpty());

    // The other names of a JPEG that desktops know.
    for (const QString name : {"vue.jfif", "vue.JPE"}) {
        ASSERT_TRUE(picture.save(images + "/" + name, "JPEG"));
        run.child<QRadioButton>("Option1")->click();
        run.form->openGivenFile(images + "/" + name);
        EXPECT_TRUE(run.child<QRadioButton>("Option2")->isChecked()) << name.toStdString();
        EXPECT_EQ(run.lastCommandLine(), run.sandbox.programFolder() + "\\Jpg2Gif.exe  " + name);
        frame::testing::waitForConverters();
    }
    EXPECT_EQ(QImage(images + "/vue.gif").size(), QSize(64, 48));
    EXPECT_EQ(QImage(images + "/vue (2).gif").size(), QSize(64, 48));
    run.child<QRadioButton>("Option1")->click();

    run.sandbox.writeFile("images/notes.png", "PNG");
    run.form->openGivenFile(images + "/notes.png");
    ASSERT_EQ(run.platform.errors().size(), 1);
    EXPECT_EQ(run.platform.errors()[0],
              "« " + frame::paths::toWindows(images) +
                  "\\notes.png » n'est ni un GIF (.gif) ni un JPEG (.jpg, .jpeg, .jpe, .jfif) : "
                  "Quorlen ne le convertit pas.");
    EXPECT_TRUE(run.child<QRadioButton>("Option1")->isChecked());
    EXPECT_TRUE(run.platform.dialogShowings().empty());
}

} // namespace
