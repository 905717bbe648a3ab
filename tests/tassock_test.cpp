// Tassock with the real simplgif.exe: hostile file names, and a batch over a user's folder.

#include "frame/files/folder_listing.h"
#include "frame/files/paths.h"
#include "suite.h"
#include "tassock/form1.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace {

const QByteArray reportTitle = "Liste des fichiers non convertis (Anomalies)\r\n";

QString report() {
    return suite::windowsTemp() + QStringLiteral("/GifGif.txt");
}

using TassockHostileNames = suite::HostileNames;

TEST_F(TassockHostileNames, SimplifiesEachPictureAndReportsEachFailureAsChosen) {
    writeFiles(QStringLiteral(".gif"));
    Form1 form(platform);
    form.start();

    int number = 1;
    QStringList outputs;
    for (const suite::HostileName& name : suite::hostileNames()) {
        SCOPED_TRACE(name.what);
        suite::choose(platform, form, pictureOf(name, QStringLiteral(".gif")));
        EXPECT_EQ(suite::child<frame::TextBox>(form, "Text3")->text(), name.stem);
        outputs << QString::number(number++) + name.firstSix + QStringLiteral(".gif");
    }
    QByteArray anomalies = reportTitle;
    for (const suite::HostileName& name : suite::hostileNames()) {
        const QString chosen = garbageOf(name, QStringLiteral(".gif"));
        suite::choose(platform, form, chosen);
        anomalies += frame::paths::toWindows(chosen).toUtf8() + "\r\n";
    }
    frame::testing::waitForConverters();
    form.quit();

    for (qsizetype k = 0; k < outputs.size(); ++k) {
        SCOPED_TRACE(suite::hostileNames()[static_cast<std::size_t>(k)].what);
        const QImage gif(suite::windowsTemp() + QLatin1Char('/') + outputs[k], "GIF");
        EXPECT_EQ(gif.size(), QSize(suite::pictureWidth, suite::pictureHeight))
            << outputs[k].toStdString();
    }
    EXPECT_EQ(suite::contentOf(report()), anomalies);
    EXPECT_EQ(platform.beeps(), 1);
}

class TassockNothingLost : public suite::NothingLost {
protected:
    // One run: a batch over the user's folder, then the report at exit.
    void runBatch() {
        Form1 form(platform);
        form.start();
        suite::runFolderBatch(platform, form, folder + QStringLiteral("/photo.gif"));
        frame::testing::waitForConverters();
        form.quit();
    }
};

// Tassock rewrites its anomaly list; an earlier run's numbered output keeps its name, the new
// one taking the next free name, and every other file stays as it was, in the user's folder and
// in c:\windows\temp.
TEST_F(TassockNothingLost, BatchOverAUsersFolder) {
    const QString earlierOutput = suite::windowsTemp() + QStringLiteral("/1a.gif");
    for (const QString& path : {earlierOutput, report()}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("d'un lancement plus ancien");
    }
    takeSnapshot();
    runBatch();
    const QDir root(sandbox.root());
    expectNothingLost({root.relativeFilePath(report())});
    for (const char* output : {"/1a (2).gif", "/3B.gif", "/4lectur.gif", "/5photo.gif"}) {
        EXPECT_EQ(QImage(suite::windowsTemp() + QLatin1String(output), "GIF").size(),
                  QSize(suite::pictureWidth, suite::pictureHeight))
            << output;
    }
    EXPECT_EQ(suite::contentOf(report()),
              reportTitle +
                  frame::paths::toWindows(folder + QStringLiteral("/abime.gif")).toUtf8() + "\r\n");
}

// Case twins, names that are not UTF-8 and links planted as GifGif.txt and as the first
// numbered output: every GIF is simplified from its own name, and the user's letter behind the
// links stays as it was (the list's link is replaced; the output's keeps its name, the output
// taking the next free one).
TEST_F(TassockNothingLost, LinksOddNamesAndCaseTwins) {
    suite::writeTrickyFiles(folder);
    takeSnapshot();
    runBatch();
    const QDir root(sandbox.root());
    expectNothingLost({root.relativeFilePath(suite::windowsTemp() + QStringLiteral("/1a.gif")),
                       root.relativeFilePath(report())});
    // Every size appears once among the numbered outputs: no file was converted twice.
    QList<QSize> sizes;
    frame::files::FolderListing outputs; // by the names' own bytes
    for (QString name = outputs.first(QStringLiteral("c:\\windows\\temp\\*.gif")); !name.isEmpty();
         name = outputs.next()) {
        sizes << suite::pictureSize(suite::windowsTemp() + QLatin1Char('/') + name);
    }
    for (const QSize size : {QSize(12, 34), QSize(21, 13), QSize(22, 14), QSize(20, 40),
                             QSize(30, 10), QSize(99, 98)}) {
        EXPECT_EQ(sizes.count(size), 1) << size.width() << "x" << size.height();
    }
    // The report names the broken GIF by its own name, and the letter is untouched.
    EXPECT_EQ(suite::contentOf(report()),
              reportTitle +
                  frame::paths::toWindows(folder + QStringLiteral("/abime.gif")).toUtf8() + "\r\n");
}

} // namespace
