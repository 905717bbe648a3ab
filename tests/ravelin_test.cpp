// Ravelin with the real Gif2bmp.exe: hostile file names, and a run over a user's folder.

#include "frame/files/paths.h"
#include "ravelin/form1.h"
#include "suite.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>

namespace {

const QByteArray listTitle = "Liste des fichiers ayant caus\xc3\xa9 des erreurs de conversion\r\n";

QString outputFolder() {
    return suite::windowsTemp() + QStringLiteral("/GifBmp");
}

using RavelinHostileNames = suite::HostileNames;

// Ravelin converts a working copy, so the name reaches Gif2bmp.exe only in the output's path.
TEST_F(RavelinHostileNames, PreviewsEachPictureAndListsEachFailureAsChosen) {
    writeFiles(QStringLiteral(".gif"));
    Form1 form(platform);
    form.start();

    for (const suite::HostileName& name : suite::hostileNames()) {
        SCOPED_TRACE(name.what);
        suite::choose(platform, form, pictureOf(name, QStringLiteral(".gif")));
        EXPECT_FALSE(suite::child<frame::Image>(form, "Image1")->picture().isNull())
            << "no preview";
        EXPECT_FALSE(suite::child(form, "Frame1")->isHidden()) << "no size shown";
        EXPECT_TRUE(suite::child(form, "Text1")->isHidden()) << "error notice shown";
        EXPECT_EQ(suite::child<frame::TextBox>(form, "Text4")->text(), name.stem);
        const QImage bmp(outputFolder() + QLatin1Char('/') + name.stem + QStringLiteral(".bmp"),
                         "BMP");
        EXPECT_EQ(bmp.size(), QSize(suite::pictureWidth, suite::pictureHeight));
    }

    QByteArray list = listTitle;
    for (const suite::HostileName& name : suite::hostileNames()) {
        SCOPED_TRACE(name.what);
        const QString chosen = garbageOf(name, QStringLiteral(".gif"));
        suite::choose(platform, form, chosen);
        EXPECT_FALSE(suite::child(form, "Text1")->isHidden()) << "no error notice";
        list += frame::paths::toWindows(chosen).toUtf8() + "\r\n";
    }
    form.quit();
    EXPECT_EQ(suite::contentOf(outputFolder() + QStringLiteral("/GifBmp.txt")), list);
}

using RavelinNothingLost = suite::NothingLost;

// A batch over the folder, then a second run, which finds the output folder there and must
// leave it and everything else as it is. The damaged GIF's output, left empty, is gone.
TEST_F(RavelinNothingLost, BatchOverAUsersFolderAndASecondRun) {
    takeSnapshot();
    {
        Form1 form(platform);
        form.start();
        suite::runFolderBatch(platform, form, folder + QStringLiteral("/photo.gif"));
        form.quit();
    }
    expectNothingLost();
    EXPECT_EQ(QDir(outputFolder()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase),
              (QStringList{"a.bmp", "B.bmp", "GifBmp.txt", "lecture-seule.bmp", "photo.bmp"}));
    EXPECT_EQ(suite::contentOf(outputFolder() + QStringLiteral("/GifBmp.txt")),
              listTitle + frame::paths::toWindows(folder + QStringLiteral("/abime.gif")).toUtf8() +
                  "\r\n");

    takeSnapshot();
    Form1 again(platform);
    again.start();
    suite::child<QPushButton>(again, "Command1")->click();
    EXPECT_TRUE(again.isUnloaded());
    expectNothingLost();
}

// Case twins, names that are not UTF-8 and links planted under output names: each GIF gives a
// BMP of its own, and the user's letter behind the links stays as it was.
TEST_F(RavelinNothingLost, LinksOddNamesAndCaseTwins) {
    suite::writeTrickyFiles(folder);
    const QString planted = outputFolder() + QStringLiteral("/chat.bmp");
    takeSnapshot();
    {
        Form1 form(platform);
        form.start();
        // Planted once the run has made its folder.
        ASSERT_TRUE(QFile::link(sandbox.root() + QStringLiteral("/lettre.txt"), planted));
        suite::runFolderBatch(platform, form, folder + QStringLiteral("/photo.gif"));
        form.quit();
    }
    expectNothingLost();
    EXPECT_FALSE(QFileInfo(planted).isSymLink());
    const std::pair<QByteArray, QSize> outputs[] = {
        {"b.bmp", {12, 34}},           {"B.bmp", {40, 30}},    {"chat.bmp", {21, 13}},
        {"CHAT.bmp", {22, 14}},        {"\xff.bmp", {20, 40}}, {"\xe9t\xe9.bmp", {30, 10}},
        {"\xef\xbf\xbd.bmp", {99, 98}}};
    for (const auto& [name, size] : outputs) {
        EXPECT_EQ(suite::pictureSize(suite::nativeEntry(outputFolder(), name)), size)
            << name.toHex().constData();
    }
}

} // namespace
