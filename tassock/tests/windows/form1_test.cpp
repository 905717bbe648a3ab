#include "frame/testing/fake_platform.h"
#include "frame/testing/sandbox.h"
#include "tassock/form1.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <gtest/gtest.h>

// Tassock on Windows, under Wine: its converter started hidden with CreateProcessW, its results
// in the system's own C:\windows\temp (the test's Wine prefix's), and the anomaly list there at
// exit. The names are the test's own, and it removes what the run made there.
namespace {

TEST(Tassock, SimplifiesIntoTheSystemsTempAndListsWhatFailed) {
    frame::testing::Sandbox sandbox;
    ASSERT_TRUE(QFile::copy(frame::testing::buildFile(SIMPLGIF),
                            sandbox.programFolderNative() + "/simplgif.exe"));
    // Six letters of the test's own, so that the numbered results are new names; one of them
    // beyond ASCII, which the output's name keeps.
    const QString mark = QString::number(QRandomGenerator::global()->bounded(10000, 100000));
    const QString good = QDir::toNativeSeparators(
        sandbox.writeFile("lot/é" + mark + ".gif", frame::testing::smallGif()));
    const QString broken =
        QDir::toNativeSeparators(sandbox.writeFile("lot/c" + mark + ".gif", "texte"));
    const QString temp = QStringLiteral("C:\\windows\\temp\\");
    const QString list = temp + "GifGif.txt";
    ASSERT_FALSE(QFile::exists(list)) << "an earlier run's list is in the way";

    frame::testing::FakePlatform platform;
    platform.setProgramFolder(sandbox.programFolder());
    {
        Form1 form(platform);
        form.start();
        for (const QString& source : {good, broken}) {
            platform.answerDialog(source);
            form.findChild<QPushButton*>("Command1")->click();
            frame::testing::waitForConverters();
        }
        form.findChild<QPushButton*>("Command2")->click();
        EXPECT_TRUE(form.isUnloaded());
    }
    EXPECT_TRUE(frame::testing::readNativeFile(temp + "1é" + mark + ".gif").startsWith("GIF8"));
    EXPECT_FALSE(QFile::exists(temp + "2c" + mark + ".gif"));
    EXPECT_EQ(frame::testing::readNativeFile(list),
              "Liste des fichiers non convertis (Anomalies)\r\n" + broken.toLatin1() + "\r\n");
    EXPECT_EQ(platform.beeps(), 1);
    EXPECT_TRUE(platform.errors().isEmpty());
    QFile::remove(temp + "1é" + mark + ".gif");
    QFile::remove(list);
}

} // namespace
