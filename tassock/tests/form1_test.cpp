#include "frame/files/paths.h"
#include "frame/testing/fake_platform.h"
#include "frame/testing/sandbox.h"
#include "frame/testing/text_fit.h"
#include "tassock/form1.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utility>

namespace {

using frame::testing::FakePlatform;
using frame::testing::Sandbox;

const QString title = QStringLiteral("Liste des fichiers non convertis (Anomalies)");

// A stand-in converter that writes a small file at the output path it is given.
const QByteArray writesItsOutput = "printf GIF > \"$2\"";

class Tassock : public ::testing::Test {
protected:
    void SetUp() override {
        platform.setProgramFolder(sandbox.programFolder());
        form = std::make_unique<Form1>(platform);
        form->start();
    }

    frame::TextBox* text(const char* name) const { return form->findChild<frame::TextBox*>(name); }
    QPushButton* button(const char* name) const { return form->findChild<QPushButton*>(name); }
    QCheckBox* check1() const { return form->findChild<QCheckBox*>("Check1"); }
    bool shown(const char* name) const { return !form->findChild<QWidget*>(name)->isHidden(); }
    QString caption() const { return button("Command1")->text(); }

    // Puts a GIF at a path in the Windows form ("d:\images\ballon.gif") and gives its native path.
    static QString putFile(const QString& windowsPath) {
        const QString native = frame::paths::toNative(windowsPath);
        QDir().mkpath(QFileInfo(native).path());
        QFile file(native);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << native.toStdString();
        file.write("GIF");
        return native;
    }
    static QString temp() {
        return frame::paths::driveFolder('c') + QStringLiteral("/windows/temp");
    }
    static QString reportPath() { return temp() + QStringLiteral("/GifGif.txt"); }
    static QByteArray report() {
        QFile file(reportPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no report)");
    }
    // The report's bytes for these anomalies.
    static QByteArray reportOf(const QStringList& sources) {
        QByteArray bytes = title.toUtf8() + "\r\n";
        for (const QString& source : sources) {
            bytes += source.toUtf8() + "\r\n";
        }
        return bytes;
    }

    // Presses Open with the dialog answering path, and lets the converter it starts finish.
    void convert(const QString& path) {
        platform.answerDialog(path);
        pressOpen();
    }
    void pressOpen() {
        button("Command1")->click();
        frame::testing::waitForConverters();
    }
    void quit() { button("Command2")->click(); }

    Sandbox sandbox;
    FakePlatform platform;
    std::unique_ptr<Form1> form;
};

TEST_F(Tassock, WindowAtStart) {
    EXPECT_EQ(form->windowTitle(), "Conversion de fichiers Gif complexes en fichiers simples");
    EXPECT_EQ(form->size(), QSize(561, 58)); // 8415 x 870 twips
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_FALSE(form->windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(0x80FF80));
    EXPECT_FALSE(form->windowIcon().isNull());
    const QImage icon(QStringLiteral(":/tassock/icons/tassock-32.xpm"));
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_LE(icon.colorCount(), 16);
    // Centred by its outer size: (15360 - (561 + 8) * 15) / 2 and (11520 - (58 + 30) * 15) / 2.
    EXPECT_EQ(form->pos(), QPoint(228, 340));

    struct Expected {
        const char* name;
        frame::Place place;
        double points;
        bool shown;
    };
    const Expected controls[] = {
        {"Command1", {120, 120, 1332, 612}, 13.5, true},
        {"Command2", {1560, 120, 1332, 612}, 13.5, true},
        {"Label1", {3000, 120, 1452, 612}, 8.25, true},
        {"Check1", {3120, 360, 1212, 252}, 9.75, true},
        {"Text3", {4560, 120, 1572, 612}, 13.5, false},
        {"Text1", {6240, 120, 2052, 612}, 18, false},
    };
    for (const Expected& expected : controls) {
        SCOPED_TRACE(expected.name);
        auto* widget = form->findChild<QWidget*>(expected.name);
        ASSERT_NE(widget, nullptr);
        const frame::Place place = form->placeOf(widget);
        EXPECT_NEAR(place.left, expected.place.left, 15);
        EXPECT_NEAR(place.top, expected.place.top, 15);
        EXPECT_NEAR(place.width, expected.place.width, 15);
        EXPECT_NEAR(place.height, expected.place.height, 15);
        EXPECT_EQ(widget->font().family(), "MS Sans Serif");
        EXPECT_EQ(widget->font().pointSizeF(), expected.points);
        EXPECT_TRUE(widget->font().bold());
        EXPECT_EQ(!widget->isHidden(), expected.shown);
    }
    EXPECT_EQ(caption(), "&Ouvrir");
    EXPECT_EQ(button("Command2")->text(), "&Quitter");
    EXPECT_EQ(form->findChild<QLabel*>("Label1")->text(), "Dossier complet");
    EXPECT_EQ(check1()->text(), "   Oui");
    EXPECT_FALSE(check1()->isChecked());
    EXPECT_EQ(text("Text1")->text(), "   Terminé");
    EXPECT_EQ(text("Text3")->text(), "");

    EXPECT_EQ(button("Command1")->palette().color(QPalette::Button), QColor(0x00FF00));
    EXPECT_EQ(button("Command2")->palette().color(QPalette::Button), QColor(0xFF0000));
    EXPECT_EQ(check1()->palette().color(QPalette::Window), QColor(0xFFFF00));
    EXPECT_EQ(check1()->palette().color(QPalette::WindowText), QColor(0xFF0000));
    EXPECT_EQ(text("Text3")->palette().color(QPalette::Base), QColor(0xFFFF80));
    EXPECT_EQ(text("Text1")->palette().color(QPalette::Base), QColor(0x00FFFF));
    EXPECT_EQ(text("Text1")->palette().color(QPalette::Text), QColor(0xC00000));
    // The check box lies over the label, not beneath it.
    const QObjectList& children = form->children();
    EXPECT_LT(children.indexOf(form->findChild<QLabel*>("Label1")), children.indexOf(check1()));

    EXPECT_EQ(form->focusWidget(), button("Command1"));
    // Tab goes Command1, Command2, Check1 (the label takes no focus), Text3 once shown.
    QStringList order;
    for (QWidget* widget = button("Command1"); order.size() < 4;
         widget = widget->nextInFocusChain()) {
        if (widget->focusPolicy() & Qt::TabFocus) {
            order << widget->objectName();
        }
    }
    EXPECT_EQ(order, QStringList({"Command1", "Command2", "Check1", "Text3"}));
}

// Every text fits its box with the fonts the frame names, "Suivant" and a base name included.
TEST_F(Tassock, TextsFitTheirBoxes) {
    for (const char* caption : {"&Ouvrir", "&Suivant"}) {
        button("Command1")->setText(caption);
        for (const char* name : {"ballon", "IMG_0001"}) {
            text("Text3")->setText(name);
            const QStringList misfits = frame::testing::textsThatDoNotFit(form.get());
            EXPECT_TRUE(misfits.isEmpty()) << misfits.join('\n').toStdString();
        }
    }
}

// The buttons' faces are flat #00FF00 and #FF0000 from top to bottom, inside their bevel.
TEST_F(Tassock, ButtonsArePaintedFlatInTheirColours) {
    for (const auto& [name, colour] :
         {std::pair{"Command1", 0xFF00FF00u}, {"Command2", 0xFFFF0000u}}) {
        SCOPED_TRACE(name);
        const QImage face = button(name)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (const int y : {3, face.height() / 2, face.height() - 4}) {
            EXPECT_EQ(face.pixel(4, y), colour) << y;
            EXPECT_EQ(face.pixel(face.width() - 5, y), colour) << y;
        }
        for (int x = 3; x < face.width() - 3; ++x) {
            EXPECT_EQ(face.pixel(x, 3), colour) << x;
            EXPECT_EQ(face.pixel(x, face.height() - 4), colour) << x;
        }
    }
}

// Enter presses the button that has the focus: Ouvrir opens the dialog, Quitter quits.
TEST_F(Tassock, EnterPressesTheFocusedButton) {
    platform.cancelDialog();
    button("Command1")->setFocus();
    QTest::keyClick(button("Command1"), Qt::Key_Return);
    EXPECT_EQ(platform.dialogShowings().size(), 1u);
    button("Command2")->setFocus();
    QTest::keyClick(button("Command2"), Qt::Key_Enter);
    EXPECT_TRUE(form->isUnloaded());
}

TEST_F(Tassock, FirstConversionOfARun) {
    sandbox.installRecorder("simplgif.exe");
    const QString ballon = putFile("d:\\images\\ballon.gif");
    QStringList seenWhileDialogOpen;
    platform.whileDialogOpen = [&] {
        seenWhileDialogOpen << QString::number(shown("Text1")) + QString::number(shown("Text3"));
    };
    convert("d:\\images\\ballon.gif");

    EXPECT_EQ(text("Text3")->text(), "ballon");
    EXPECT_TRUE(shown("Text3"));
    EXPECT_TRUE(shown("Text1"));
    EXPECT_EQ(text("Text1")->text(), "   Terminé");
    EXPECT_EQ(caption(), "&Ouvrir");
    ASSERT_EQ(platform.dialogShowings().size(), 1u);
    EXPECT_EQ(platform.dialogShowings()[0].filter, "Fichiers Gif|*.gif");
    EXPECT_EQ(platform.dialogShowings()[0].fileName, "");

    const auto calls = sandbox.calls("simplgif.exe");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, QStringList({ballon, temp() + "/1ballon.gif"}));

    // Both boxes are hidden again as soon as the next press begins.
    platform.cancelDialog();
    pressOpen();
    EXPECT_EQ(seenWhileDialogOpen, QStringList({"00", "00"}));
}

TEST_F(Tassock, OutputNamesAreNumberedAndCutToSixCharacters) {
    sandbox.installRecorder("simplgif.exe");
    const struct {
        QString source;
        QString shown;  // Text3
        QString output; // in c:\windows\temp
    } conversions[] = {
        {"d:\\images\\ballon.gif", "ballon", "1ballon.gif"},   // six characters: whole
        {"d:\\images\\paysage.gif", "paysage", "2paysag.gif"}, // seven: cut
        {"d:\\images\\a.gif", "a", "3a.gif"},
        {"d:\\mes images\\le ballon.gif", "le ballon", "4le bal.gif"},
        {"d:\\images\\Hiver.GIF", "Hiver", "5Hiver.gif"},
        {"d:\\images\\x.gif", "x", "6x.gif"},
        {"d:\\images\\x.gif", "x", "7x.gif"},
        {"d:\\images\\x.gif", "x", "8x.gif"},
        {"d:\\images\\x.gif", "x", "9x.gif"},
        {"d:\\images\\x.gif", "x", "10x.gif"},
        {"d:\\images\\x.gif", "x", "11x.gif"},
        {"d:\\images\\paysage_nuit.gif", "paysage_nuit", "12paysag.gif"},
    };
    std::size_t done = 0;
    for (const auto& conversion : conversions) {
        SCOPED_TRACE(conversion.source.toStdString());
        const QString native = putFile(conversion.source);
        convert(conversion.source);
        EXPECT_EQ(text("Text3")->text(), conversion.shown);
        const auto calls = sandbox.calls("simplgif.exe");
        ASSERT_EQ(calls.size(), ++done);
        // Each path reaches the converter as one argument, blanks and all.
        EXPECT_EQ(calls.back().arguments, QStringList({native, temp() + "/" + conversion.output}));
    }
}

TEST_F(Tassock, NamesWithoutAFolderOrTooShortConvertNothing) {
    sandbox.installRecorder("simplgif.exe");
    for (const QString& chosen : {QStringLiteral("ballon.gif"), QStringLiteral("\\a.g")}) {
        SCOPED_TRACE(chosen.toStdString());
        convert(chosen);
        EXPECT_FALSE(shown("Text1"));
        EXPECT_FALSE(shown("Text3"));
    }
    EXPECT_EQ(sandbox.calls("simplgif.exe").size(), 0u);
    convert(QStringLiteral("\\ab.gif"));
    const auto calls = sandbox.calls("simplgif.exe");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, QStringList({"/ab.gif", temp() + "/1ab.gif"}));
}

TEST_F(Tassock, CancelConvertsNothingAndKeepsTheLastChoice) {
    sandbox.installRecorder("simplgif.exe");
    platform.cancelDialog();
    pressOpen();
    EXPECT_FALSE(shown("Text1"));
    EXPECT_FALSE(shown("Text3"));

    putFile("d:\\images\\a.gif");
    putFile("d:\\images\\b.gif");
    convert("d:\\images\\b.gif");
    ASSERT_TRUE(shown("Text1"));
    for (const bool folder : {false, true}) {
        check1()->setChecked(folder);
        platform.cancelDialog();
        pressOpen();
        EXPECT_FALSE(shown("Text1"));
        EXPECT_FALSE(shown("Text3"));
        EXPECT_EQ(caption(), "&Ouvrir");
    }
    EXPECT_EQ(sandbox.calls("simplgif.exe").size(), 1u);
    ASSERT_EQ(platform.dialogShowings().size(), 4u);
    EXPECT_EQ(platform.dialogShowings()[1].fileName, "");
    EXPECT_EQ(platform.dialogShowings()[2].fileName, "d:\\images\\b.gif");
    EXPECT_EQ(platform.dialogShowings()[3].fileName, "d:\\images\\b.gif");

    // The next conversion still carries number 2.
    check1()->setChecked(false);
    convert("d:\\images\\a.gif");
    EXPECT_EQ(sandbox.calls("simplgif.exe").back().arguments.value(1), temp() + "/2a.gif");
}

// The batch skips hidden names and follows the order a reader expects, numbers by value.
TEST_F(Tassock, FolderBatchOnePressPerFileAndNumberingRunsOn) {
    sandbox.installRecorder("simplgif.exe");
    const QString a = putFile("d:\\lot\\A.GIF");
    const QString b = putFile("d:\\lot\\B2.GIF");
    const QString c = putFile("d:\\lot\\b10.gif");
    putFile("d:\\lot\\notes.txt");
    putFile("d:\\lot\\.x.gif");
    putFile("d:\\images\\solo.gif");

    check1()->setChecked(true);
    platform.answerDialog("d:\\lot\\B2.GIF");
    const struct {
        QString source;
        QString output;
        QString caption;
        bool finished;
    } presses[] = {
        {a, "1A.gif", "&Suivant", false},
        {b, "2B2.gif", "&Suivant", false},
        {c, "3b10.gif", "&Ouvrir", true},
    };
    std::size_t done = 0;
    for (const auto& press : presses) {
        SCOPED_TRACE(press.output.toStdString());
        pressOpen();
        // Ticking or clearing the box during a batch changes nothing.
        check1()->setChecked(done % 2 == 1);
        const auto calls = sandbox.calls("simplgif.exe");
        ASSERT_EQ(calls.size(), ++done);
        EXPECT_EQ(calls.back().arguments, QStringList({press.source, temp() + "/" + press.output}));
        EXPECT_EQ(caption(), press.caption);
        EXPECT_TRUE(shown("Text3"));
        EXPECT_EQ(shown("Text1"), press.finished);
    }
    EXPECT_EQ(text("Text3")->text(), "b10");
    EXPECT_EQ(platform.dialogShowings().size(), 1u);

    check1()->setChecked(false);
    convert("d:\\images\\solo.gif");
    EXPECT_EQ(sandbox.calls("simplgif.exe").back().arguments.value(1), temp() + "/4solo.gif");

    // The lists hold each source as it was handed to the converter, by its own name.
    quit();
    EXPECT_EQ(report(), reportOf({"d:\\lot\\A.GIF", "d:\\lot\\B2.GIF", "d:\\lot\\b10.gif",
                                  "d:\\images\\solo.gif"}));
}

TEST_F(Tassock, BatchOverAFolderWithOneOrNoGif) {
    sandbox.installRecorder("simplgif.exe");
    putFile("d:\\un\\seul.gif");
    putFile("d:\\vide\\lisez-moi.txt");
    putFile("d:\\vide\\.cache.gif");
    check1()->setChecked(true);

    convert("d:\\un\\seul.gif");
    EXPECT_EQ(caption(), "&Ouvrir");
    EXPECT_TRUE(shown("Text1"));
    EXPECT_EQ(sandbox.calls("simplgif.exe").size(), 1u);

    // A folder without GIF files: done at once, nothing converted.
    convert("d:\\vide\\absent.gif");
    EXPECT_EQ(caption(), "&Ouvrir");
    EXPECT_TRUE(shown("Text1"));
    EXPECT_FALSE(shown("Text3"));
    EXPECT_EQ(sandbox.calls("simplgif.exe").size(), 1u);
    EXPECT_TRUE(platform.errors().isEmpty());

    // A hidden name given in full is converted.
    check1()->setChecked(false);
    convert("d:\\vide\\.cache.gif");
    EXPECT_EQ(sandbox.calls("simplgif.exe").size(), 2u);
}

TEST_F(Tassock, QuittingDuringABatchListsOnlyWhatWasStarted) {
    sandbox.installRecorder("simplgif.exe"); // writes nothing
    putFile("d:\\lot\\a.gif");
    putFile("d:\\lot\\b.gif");
    putFile("d:\\lot\\c.gif");
    check1()->setChecked(true);
    convert("d:\\lot\\c.gif");
    ASSERT_EQ(caption(), "&Suivant");
    quit();
    EXPECT_EQ(sandbox.calls("simplgif.exe").size(), 1u);
    EXPECT_EQ(report(), reportOf({"d:\\lot\\a.gif"}));
}

TEST_F(Tassock, AConverterThatCannotStartChangesNothing) {
    putFile("d:\\images\\ballon.gif");
    putFile("d:\\lot\\a.gif");
    putFile("d:\\lot\\b.gif");
    convert("d:\\images\\ballon.gif");
    ASSERT_EQ(platform.errors().size(), 1);
    EXPECT_TRUE(platform.errors()[0].contains("(erreur 2)")) << platform.errors()[0].toStdString();
    EXPECT_FALSE(shown("Text1"));

    // In a batch the same file waits for the next press.
    check1()->setChecked(true);
    convert("d:\\lot\\a.gif");
    EXPECT_EQ(platform.errors().size(), 2);
    EXPECT_EQ(caption(), "&Suivant");

    sandbox.installRecorder("simplgif.exe");
    pressOpen();
    pressOpen();
    const auto calls = sandbox.calls("simplgif.exe");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].arguments.value(1), temp() + "/1a.gif");
    EXPECT_EQ(calls[1].arguments.value(1), temp() + "/2b.gif");
    EXPECT_EQ(caption(), "&Ouvrir");

    quit();
    EXPECT_EQ(report(), reportOf({"d:\\lot\\a.gif", "d:\\lot\\b.gif"}));
    EXPECT_EQ(platform.beeps(), 1);
}

TEST_F(Tassock, ReportWithoutAnomalyLeavesNoList) {
    form.reset(); // one Tassock at a time: these runs have windows of their own
    sandbox.installScript("simplgif.exe", writesItsOutput);
    for (const int conversions : {0, 3}) {
        SCOPED_TRACE(conversions);
        // A list left by an earlier run.
        QFile old(reportPath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("ancienne liste\r\n");
        old.close();

        Form1 window(platform);
        window.start();
        putFile("d:\\images\\ballon.gif");
        for (int k = 0; k < conversions; ++k) {
            platform.answerDialog("d:\\images\\ballon.gif");
            window.findChild<QPushButton*>("Command1")->click();
        }
        frame::testing::waitForConverters();
        window.close(); // the close box unloads as Quit does
        EXPECT_FALSE(QFile::exists(reportPath()));
        EXPECT_EQ(platform.beeps(), 0);
    }
}

TEST_F(Tassock, ReportListsTheMissingOutputsInOrderWithOneBeep) {
    // Sources whose name holds "rate" fail to convert.
    sandbox.installScript("simplgif.exe",
                          "case \"$1\" in *rate*) exit 1;; esac\n" + writesItsOutput);
    const QStringList sources = {"d:\\images\\un.gif", "d:\\images\\rate deux.gif",
                                 "d:\\images\\trois.gif", "d:\\images\\rate deux.gif",
                                 "d:\\images\\cinq.gif"};
    for (const QString& source : sources) {
        putFile(source);
        convert(source);
    }
    quit();
    EXPECT_EQ(report(), reportOf({sources[1], sources[3]}));
    EXPECT_EQ(platform.beeps(), 1);
    EXPECT_TRUE(platform.errors().isEmpty());
}

TEST_F(Tassock, ReportMatchesNamesWithoutRegardToCase) {
    // The output is stored under its name in capitals.
    sandbox.installScript("simplgif.exe",
                          "printf GIF > \"$(dirname \"$2\")/$(basename \"$2\" | tr a-z A-Z)\"");
    putFile("d:\\images\\ballon.gif");
    convert("d:\\images\\ballon.gif");
    ASSERT_TRUE(QFile::exists(temp() + "/1BALLON.GIF"));
    quit();
    EXPECT_FALSE(QFile::exists(reportPath()));
    EXPECT_EQ(platform.beeps(), 0);
}

TEST_F(Tassock, AnOutputLeftByAnEarlierRunIsNoSuccess) {
    const struct {
        const char* what;
        QByteArray converter;
        bool listed;
    } cases[] = {
        {"converter writes nothing", "exit 1", true},
        {"converter rewrites the file", writesItsOutput, false},
    };
    form.reset(); // one Tassock at a time: these runs have windows of their own
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        sandbox.installScript("simplgif.exe", testCase.converter);
        // An earlier run's output, an hour old, in other letter case.
        const QString stale = temp() + "/1Ballon.gif";
        QFile file(stale);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("GIF");
        file.close();
        const timespec hourAgo = {static_cast<time_t>(std::time(nullptr) - 3600), 0};
        const timespec times[2] = {hourAgo, hourAgo};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(stale).constData(), times, 0), 0);

        Form1 window(platform);
        window.start();
        putFile("d:\\images\\ballon.gif");
        platform.answerDialog("d:\\images\\ballon.gif");
        window.findChild<QPushButton*>("Command1")->click();
        frame::testing::waitForConverters();
        const int beepsBefore = platform.beeps();
        window.close();
        EXPECT_EQ(QFile::exists(reportPath()), testCase.listed);
        EXPECT_EQ(platform.beeps() - beepsBefore, testCase.listed ? 1 : 0);
        if (testCase.listed) {
            EXPECT_EQ(report(), reportOf({"d:\\images\\ballon.gif"}));
        }
        // The earlier run's file keeps its name and time; the output took a free name.
        EXPECT_EQ(QFileInfo(stale).lastModified().toSecsSinceEpoch(), hourAgo.tv_sec);
        EXPECT_EQ(QFile::exists(temp() + "/1ballon (2).gif"), !testCase.listed);
        QFile::remove(stale);
        QFile::remove(temp() + "/1ballon (2).gif");
    }
}

// Numbers start at 1 in every run: a later run's numbered name already taken by a file it did
// not make (an earlier run's result, in any letter case) gives way to the converters' next free
// name, which the converter is given as written and the report looks for.
TEST_F(Tassock, ALaterRunNeverReplacesAnEarlierRunsResult) {
    form.reset(); // each run has a window of its own
    sandbox.installScript("simplgif.exe", "cat \"$1\" > \"$2\"");
    putFile("d:\\images\\tai-ku.gif");
    frame::testing::writeNativeFile(putFile("d:\\autres\\tai-ku.gif"), "GIF de l'autre dossier");
    auto run = [&](const QStringList& windowsPaths, const std::function<void()>& beforeClosing) {
        Form1 window(platform);
        window.start();
        for (const QString& path : windowsPaths) {
            platform.answerDialog(path);
            window.findChild<QPushButton*>("Command1")->click();
            frame::testing::waitForConverters();
        }
        beforeClosing();
        window.close();
    };

    run({"d:\\images\\tai-ku.gif"}, [] {});
    ASSERT_EQ(frame::testing::readNativeFile(temp() + "/1tai-ku.gif"), "GIF");
    // Someone's file in capitals holds the second free name.
    frame::testing::writeNativeFile(temp() + "/1TAI-KU (2).GIF", "autre");

    run({"d:\\autres\\tai-ku.gif", "d:\\autres\\tai-ku.gif"}, [] {});
    EXPECT_EQ(frame::testing::readNativeFile(temp() + "/1tai-ku.gif"), "GIF");
    EXPECT_EQ(frame::testing::readNativeFile(temp() + "/1TAI-KU (2).GIF"), "autre");
    EXPECT_EQ(frame::testing::readNativeFile(temp() + "/1tai-ku (3).gif"),
              "GIF de l'autre dossier");
    EXPECT_EQ(frame::testing::readNativeFile(temp() + "/2tai-ku.gif"), "GIF de l'autre dossier");
    EXPECT_FALSE(QFile::exists(reportPath()));
    EXPECT_EQ(platform.beeps(), 0);

    // The report looks for the name the converter was given: a file written meanwhile under the
    // numbered name itself is not this conversion's output.
    sandbox.installScript("simplgif.exe", "exit 1");
    run({"d:\\autres\\tai-ku.gif"},
        [&] { frame::testing::writeNativeFile(temp() + "/1tai-ku.gif", "récent"); });
    EXPECT_EQ(report(), reportOf({"d:\\autres\\tai-ku.gif"}));
    EXPECT_EQ(platform.beeps(), 1);
}

// When the list cannot be written at exit (a full disk; here the file size limit stands in for
// it), the box that says so lists the conversions whose result is missing.
TEST_F(Tassock, AReportThatCannotBeWrittenIsShownInItsBox) {
    sandbox.installRecorder("simplgif.exe"); // writes nothing
    putFile("d:\\images\\ballon.gif");
    putFile("d:\\images\\autre.gif");
    convert("d:\\images\\ballon.gif");
    convert("d:\\images\\autre.gif");
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    tiny.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    quit();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(QFile::exists(reportPath()));
    ASSERT_EQ(platform.errors().size(), 1);
    EXPECT_TRUE(platform.errors()[0].contains("GifGif.txt")) << platform.errors()[0].toStdString();
    EXPECT_TRUE(platform.errors()[0].endsWith("Conversions dont le résultat manque (2) :"));
    EXPECT_EQ(platform.errorDetails(),
              QStringList{"d:\\images\\ballon.gif\nd:\\images\\autre.gif"});
    EXPECT_EQ(platform.beeps(), 1);
}

TEST_F(Tassock, ASourceMissingTwiceIsListedTwice) {
    sandbox.installRecorder("simplgif.exe"); // writes nothing
    putFile("d:\\images\\ballon.gif");
    putFile("d:\\images\\autre.gif");
    convert("d:\\images\\ballon.gif");
    convert("d:\\images\\autre.gif");
    convert("d:\\images\\ballon.gif");
    quit();
    EXPECT_EQ(report(), reportOf({"d:\\images\\ballon.gif", "d:\\images\\autre.gif",
                                  "d:\\images\\ballon.gif"}));
    EXPECT_EQ(platform.beeps(), 1);
}

// Conversion 1 of 1ab.gif and conversion 11 of ab.gif both write 11ab.gif: the later one
// replaces the earlier one's output, which the report lists; when the later one fails, the file
// is the earlier one's output and the later one is listed.
TEST_F(Tassock, OutputsOfOneNameWithinARun) {
    form.reset(); // each case is a run of its own
    putFile("d:\\images\\1ab.gif");
    putFile("d:\\images\\x.gif");
    putFile("d:\\images\\ab.gif");
    const struct {
        const char* what;
        QByteArray converter;
        QString listed;
    } cases[] = {
        {"the later conversion replaces the output", writesItsOutput, "d:\\images\\1ab.gif"},
        {"the later conversion fails", "case \"$1\" in */ab.gif) exit 1;; esac\n" + writesItsOutput,
         "d:\\images\\ab.gif"},
    };
    int beeps = 0;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        sandbox.installScript("simplgif.exe", testCase.converter);
        Form1 window(platform);
        window.start();
        auto choose = [&](const QString& path) {
            platform.answerDialog(path);
            window.findChild<QPushButton*>("Command1")->click();
            frame::testing::waitForConverters();
        };
        choose("d:\\images\\1ab.gif");
        for (int k = 2; k <= 10; ++k) {
            choose("d:\\images\\x.gif");
        }
        choose("d:\\images\\ab.gif");
        ASSERT_TRUE(QFile::exists(temp() + "/11ab.gif"));
        window.close();
        EXPECT_EQ(report(), reportOf({testCase.listed}));
        EXPECT_EQ(platform.beeps(), ++beeps);
        QFile::remove(temp() + "/11ab.gif");
    }
}

// A second Tassock while one runs would number its outputs from 1 as well: it says so and ends
// without touching anything. The lock goes with the run that held it, even while a converter
// that this run started goes on.
TEST_F(Tassock, OneTassockAtATime) {
    sandbox.installScript("simplgif.exe", "sleep 1.5\n" + writesItsOutput);
    putFile("d:\\images\\ballon.gif");
    platform.answerDialog("d:\\images\\ballon.gif");
    button("Command1")->click(); // the converter runs on

    const QByteArray userList = "la liste d'un autre Tassock\r\n";
    frame::testing::writeNativeFile(reportPath(), userList);
    {
        Form1 second(platform);
        second.start();
        ASSERT_EQ(platform.errors().size(), 1);
        EXPECT_TRUE(platform.errors()[0].startsWith("Tassock est déjà ouvert."));
        EXPECT_TRUE(second.isUnloaded());
        EXPECT_FALSE(second.isVisible());
        second.close();
    }
    EXPECT_EQ(report(), userList);
    EXPECT_EQ(platform.beeps(), 0);

    // The first run ends while its converter still works; the next run starts all the same.
    form.reset();
    ASSERT_EQ(frame::runningConverters(), 1);
    Form1 next(platform);
    next.start();
    EXPECT_FALSE(next.isUnloaded());
    EXPECT_EQ(platform.errors().size(), 1);
    next.close();
}

// The lock file of an earlier run (crashed or not) holds no lock: it never blocks.
TEST_F(Tassock, ALockFileLeftBehindDoesNotBlock) {
    form->close();
    form.reset();
    ASSERT_TRUE(QFile::exists(temp() + "/Tassock.lock"));
    Form1 next(platform);
    next.start();
    EXPECT_FALSE(next.isUnloaded());
    EXPECT_TRUE(next.isVisible());
    EXPECT_TRUE(platform.errors().isEmpty());
}

// A lock file that is something else, planted or left by mistake, is named with what the lock
// is for and what to do; so is a data folder that is a file. Nothing is touched, and the run ends.
TEST_F(Tassock, ALockThatCannotBeHadSaysWhatItIsAndWhatToDo) {
    form->close();
    form.reset();
    const QString lock = temp() + "/Tassock.lock";
    const QString target = sandbox.root() + "/cible";
    const struct {
        const char* what;
        std::function<void()> arrange;
        QString told;
    } cases[] = {
        {"a link", [&] { QFile::link(target, lock); }, "c'est un lien symbolique."},
        {"a fifo", [&] { ::mkfifo(QFile::encodeName(lock).constData(), 0644); },
         "c'est un tube nommé."},
        {"a folder", [&] { QDir().mkdir(lock); }, "c'est un dossier."},
        {"a data folder that is a file",
         [&] {
             qputenv("XDG_DATA_HOME", QFile::encodeName(sandbox.writeFile("fichier", "texte")));
         },
         "XDG_DATA_HOME vaut « " + sandbox.root() + "/fichier », qui n'est pas un dossier."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(lock);
        c.arrange();
        const qsizetype before = platform.errors().size();
        Form1 window(platform);
        window.start();
        EXPECT_TRUE(window.isUnloaded());
        ASSERT_EQ(platform.errors().size(), before + 1);
        const QString shown = platform.errors().last();
        EXPECT_TRUE(shown.contains(c.told)) << shown.toStdString();
        if (shown.contains("verrou")) {
            EXPECT_TRUE(shown.startsWith("« c:\\windows\\temp\\Tassock.lock » (« " + lock +
                                         " ») est le verrou"))
                << shown.toStdString();
            EXPECT_TRUE(shown.contains("Supprimez-le ou renommez-le")) << shown.toStdString();
        }
        EXPECT_FALSE(QFile::exists(target));
        QDir().rmdir(lock);
    }
}

// A batch tells of the files whose names hold a backslash, which cannot be converted, and the
// report lists them.
TEST_F(Tassock, BatchReportsNamesHoldingABackslash) {
    sandbox.installScript("simplgif.exe", writesItsOutput);
    const QString a = putFile("d:\\lot\\a.gif");
    const QString folder = QFileInfo(a).path();
    frame::testing::writeNativeFile(folder + "/x\\y.gif", "GIF");
    frame::testing::writeNativeFile(folder + "/b\\c.gif", "GIF");
    check1()->setChecked(true);
    convert("d:\\lot\\a.gif");
    EXPECT_EQ(caption(), "&Ouvrir");
    ASSERT_EQ(platform.errors().size(), 1);
    EXPECT_TRUE(
        platform.errors()[0].contains("« " + folder + "/b\\c.gif », « " + folder + "/x\\y.gif »"))
        << platform.errors()[0].toStdString();
    EXPECT_TRUE(platform.errors()[0].contains("barre oblique inverse"));
    EXPECT_TRUE(QFile::exists(temp() + "/1a.gif"));
    quit();
    EXPECT_EQ(report(), reportOf({"d:\\lot\\b\\c.gif", "d:\\lot\\x\\y.gif"}));
    EXPECT_EQ(platform.beeps(), 1);
}

// A GIF89a of 2 x 2 pixels, interlaced, with a local colour table and a comment: the converter
// has something to simplify.
QByteArray complexGif() {
    const unsigned char bytes[] = {
        'G',  'I',  'F',  '8',  '9',  'a', 2, 0, 2,    0,    0x00, 0,    0, // no global table
        0x21, 0xFE, 3,    'a',  'b',  'c', 0,                               // comment
        0x2C, 0,    0,    0,    0,    2,   0, 2, 0,    0xC1,             // local table, interlaced
        0xFF, 0,    0,    0,    0xFF, 0,   0, 0, 0xFF, 0xFF, 0xFF, 0xFF, // four colours
        2,    3,    0x44, 0x34, 0x05, 0,                                 // pixels 0 1 2 3
        0x3B};
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST_F(Tassock, SimplifiesWithTheRealConverter) {
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(SIMPLGIF), sandbox.programFolderNative() + "/simplgif.exe"));
    QFile::setPermissions(sandbox.programFolderNative() + "/simplgif.exe",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString good = frame::paths::toNative("d:\\lot\\Ballon.gif");
    QDir().mkpath(QFileInfo(good).path());
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(complexGif());
    file.close();
    putFile("d:\\lot\\casse.gif"); // not a picture

    check1()->setChecked(true);
    convert("d:\\lot\\Ballon.gif");
    pressOpen();
    EXPECT_EQ(caption(), "&Ouvrir");

    QFile output(temp() + "/1Ballon.gif");
    ASSERT_TRUE(output.open(QIODevice::ReadOnly));
    EXPECT_TRUE(output.readAll().startsWith("GIF8"));
    EXPECT_FALSE(QFile::exists(temp() + "/2casse.gif"));
    quit();
    EXPECT_EQ(report(), reportOf({"d:\\lot\\casse.gif"}));
    EXPECT_EQ(platform.beeps(), 1);
}

// A file given on the command line or dropped on the window is simplified as if chosen after
// Open, with the real converter: one conversion, even with Check1 ticked.
TEST_F(Tassock, AGivenFileIsOneConversionWhateverCheck1Says) {
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(SIMPLGIF), sandbox.programFolderNative() + "/simplgif.exe"));
    QFile::setPermissions(sandbox.programFolderNative() + "/simplgif.exe",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString good = putFile("d:\\lot\\Ballon.gif");
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(complexGif());
    file.close();
    putFile("d:\\lot\\autre.gif");
    check1()->setChecked(true);

    form->openGivenFile(good);
    frame::testing::waitForConverters();
    EXPECT_TRUE(platform.dialogShowings().empty());
    EXPECT_EQ(caption(), "&Ouvrir");
    EXPECT_EQ(text("Text3")->text(), "Ballon");
    EXPECT_TRUE(shown("Text1"));
    QFile output(temp() + "/1Ballon.gif");
    ASSERT_TRUE(output.open(QIODevice::ReadOnly));
    EXPECT_TRUE(output.readAll().startsWith("GIF8"));
    EXPECT_FALSE(QFile::exists(temp() + "/2autre.gif"));
    quit();
    EXPECT_EQ(report(), "(no report)");
}

} // namespace
