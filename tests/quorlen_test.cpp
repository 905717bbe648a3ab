// Quorlen with the real Gif2Jpg.exe and Jpg2Gif.exe: hostile file names, and both directions
// over a user's folder.

#include "quorlen/form1.h"
#include "suite.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRadioButton>

namespace {

const QStringList converters = suite::converterNames();

QStringList programFolderFiles(const frame::testing::Sandbox& sandbox) {
    return QDir(sandbox.programFolderNative())
        .entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
}

struct Direction {
    const char* option;
    QString from;
    QString to;
    const char* format;
};
// Quorlen hands its converter the bare name in the chosen folder, and copies the chosen file
// into its own folder under that name. In one-file mode a name with a star is that file, never
// a pattern.
class QuorlenHostileNames : public suite::HostileNames {
protected:
    void convertEach(const Direction& direction) {
        writeFiles(direction.from);
        Form1 form(platform);
        form.start();
        suite::child<QRadioButton>(form, direction.option)->click();

        for (const suite::HostileName& name : suite::hostileNames()) {
            SCOPED_TRACE(name.what);
            suite::choose(platform, form, pictureOf(name, direction.from));
            EXPECT_TRUE(QFile::exists(sandbox.programFolderNative() + QLatin1Char('/') + name.stem +
                                      direction.from))
                << "no copy in the program folder";
            frame::testing::waitForConverters();
            EXPECT_EQ(QImage(pictureOf(name, direction.to), direction.format).size(),
                      QSize(suite::pictureWidth, suite::pictureHeight));

            suite::choose(platform, form, garbageOf(name, direction.from));
            frame::testing::waitForConverters();
            EXPECT_FALSE(QFile::exists(garbageOf(name, direction.to)));
        }
        form.quit();
        EXPECT_FALSE(QFile::exists(pictures + QStringLiteral("/aXb") + direction.to))
            << "the star was read as a pattern";
        EXPECT_EQ(programFolderFiles(sandbox), converters);
    }
};

TEST_F(QuorlenHostileNames, ConvertsEachGifBesideIt) {
    convertEach({"Option1", ".gif", ".jpg", "JPEG"});
}

TEST_F(QuorlenHostileNames, ConvertsEachJpegBesideIt) {
    convertEach({"Option2", ".jpg", ".gif", "GIF"});
}

using QuorlenNothingLost = suite::NothingLost;

// Every GIF of the folder to JPEG, then every JPEG to GIF: outputs whose names are taken get
// the first free numbered name, and the program's copies are gone at the end.
TEST_F(QuorlenNothingLost, BothDirectionsOverAUsersFolder) {
    // A file of the chosen name lies in the program folder already: not Quorlen's copy.
    sandbox.writeFile(QStringLiteral("program/a.gif"), "pas la copie de Quorlen");
    takeSnapshot();
    {
        Form1 form(platform);
        form.start();
        suite::child<QRadioButton>(form, "Option3")->click();
        suite::choose(platform, form, folder + QStringLiteral("/a.gif"));
        frame::testing::waitForConverters();
        suite::child<QRadioButton>(form, "Option2")->click();
        suite::choose(platform, form, folder + QStringLiteral("/photo.jpg"));
        frame::testing::waitForConverters();
        form.quit();
    }
    expectNothingLost();
    for (const char* output : {"a.jpg", "B.jpg", "photo (2).jpg", "lecture-seule (2).jpg",
                               "a (2).gif", "photo (2).gif", "lecture-seule (2).gif"}) {
        EXPECT_FALSE(QImage(folder + QLatin1Char('/') + QString::fromUtf8(output)).isNull())
            << output;
    }
    EXPECT_EQ(programFolderFiles(sandbox), QStringList{"a.gif"} + converters);
}

// Every GIF of a folder full of case twins, names that are not UTF-8 and a link planted as
// b.jpg: each gets a JPEG of its own, and the user's letter behind the link stays as it was.
TEST_F(QuorlenNothingLost, LinksOddNamesAndCaseTwins) {
    suite::writeTrickyFiles(folder);
    takeSnapshot();
    {
        Form1 form(platform);
        form.start();
        suite::child<QRadioButton>(form, "Option3")->click();
        suite::choose(platform, form, suite::nativeEntry(folder, "\xff.gif"));
        frame::testing::waitForConverters();
        form.quit();
    }
    expectNothingLost();
    const std::pair<QByteArray, QSize> outputs[] = {
        {"b (2).jpg", {12, 34}}, {"chat.jpg", {21, 13}},      {"CHAT.jpg", {22, 14}},
        {"\xff.jpg", {20, 40}},  {"\xe9t\xe9.jpg", {30, 10}}, {"\xef\xbf\xbd.jpg", {99, 98}}};
    for (const auto& [name, size] : outputs) {
        EXPECT_EQ(suite::pictureSize(suite::nativeEntry(folder, name)), size)
            << name.toHex().constData();
    }
    EXPECT_EQ(programFolderFiles(sandbox), converters);
}

} // namespace
