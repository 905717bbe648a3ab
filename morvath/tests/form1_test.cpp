#include "frame/files/native_name.h"
#include "frame/files/paths.h"
#include "frame/testing/text_fit.h"
#include "morvath/tests/morvath_test.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

TEST_F(Morvath, WindowAtStart) {
    EXPECT_EQ(form->windowTitle(), "Conversion Gif en Wpg noir et blanc");
    EXPECT_EQ(form->size(), QSize(353, 92)); // 5295 x 1380 twips at 15 twips per pixel
    EXPECT_TRUE(form->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form->windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(0x004040));
    const QList<QSize> iconSizes = form->windowIcon().availableSizes();
    EXPECT_TRUE(iconSizes.contains(QSize(32, 32)));
    EXPECT_TRUE(iconSizes.contains(QSize(16, 16)));

    // Centred by its outer size: (15360 - (353 + 8) * 15) / 2 and (11520 - (92 + 30) * 15) / 2.
    EXPECT_EQ(form->pos(), QPoint(332, 323));

    struct Expected {
        const char* name;
        frame::Place place;
        QString text;
    };
    const Expected controls[] = {
        {"Command1", {120, 120, 2415, 495}, "Ouvrir"},
        {"Command2", {2760, 120, 2415, 495}, "Quitter"},
        {"Text1", {120, 720, 5055, 495}, ""},
    };
    for (const Expected& expected : controls) {
        SCOPED_TRACE(expected.name);
        auto* widget = form->findChild<QWidget*>(expected.name);
        ASSERT_NE(widget, nullptr);
        const frame::Place place = form->placeOf(widget);
        EXPECT_EQ(place.left, expected.place.left);
        EXPECT_EQ(place.top, expected.place.top);
        EXPECT_EQ(place.width, expected.place.width);
        EXPECT_EQ(place.height, expected.place.height);
        EXPECT_TRUE(widget->isVisible());
        EXPECT_EQ(widget->font().family(), "MS Serif");
        EXPECT_EQ(widget->font().pointSizeF(), 13.5);
        EXPECT_TRUE(widget->font().bold());
    }
    EXPECT_EQ(button("Command1")->text(), "Ouvrir");
    EXPECT_EQ(text1()->text(), "");
    EXPECT_EQ(text1()->palette().color(QPalette::Base), QColor(0xC0FFC0));
    EXPECT_EQ(text1()->palette().color(QPalette::Text), QColor(0x000080));
    EXPECT_EQ(form->focusWidget(), button("Command1"));
    EXPECT_EQ(button("Command1")->nextInFocusChain(), button("Command2"));
}

// Every text fits its box with the fonts the frame names, the messages of Text1 included.
TEST_F(Morvath, TextsFitTheirBoxes) {
    expectTextsFit();
}

TEST_F(Morvath, CancelSaysConversionImpossibleAlsoAfterAnEarlierChoice) {
    sandbox.installRecorder("Gif2wpg.exe");
    platform.cancelDialog();
    pressOpen();
    EXPECT_EQ(text1()->text(), "Conversion impossible");

    platform.answerDialog(frame::paths::toWindows(sandbox.writeFile("images/a.gif", "GIF")));
    pressOpen();
    platform.cancelDialog();
    pressOpen();
    EXPECT_EQ(text1()->text(), "Conversion impossible");

    ASSERT_EQ(platform.dialogShowings().size(), 3u);
    for (const auto& showing : platform.dialogShowings()) {
        EXPECT_EQ(showing.fileName, "");
        EXPECT_EQ(showing.filter, "Gif |*.gif");
    }
    EXPECT_EQ(sandbox.calls("Gif2wpg.exe").size(), 1u);
}

TEST_F(Morvath, FileAtTheRootOfADrive) {
    sandbox.installRecorder("Gif2wpg.exe");
    platform.answerDialog("C:\\a.gif");
    pressOpen();
    EXPECT_EQ(text1()->text(), "Résultat en C:");
    const auto calls = sandbox.calls("Gif2wpg.exe");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, QStringList{frame::paths::driveFolder('c') + "/a.gif"});
}

TEST_F(Morvath, MissingConverterGivesTheErrorNumber) {
    for (int press = 0; press < 2; ++press) {
        platform.answerDialog(frame::paths::toWindows(sandbox.writeFile("images/a.gif", "GIF")));
        pressOpen();
        EXPECT_EQ(text1()->text(), "Erreur N°: 2");
    }
}

TEST_F(Morvath, ConverterReceivesTheChosenPathAsItsOneArgument) {
    sandbox.installRecorder("Gif2wpg.exe");
    const QString folder = sandbox.makeFolder("mes images");
    const QString native =
        sandbox.writeFile("mes images/a b;$(touch pwned) `touch pwned2`'\".gif", "GIF");
    const QString chosen = frame::paths::toWindows(native);
    platform.answerDialog(chosen);
    pressOpen();

    EXPECT_EQ(text1()->text(), "Résultat en " + frame::paths::toWindows(folder));
    const auto calls = sandbox.calls("Gif2wpg.exe");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, QStringList{native});
    EXPECT_EQ(calls[0].folder, folder);
    EXPECT_FALSE(QFile::exists(folder + "/pwned"));
    EXPECT_FALSE(QFile::exists(folder + "/pwned2"));
    EXPECT_FALSE(QFile::exists(sandbox.programFolderNative() + "/pwned"));
}

TEST_F(Morvath, TextIsEmptyWhileTheDialogIsOpen) {
    platform.cancelDialog();
    pressOpen();
    ASSERT_EQ(text1()->text(), "Conversion impossible");
    QString seen = "not called";
    platform.whileDialogOpen = [&] { seen = text1()->text(); };
    platform.cancelDialog();
    pressOpen();
    EXPECT_EQ(seen, "");
}

// The window shows where the result goes at once and goes on working; when the converter then
// fails, Text1 says so with the converter's message instead. A converter writing megabytes is
// not held up by them.
TEST_F(Morvath, AConverterThatFailsAfterStartingIsShownAsAFailure) {
    const QString chosen = frame::paths::toWindows(sandbox.writeFile("images/a.gif", "GIF"));
    const QString resultat = "Résultat en " + frame::paths::toWindows(sandbox.root() + "/images");
    struct Case {
        const char* what;
        QByteArray script;
        QString shown;  // once the converter has ended
        QString ending; // of what it shows then: the file the failure is about
    };
    const Case cases[] = {
        {"succeeds", "sleep 0.3", resultat},
        {"fails",
         "sleep 0.3\necho \"Gif2wpg.exe : $1 : ce fichier n'est pas une image GIF\" >&2\nexit 1",
         "Échec : ce fichier n'est pas une image GIF"},
        // The line names the output beside the chosen file: its reason comes first all the same.
        {"cannot write its output",
         "echo \"Gif2wpg.exe : ${1%.gif} (2).wpg : écriture impossible : accès refusé\" >&2\nexit "
         "1",
         "Échec : écriture impossible : accès refusé"},
        {"says little of its output", "echo \"Gif2wpg.exe : ${1%.gif}.wpg : vide\" >&2\nexit 1",
         "Échec : vide — ", "\\a.wpg"},
        {"writes megabytes, then fails",
         "yes 'bla bla bla' | head -n 500000\necho 'Gif2wpg.exe : disque plein' >&2\nexit 1",
         "Échec : bla bla bla"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sandbox.installScript("Gif2wpg.exe", c.script);
        platform.answerDialog(chosen);
        pressOpen();
        EXPECT_EQ(text1()->text(), resultat); // at once, while the converter runs
        frame::testing::waitForConverters();
        if (c.shown == resultat) {
            // Long enough for a watch to have reported.
            frame::testing::processEventsUntil([] { return false; }, 500);
        }
        EXPECT_TRUE(frame::testing::processEventsUntil([&] {
            return text1()->text().startsWith(c.shown);
        })) << text1()->text().left(200).toStdString();
        EXPECT_TRUE(text1()->text().endsWith(c.ending)) << text1()->text().toStdString();
    }
}

// The reason of a failure is read in the box without scrolling: it comes first, then the path
// in the room left, its folder shortened in its middle and its name whole, or not at all; the
// whole line is the box's tooltip.
TEST_F(Morvath, AFailureShowsItsReasonFirstAndTheWholeLineAsTooltip) {
    const QString longFolder =
        "images/vacances en Bretagne avec toute la famille/appareil de Jeanne/à trier";
    struct Case {
        const char* what;
        QString reason;
        std::optional<bool> pathShown; // shortened in its middle; either, as room allows
    };
    const Case cases[] = {
        {"short reason", "vide", true}, // the folder shortened, the name whole
        {"usual reason", "ce n'est pas une image GIF", std::nullopt},
        {"long reason", "fichier GIF endommagé : données LZW bien plus longues que l'image", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sandbox.installScript("Gif2wpg.exe",
                              "echo \"Gif2wpg.exe : $1 : " + c.reason.toUtf8() + "\" >&2\nexit 1");
        const QString native = sandbox.writeFile(longFolder + "/x.gif", "texte");
        platform.answerDialog(frame::paths::toWindows(native));
        pressOpen();
        frame::testing::waitForConverters();
        ASSERT_TRUE(frame::testing::processEventsUntil(
            [&] { return text1()->text().startsWith("Échec"); }));

        const QString shown = text1()->text();
        const QString told = "Échec : " + c.reason;
        EXPECT_TRUE(shown.startsWith(told)) << shown.toStdString();
        // The path, when there is room for its name, ends with the whole name.
        EXPECT_TRUE(shown == told ||
                    (shown.startsWith(told + " — \\") && shown.endsWith("\\x.gif")))
            << shown.toStdString();
        if (c.pathShown) {
            EXPECT_EQ(shown.contains(QChar(0x2026)), *c.pathShown) << shown.toStdString();
        }
        if (c.reason.size() < 30) {
            EXPECT_TRUE(frame::testing::textsThatDoNotFit(form.get()).isEmpty())
                << shown.toStdString();
        }
        EXPECT_EQ(text1()->toolTip(),
                  "Échec de la conversion : Gif2wpg.exe : " + native + " : " + c.reason);
    }
    // A new press clears the line and its tooltip.
    platform.cancelDialog();
    pressOpen();
    EXPECT_EQ(text1()->toolTip(), "");
}

// Text1 speaks of the last press only: an earlier converter that fails later stays silent.
TEST_F(Morvath, OnlyTheLastPressReportsInText1) {
    sandbox.installScript("Gif2wpg.exe",
                          "case \"$1\" in *lent*) sleep 0.5; echo lent >&2; exit 1;; esac");
    platform.answerDialog(frame::paths::toWindows(sandbox.writeFile("images/lent.gif", "GIF")));
    pressOpen();
    platform.answerDialog(frame::paths::toWindows(sandbox.writeFile("vite/b.gif", "GIF")));
    pressOpen();
    frame::testing::waitForConverters();
    frame::testing::processEventsUntil([] { return false; }, 500);
    EXPECT_EQ(text1()->text(), "Résultat en " + frame::paths::toWindows(sandbox.root() + "/vite"));
}

// A file given on the command line or dropped on the window is converted as if chosen after
// Open; a name that is not UTF-8 reaches the converter with its own bytes.
TEST_F(Morvath, AGivenFileIsConvertedAsIfChosenAfterOpen) {
    sandbox.installRecorder("Gif2wpg.exe");
    const QString folder = sandbox.makeFolder("images");
    const QByteArray bytes = folder.toUtf8() + "/\xe9t\xe9.gif";
    const QString native = frame::paths::decodeName(bytes);
    frame::testing::writeNativeFile(native, "GIF");
    form->openGivenFile(native);
    EXPECT_EQ(text1()->text(), "Résultat en " + frame::paths::toWindows(folder));
    EXPECT_TRUE(platform.dialogShowings().empty());
    ASSERT_EQ(sandbox.calls("Gif2wpg.exe").size(), 1u);
    EXPECT_TRUE(frame::testing::readNativeFile(sandbox.programFolderNative() + "/Gif2wpg.exe.calls")
                    .contains('\0' + bytes + '\0'));
    ::unlink(bytes.constData());
}

} // namespace
