#include "morvath/tests/morvath_test.h"

#include <QDir>
#include <QFile>

// Morvath on Windows, under Wine: its window, and its converter started with CreateProcessW on
// the chosen file, which it names beside its result's folder. Paths are native here.
namespace {

QString nativePath(const frame::testing::Sandbox& sandbox, const QString& relative) {
    return QDir::toNativeSeparators(sandbox.root() + "/" + relative);
}

// The window as on Linux, its texts fitting their boxes in the system's fonts. Wine has no MS
// Serif: under Wine the fit is that of the face standing in for it.
TEST_F(Morvath, WindowAtStartInTheSystemsFonts) {
    EXPECT_EQ(form->windowTitle(), "Conversion Gif en Wpg noir et blanc");
    EXPECT_EQ(form->size(), QSize(353, 92));
    EXPECT_EQ(text1()->font().family(), "MS Serif");
    expectTextsFit();
}

// Each name reaches the converter whole, as its one argument, from the file's own folder.
TEST_F(Morvath, ConverterReceivesTheChosenPathAsItsOneArgument) {
    sandbox.installRecorder("Gif2wpg.exe");
    const QString folder = nativePath(sandbox, "mes images");
    for (const QString name :
         {"a b.gif", "l'apostrophe.gif", "100% ^&x.gif", "Ωmega ✓.gif", "-d.gif"}) {
        SCOPED_TRACE(name.toStdString());
        const QString chosen = nativePath(sandbox, "mes images/" + name);
        sandbox.writeFile("mes images/" + name, "GIF");
        platform.answerDialog(chosen);
        pressOpen();
        EXPECT_EQ(text1()->text(), "Résultat en " + folder);
        // Morvath does not wait for its converter: the next one could record first.
        frame::testing::waitForConverters();
    }
    const auto calls = sandbox.calls("Gif2wpg.exe");
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[2].arguments, QStringList{folder + "\\100% ^&x.gif"});
    EXPECT_EQ(calls[3].arguments, QStringList{folder + "\\Ωmega ✓.gif"});
    for (const auto& call : calls) {
        EXPECT_EQ(call.folder, folder);
        EXPECT_EQ(call.arguments.size(), 1);
    }
}

TEST_F(Morvath, MissingConverterGivesTheErrorNumber) {
    platform.answerDialog(nativePath(sandbox, "a.gif"));
    sandbox.writeFile("a.gif", "GIF");
    pressOpen();
    EXPECT_EQ(text1()->text(), "Erreur N°: 2");
}

// The real converter: a picture converts beside the chosen file, and a file that is no GIF is
// reported with the converter's reason.
TEST_F(Morvath, TheConverterConvertsOrSaysWhyNot) {
    ASSERT_TRUE(QFile::copy(frame::testing::buildFile(GIF2WPG),
                            sandbox.programFolderNative() + "/Gif2wpg.exe"));
    sandbox.writeFile("images/bandes.gif", frame::testing::smallGif());
    platform.answerDialog(nativePath(sandbox, "images/bandes.gif"));
    pressOpen();
    EXPECT_EQ(text1()->text(), "Résultat en " + nativePath(sandbox, "images"));
    frame::testing::waitForConverters();
    EXPECT_TRUE(frame::testing::processEventsUntil(
        [&] { return QFile::exists(nativePath(sandbox, "images/bandes.wpg")); }));

    sandbox.writeFile("images/texte.gif", "texte");
    platform.answerDialog(nativePath(sandbox, "images/texte.gif"));
    pressOpen();
    frame::testing::waitForConverters();
    EXPECT_TRUE(frame::testing::processEventsUntil([&] {
        return text1()->text().startsWith("Échec : ");
    })) << text1()->text().toStdString();
    EXPECT_FALSE(QFile::exists(nativePath(sandbox, "images/texte.wpg")));
}

} // namespace
