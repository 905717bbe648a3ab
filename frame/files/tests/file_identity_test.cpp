#include "frame/failure.h"
#include "frame/files/file_identity.h"
#include "frame/testing/sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using frame::testing::failureNumber;
using frame::testing::readNativeFile;
using frame::testing::Sandbox;
using frame::testing::writeNativeFile;

namespace files = frame::files;

QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

TEST(CopyToNewFile, MakesAWholeCopyWithTheRightsOfANewFile) {
    const Sandbox home;
    const QString temp = home.windowsTemp();
    writeNativeFile(temp + "/source.gif", "GIF89a picture");
    ASSERT_EQ(::chmod(QFile::encodeName(temp + "/source.gif").constData(), 0444), 0);

    const files::FileIdentity identity =
        files::copyToNewFile("c:\\windows\\temp\\source.gif", "c:\\windows\\temp\\copy.gif");

    EXPECT_EQ(readNativeFile(temp + "/copy.gif"), "GIF89a picture");
    EXPECT_EQ(identity, files::identify("c:\\windows\\temp\\copy.gif"));
    EXPECT_EQ(identity.length, 14);
    EXPECT_TRUE(QFileInfo(temp + "/copy.gif").isWritable());
    EXPECT_EQ(namesIn(temp), (QStringList{"copy.gif", "source.gif"}));
}

TEST(CopyToNewFile, NeverReplacesAnExistingFile) {
    const Sandbox home;
    const QString temp = home.windowsTemp();
    writeNativeFile(temp + "/source.gif", "new");
    writeNativeFile(temp + "/Gif2Jpg.exe", "converter");
    const struct {
        const char* destination;
        int number;
    } cases[] = {
        {"c:\\windows\\temp\\Gif2Jpg.exe", EEXIST},
        {"c:\\windows\\temp\\GIF2JPG.EXE", EEXIST}, // the same file, in other letters
        {"c:\\windows\\temp\\source.gif", EEXIST},  // the source itself
        {"c:\\windows\\temp\\none\\x.gif", ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination);
        EXPECT_EQ(failureNumber([&] {
                      files::copyToNewFile("c:\\windows\\temp\\source.gif", c.destination);
                  }),
                  c.number);
    }
    EXPECT_EQ(readNativeFile(temp + "/Gif2Jpg.exe"), "converter");
    EXPECT_EQ(readNativeFile(temp + "/source.gif"), "new");
    EXPECT_EQ(failureNumber([] {
                  files::copyToNewFile("c:\\windows\\temp\\missing.gif",
                                       "c:\\windows\\temp\\copy.gif");
              }),
              ENOENT);
    EXPECT_EQ(namesIn(temp), (QStringList{"Gif2Jpg.exe", "source.gif"}));
}

TEST(DeleteIfUnchanged, RemovesOnlyTheFileItWasGiven) {
    const Sandbox home;
    const QString temp = home.windowsTemp();
    writeNativeFile(temp + "/source.gif", "picture");
    const QString copy = "c:\\windows\\temp\\copy.gif";
    const struct {
        const char* what;
        std::function<void()> change;
        int number;
        QByteArray left; // what lies at the copy's name afterwards
    } cases[] = {
        {"unchanged", [] {}, 0, {}},
        {"rewritten", [&] { writeNativeFile(temp + "/copy.gif", "another picture"); }, ESTALE,
         "another picture"},
        {"replaced by another file of the same length",
         [&] {
             const QFileInfo before(temp + "/copy.gif");
             const QDateTime modified = before.lastModified();
             QFile::remove(temp + "/copy.gif");
             writeNativeFile(temp + "/other", "PICTURE");
             QFile other(temp + "/other");
             ASSERT_TRUE(other.open(QIODevice::ReadWrite));
             other.setFileTime(modified, QFileDevice::FileModificationTime);
             other.close();
             ASSERT_TRUE(QFile::rename(temp + "/other", temp + "/copy.gif"));
         },
         ESTALE, "PICTURE"},
        {"removed", [&] { QFile::remove(temp + "/copy.gif"); }, ENOENT, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(temp + "/copy.gif");
        const files::FileIdentity identity =
            files::copyToNewFile("c:\\windows\\temp\\source.gif", copy);
        c.change();
        EXPECT_EQ(failureNumber([&] { files::deleteIfUnchanged(copy, identity); }), c.number);
        EXPECT_EQ(QFile::exists(temp + "/copy.gif"), !c.left.isEmpty());
        EXPECT_EQ(readNativeFile(temp + "/copy.gif"), c.left);
    }
}

} // namespace
