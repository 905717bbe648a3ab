#pragma once

#include "frame/testing/child.h"
#include "frame/testing/fake_platform.h"
#include "frame/testing/sandbox.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>
#include <vector>

// Helpers of the end-to-end tests: the real converters in a sandbox, real pictures, file names
// chosen to trip a shell, snapshots of a folder tree, and a few ways to drive a program's window.
namespace suite {

// Copies the five real converters into the sandbox's program folder.
void installConverters(const frame::testing::Sandbox& sandbox);
// The file names installConverters gives the converters, in the order of a listing that ignores
// case.
QStringList converterNames();

// A real GIF picture (one frame, 16 colours) or a real JPEG picture at a native path.
void writeGif(const QString& native, int width, int height);
void writeJpeg(const QString& native, int width, int height);
constexpr int pictureWidth = 40;
constexpr int pictureHeight = 30;

// A file's bytes, or "<missing>" when it cannot be read.
QByteArray contentOf(const QString& native);

// The size of the picture in a file (any name, read by its bytes); empty when it is none.
QSize pictureSize(const QString& native);

// The native path of a name given as the system's bytes, in a native folder.
QString nativeEntry(const QString& folder, const QByteArray& name);

// The native paths of the entries below root, at any depth, whose names are among names.
QStringList entriesNamed(const QString& root, const QStringList& names);

// The native folder c:\windows\temp of the sandbox.
QString windowsTemp();

using frame::testing::child;

// Chooses a file (native path) in the next showing of the dialog and presses Command1.
void choose(frame::testing::FakePlatform& platform, const QWidget& form, const QString& native);

// Ravelin's and Tassock's folder batch: ticks Check1, chooses a file of the folder and presses
// Command1 until the batch is over (its caption back at "&Ouvrir").
void runFolderBatch(frame::testing::FakePlatform& platform, const QWidget& form,
                    const QString& native);

// A file name a shell would read as words, commands, patterns or an option.
struct HostileName {
    const char* what;
    QString stem; // the name less its extension
    // The first six characters of the stem, which Tassock's numbered output name carries.
    QString firstSix;
};
const std::vector<HostileName>& hostileNames();

// A sandbox with the real converters and a fake platform whose program folder is the
// sandbox's. Afterwards no command hidden in a file name has run.
class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    frame::testing::Sandbox sandbox;
    frame::testing::FakePlatform platform;

private:
    QString startFolder_;
};

// Every hostile name twice: as a real picture in images/ and as a file that is no picture in
// rebuts/. Beside the pictures lies aXb, which the star would match as a pattern.
class HostileNames : public EndToEnd {
protected:
    void SetUp() override;
    // Writes the files with this extension (".gif" or ".jpg").
    void writeFiles(const QString& extension) const;

    QString pictureOf(const HostileName& name, const QString& extension) const;
    QString garbageOf(const HostileName& name, const QString& extension) const;

    QString pictures;
    QString garbage;
};

// The state of every file below a folder, by path relative to it.
struct FileState {
    QByteArray bytes;
    qint64 modifiedNanoseconds = 0;
    unsigned mode = 0; // type and rights
};
using Snapshot = std::map<QString, FileState>;
Snapshot snapshot(const QString& root);

// The files of before that are missing, changed or touched in after, each with what happened,
// leaving out the relative paths in mayChange.
QStringList lostOrChanged(const Snapshot& before, const Snapshot& after,
                          const QStringList& mayChange = {});

// A folder of a user's files for a program to work over, below the sandbox: GIF pictures (one
// read-only, one with an upper-case extension, one broken), files already named like outputs
// (photo.jpg, photo.wpg, a read-only lecture-seule.jpg), files of other kinds and a sub-folder
// with pictures of its own. Also someone else's files in c:\windows\temp. Gives the folder.
QString writeUsersFolder(const frame::testing::Sandbox& sandbox);

// Adds to a user's folder the files that trip a careless file layer: case twins (b.gif beside
// B.GIF, chat.gif beside CHAT.GIF), names that are not UTF-8 (\xff.gif, \xe9t\xe9.gif) beside a
// decoy named with U+FFFD, and links to a user's letter (lettre.txt beside the folder) planted
// as b.jpg and b.wpg in the folder and as GifGif.txt and 1a.gif in c:\windows\temp.
void writeTrickyFiles(const QString& folder);

// Nothing that existed below the sandbox before the guarded run is lost or changed, apart
// from the relative paths in mayChange.
class NothingLost : public EndToEnd {
protected:
    void SetUp() override;
    // Takes the snapshot of the sandbox the run is checked against.
    void takeSnapshot();
    // Checks the sandbox against the snapshot.
    void expectNothingLost(const QStringList& mayChange = {}) const;

    QString folder;

private:
    Snapshot before_;
};

} // namespace suite
