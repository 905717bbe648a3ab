#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

namespace frame::testing {

// A throw-away world for one test: HOME and XDG_DATA_HOME point into a temporary folder (so the
// drive folder lies there too), a program folder to put converters in, and the current folder
// restored afterwards. Nothing a test does touches the real user's files.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // Native folder of the sandbox.
    QString root() const { return root_.path(); }
    // The program folder: native and in the Windows form.
    QString programFolderNative() const;
    QString programFolder() const;

    // Makes a native folder below the root (with its parents) and gives its native path.
    QString makeFolder(const QString& relative) const;
    // Writes a file below the root and gives its native path.
    QString writeFile(const QString& relative, const QByteArray& content) const;

    // Puts the argument recorder into the program folder under a converter's name.
    void installRecorder(const QString& converter) const;
    // Puts a shell script into the program folder under a converter's name.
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

// Waits (up to ten seconds) until every converter started by the frame has ended.
void waitForConverters();

} // namespace frame::testing
