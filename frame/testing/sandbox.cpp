#include "frame/testing/sandbox.h"

#include "frame/failure.h"
#include "frame/files/native_name.h"
#include "frame/files/paths.h"
#include "frame/files/working_copy.h"
#include "frame/launch/launch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace frame::testing {

Sandbox::Sandbox()
    : oldHome_(qgetenv("HOME")), oldDataHome_(qgetenv("XDG_DATA_HOME")),
      oldFolder_(QDir::currentPath()) {
    qputenv("HOME", QFile::encodeName(makeFolder(QStringLiteral("home"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(makeFolder(QStringLiteral("data"))));
    makeFolder(QStringLiteral("program"));
    QDir::setCurrent(root());
}

Sandbox::~Sandbox() {
    waitForConverters();
    QDir::setCurrent(oldFolder_);
    qputenv("HOME", oldHome_);
    if (oldDataHome_.isEmpty()) {
        qunsetenv("XDG_DATA_HOME");
    } else {
        qputenv("XDG_DATA_HOME", oldDataHome_);
    }
    // QTemporaryDir removes through Qt's folder listing, which skips names that are not UTF-8:
    // the tree goes by its bytes first, so that no test leaves such files behind.
    std::error_code ignored;
    std::filesystem::remove_all(QFile::encodeName(root()).toStdString(), ignored);
}

QString Sandbox::programFolderNative() const {
    return root() + QStringLiteral("/program");
}

QString Sandbox::programFolder() const {
    return paths::toWindows(programFolderNative());
}

QString Sandbox::windowsTemp() const {
    const QString temp = driveC() + QStringLiteral("/windows/temp");
    EXPECT_TRUE(QDir().mkpath(temp));
    return temp;
}

QString Sandbox::makeFolder(const QString& relative) const {
    const QString path = root() + QLatin1Char('/') + relative;
    QDir().mkpath(path);
    return path;
}

QString Sandbox::writeFile(const QString& relative, const QByteArray& content) const {
    const QString path = root() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).path());
    writeNativeFile(path, content);
    return path;
}

void writeNativeFile(const QString& path, const QByteArray& bytes) {
    // Opened by its own bytes: the path may name a file whose name is not UTF-8.
    const int descriptor =
        ::open(paths::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(descriptor, 0) << path.toStdString();
    QFile file;
    ASSERT_TRUE(file.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void Sandbox::installRecorder(const QString& converter) const {
    const QString target = programFolderNative() + QLatin1Char('/') + converter;
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(QStringLiteral(ARGV_RECORDER), target));
}

void Sandbox::installScript(const QString& converter, const QByteArray& body) const {
    const QString target = programFolderNative() + QLatin1Char('/') + converter;
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

std::vector<Sandbox::Call> Sandbox::calls(const QString& converter) const {
    waitForConverters();
    QFile file(programFolderNative() + QLatin1Char('/') + converter + QStringLiteral(".calls"));
    std::vector<Call> calls;
    if (!file.open(QIODevice::ReadOnly)) {
        return calls;
    }
    for (const QByteArray& record : file.readAll().split('\n')) {
        if (record.isEmpty()) {
            continue;
        }
        QList<QByteArray> fields = record.split('\0');
        fields.removeLast(); // every field ends with a NUL
        Call call;
        call.folder = QString::fromLocal8Bit(fields.takeFirst());
        for (const QByteArray& field : fields) {
            call.arguments << QString::fromLocal8Bit(field);
        }
        calls.push_back(call);
    }
    return calls;
}

QByteArray readNativeFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void leaveCopyOfAKilledRun(const QString& folder, const QString& program, const QString& source,
                           const QString& destination) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            files::WorkingCopy copy(folder, program);
            copy.make(source, destination);
        } catch (...) {
            std::_Exit(1);
        }
        ::raise(SIGKILL);
        std::_Exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run made no copy";
}

int failureNumber(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const Failure& failure) {
        return failure.number();
    }
    return 0;
}

void waitForConverters() {
    QElapsedTimer timer;
    timer.start();
    while (runningConverters() > 0 && timer.elapsed() < 10000) {
        QThread::msleep(5);
    }
}

bool processEventsUntil(const std::function<bool()>& condition, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

} // namespace frame::testing
