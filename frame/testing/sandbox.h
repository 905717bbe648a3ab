#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <vector>

namespace frame::testing {

// A throw-away world for one test: HOME and XDG_DATA_HOME point into a temporary folder (so the
// drive folders lie there too, in <root>/data/convimages), a program folder to put converters in,
// and the temporary folder as the current one; all is put back afterwards. Nothing a test does
// touches the real user's files.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // Native folder of the sandbox, and of its HOME.
    QString root() const { return root_.path(); }
    QString home() const { return root() + QStringLiteral("/home"); }
    // The native folder of drive c, and c:\windows\temp in it (made when missing).
    QString driveC() const { return root() + QStringLiteral("/data/convimages/drive_c"); }
    QString windowsTemp() const;
    // The program folder: native and in the Windows form.
    QString programFolderNative() const;
    QString programFolder() const;

    // Makes a native folder below the root (with its parents) and gives its native path.
    QString makeFolder(const QString& relative) const;
    // Writes a file below the root and gives its native path.
    QString writeFile(const QString& relative, const QByteArray& content) const;

    // Puts the argument recorder into the program folder under a converter's name.
    void installRecorder(const QString& converter) const;
    // Puts a shell script into the program folder under a converter's name. POSIX only.
    void installScript(const QString& converter, const QByteArray& body) const;

    // One call of a recorded converter: its current folder and its arguments.
    struct Call {
        QString folder;
        QStringList arguments;
    };
    // The calls the recorder has seen so far, after waiting for every started converter to end.
    std::vector<Call> calls(const QString& converter) const;

private:
    QTemporaryDir root_;
    QByteArray oldHome_;
    QByteArray oldDataHome_;
    QString oldFolder_;
};

// A file of the build tree as a test names it (ARGV_RECORDER, a converter's path): on Windows
// the build's paths have no drive, and lie on the drive of the tests' own program, whatever the
// current folder.
QString buildFile(const char* path);

// Writes bytes to a native path (decoded without loss, see native_name.h), replacing the file.
void writeNativeFile(const QString& path, const QByteArray& bytes);
// The bytes of a native file; empty when it cannot be read.
QByteArray readNativeFile(const QString& path);

// The text of a field that the argument recorder wrote (argv_record.h): on POSIX the system's
// bytes, on Windows UTF-8.
QString recordedText(const QByteArray& field);

// A GIF of 2 x 1 pixels, black and white, that every converter of GIF pictures takes.
QByteArray smallGif();

// The error number of the Failure that operation throws; 0 when it throws none.
int failureNumber(const std::function<void()>& operation);

// Makes a working copy of source at destination (Windows forms) in a child process of the
// program's, as a run of that program does, then kills that process (SIGKILL) before it can
// remove anything: the copy and its record stay as a killed run leaves them. POSIX only.
void leaveCopyOfAKilledRun(const QString& folder, const QString& program, const QString& source,
                           const QString& destination);

// Waits (up to ten seconds) until every converter started by the frame has ended.
void waitForConverters();

// Lets the application's events run (timers included) until condition holds, for up to the
// given time. Gives whether it came to hold.
bool processEventsUntil(const std::function<bool()>& condition, int milliseconds = 10000);

} // namespace frame::testing
