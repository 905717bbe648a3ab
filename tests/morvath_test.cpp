// Morvath with the real Gif2wpg.exe: hostile file names, and conversions in a user's folder.

#include "frame/files/paths.h"
#include "morvath/form1.h"
#include "suite.h"

#include <QFile>

namespace {

bool isWpg(const QString& native) {
    return suite::contentOf(native).startsWith("\xff"
                                               "WPC");
}

using MorvathHostileNames = suite::HostileNames;

TEST_F(MorvathHostileNames, ConvertsEachPictureBesideIt) {
    writeFiles(QStringLiteral(".gif"));
    Form1 form(platform);
    form.start();
    const QString done = QStringLiteral("Résultat en ") + frame::paths::toWindows(pictures);

    for (const suite::HostileName& name : suite::hostileNames()) {
        SCOPED_TRACE(name.what);
        suite::choose(platform, form, pictureOf(name, QStringLiteral(".gif")));
        EXPECT_EQ(suite::child<frame::TextBox>(form, "Text1")->text(), done);
        frame::testing::waitForConverters();
        EXPECT_TRUE(isWpg(pictures + QLatin1Char('/') + name.stem + QStringLiteral(".wpg")));

        suite::choose(platform, form, garbageOf(name, QStringLiteral(".gif")));
        frame::testing::waitForConverters();
        EXPECT_FALSE(
            QFile::exists(garbage + QLatin1Char('/') + name.stem + QStringLiteral(".wpg")));
    }
    form.quit();
    EXPECT_FALSE(QFile::exists(pictures + QStringLiteral("/aXb.wpg")))
        << "the star was read as a pattern";
}

using MorvathNothingLost = suite::NothingLost;

TEST_F(MorvathNothingLost, ConversionsInAUsersFolder) {
    takeSnapshot();
    {
        Form1 form(platform);
        form.start();
        for (const char* chosen :
             {"/photo.gif", "/lecture-seule.gif", "/abime.gif", "/sous-dossier/c.gif", "/B.GIF"}) {
            suite::choose(platform, form, folder + QLatin1String(chosen));
            frame::testing::waitForConverters();
        }
        form.quit();
    }
    expectNothingLost();
    for (const char* output :
         {"/photo (2).wpg", "/lecture-seule.wpg", "/sous-dossier/c.wpg", "/B.wpg"}) {
        EXPECT_TRUE(isWpg(folder + QLatin1String(output))) << output;
    }
}

// Chosen files with names that are not UTF-8, beside a decoy, and a case twin whose output name
// is a planted link: each WPG comes from its own GIF, and the letter behind the link stays.
TEST_F(MorvathNothingLost, LinksOddNamesAndCaseTwins) {
    suite::writeTrickyFiles(folder);
    takeSnapshot();
    {
        Form1 form(platform);
        form.start();
        for (const QByteArray& chosen :
             {QByteArray("\xff.gif"), QByteArray("\xe9t\xe9.gif"), QByteArray("b.gif")}) {
            suite::choose(platform, form, suite::nativeEntry(folder, chosen));
            frame::testing::waitForConverters();
        }
        form.quit();
    }
    expectNothingLost();
    for (const char* output : {"\xff.wpg", "\xe9t\xe9.wpg", "b (2).wpg"}) {
        EXPECT_TRUE(isWpg(suite::nativeEntry(folder, output))) << output;
    }
    EXPECT_EQ(suite::contentOf(suite::nativeEntry(folder, "\xef\xbf\xbd.wpg")), "<missing>");
}

// A file given on the command line, its name not UTF-8, is converted by its own bytes beside
// it, and nothing else changes.
TEST_F(MorvathNothingLost, AGivenFileIsConvertedByItsOwnBytes) {
    suite::writeTrickyFiles(folder);
    takeSnapshot();
    {
        Form1 form(platform);
        form.start();
        form.openGivenFile(suite::nativeEntry(folder, "\xe9t\xe9.gif"));
        frame::testing::waitForConverters();
        form.quit();
    }
    expectNothingLost();
    EXPECT_TRUE(isWpg(suite::nativeEntry(folder, "\xe9t\xe9.wpg")));
    EXPECT_TRUE(platform.dialogShowings().empty());
}

} // namespace
