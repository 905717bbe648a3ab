// A converter stopped while it writes leaves its target as it was: the target holds either its
// old bytes or the whole new picture, never part of it. SIGTERM leaves no temporary file, nor does
// SIGKILL to a new file (a missing target, or a name the converter chooses) where the file system
// makes files without a name.

#include "suite.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// Large enough that writing the output takes a while.
constexpr int largeGif = 2000;
constexpr int largeJpeg = 1000;

class KilledConverter : public ::testing::Test {
protected:
    void SetUp() override { folder = sandbox.makeFolder(QStringLiteral("images")); }

    // Runs a converter in folder to its end, and gives the delays at which to stop the next
    // runs: from its start to its end, most of them late, while it writes.
    std::vector<int> runToEnd(const char* converter, const QStringList& arguments) const {
        QElapsedTimer clock;
        clock.start();
        QProcess process;
        process.setWorkingDirectory(folder);
        process.start(QString::fromLocal8Bit(converter), arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const double whole = static_cast<double>(clock.elapsed());
        std::vector<int> delays;
        for (const double share : {0.0, 0.3, 0.6, 0.75, 0.85, 0.9, 0.95, 1.0, 1.1}) {
            delays.push_back(static_cast<int>(share * whole));
        }
        return delays;
    }

    // Starts a converter in folder and stops it with the signal after the delay.
    void stopAfter(const char* converter, const QStringList& arguments, int milliseconds,
                   int signal) const {
        QProcess process;
        process.setWorkingDirectory(folder);
        process.start(QString::fromLocal8Bit(converter), arguments);
        ASSERT_TRUE(process.waitForStarted());
        QThread::msleep(static_cast<unsigned long>(milliseconds));
        ::kill(static_cast<pid_t>(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(60000));
    }

    // The hidden temporary files the converters write before renaming them into place.
    QStringList hiddenFiles() const {
        return QDir(folder)
            .entryList(QDir::Files | QDir::Hidden)
            .filter(QRegularExpression("^\\."));
    }
    // Whether the folder's file system makes files without a name (O_TMPFILE), which the
    // converters then write in: nothing is left whatever stops them.
    bool makesUnnamedFiles() const {
        const int descriptor =
            ::open(QFile::encodeName(folder).constData(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            return false;
        }
        ::close(descriptor);
        return true;
    }
    void removeHiddenFiles() const {
        for (const QString& name : hiddenFiles()) {
            QFile::remove(folder + QLatin1Char('/') + name);
        }
    }
    void write(const QString& name, const QByteArray& bytes) const {
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    frame::testing::Sandbox sandbox;
    QString folder;
};

// Gif2bmp.exe replaces the target it is given, or makes it when it is missing.
TEST_F(KilledConverter, Gif2bmpLeavesItsTargetWholeOldOrWholeNew) {
    suite::writeGif(folder + QStringLiteral("/grande.gif"), largeGif, largeGif);
    const std::vector<int> delays = runToEnd(GIF2BMP, {"grande.gif", "reference.bmp"});
    const QByteArray picture = suite::contentOf(folder + QStringLiteral("/reference.bmp"));
    const QByteArray old = "l'ancienne cible, à garder entière";
    const QString target = folder + QStringLiteral("/cible.bmp");

    for (const int signal : {SIGKILL, SIGTERM}) {
        for (const int delay : delays) {
            for (const bool existing : {true, false}) {
                SCOPED_TRACE(testing::Message() << "signal " << signal << " after " << delay
                                                << " ms, target existing: " << existing);
                QFile::remove(target);
                if (existing) {
                    write(QStringLiteral("cible.bmp"), old);
                }
                stopAfter(GIF2BMP, {"grande.gif", "cible.bmp"}, delay, signal);
                if (QFile::exists(target) || existing) {
                    const QByteArray now = suite::contentOf(target);
                    EXPECT_TRUE((existing && now == old) || now == picture)
                        << "the target holds " << now.size() << " bytes";
                }
                // An existing target is replaced through a hidden name, for the instant of the
                // rename, which SIGKILL may catch; a new one takes its name directly.
                if (signal == SIGTERM || (!existing && makesUnnamedFiles())) {
                    EXPECT_EQ(hiddenFiles(), QStringList()) << "temporary file left behind";
                }
                removeHiddenFiles();
            }
        }
    }
}

// Jpg2Gif.exe names its output itself and never replaces a file: photo.gif stays, and the new
// picture goes to photo (2).gif, which is either missing or whole.
TEST_F(KilledConverter, Jpg2GifLeavesAnExistingFileAndWritesItsOutputWhole) {
    suite::writeJpeg(folder + QStringLiteral("/photo.jpg"), largeJpeg, largeJpeg);
    const std::vector<int> delays = runToEnd(JPG2GIF, {"photo.jpg"});
    const QByteArray picture = suite::contentOf(folder + QStringLiteral("/photo.gif"));
    const QByteArray old = "le GIF de l'utilisateur";
    write(QStringLiteral("photo.gif"), old);
    const QString output = folder + QStringLiteral("/photo (2).gif");

    for (const int signal : {SIGKILL, SIGTERM}) {
        for (const int delay : delays) {
            SCOPED_TRACE(testing::Message() << "signal " << signal << " after " << delay << " ms");
            stopAfter(JPG2GIF, {"photo.jpg"}, delay, signal);
            EXPECT_EQ(suite::contentOf(folder + QStringLiteral("/photo.gif")), old);
            if (QFile::exists(output)) {
                EXPECT_EQ(suite::contentOf(output), picture);
            }
            if (signal == SIGTERM || makesUnnamedFiles()) {
                EXPECT_EQ(hiddenFiles(), QStringList()) << "temporary file left behind";
            }
            QFile::remove(output);
            removeHiddenFiles();
        }
    }
}

} // namespace
