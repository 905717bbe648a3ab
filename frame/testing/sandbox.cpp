#include "frame/testing/sandbox.h"

#include "frame/failure.h"
#include "frame/files/paths.h"
#include "frame/launch/launch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

namespace frame::testing {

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

void Sandbox::installRecorder(const QString& converter) const {
    const QString target = programFolderNative() + QLatin1Char('/') + converter;
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(buildFile(ARGV_RECORDER), target));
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
        call.folder = recordedText(fields.takeFirst());
        for (const QByteArray& field : fields) {
            call.arguments << recordedText(field);
        }
        calls.push_back(call);
    }
    return calls;
}

QByteArray readNativeFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray smallGif() {
    return QByteArray::fromHex(
        "47494638396102000100800000000000ffffff2c0000000002000100000202440a003b");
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
