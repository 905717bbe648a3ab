#include "frame/testing/sandbox.h"

#include "frame/launch.h"
#include "frame/paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

namespace frame::testing {

Sandbox::Sandbox()
    : oldHome_(qgetenv("HOME")), oldDataHome_(qgetenv("XDG_DATA_HOME")),
      oldFolder_(QDir::currentPath()) {
    qputenv("HOME", makeFolder(QStringLiteral("home")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", makeFolder(QStringLiteral("home/.local/share")).toLocal8Bit());
    makeFolder(QStringLiteral("program"));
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
}

QString Sandbox::programFolderNative() const {
    return root() + QStringLiteral("/program");
}

QString Sandbox::programFolder() const {
    return paths::toWindows(programFolderNative());
}

QString Sandbox::makeFolder(const QString& relative) const {
    const QString path = root() + QLatin1Char('/') + relative;
    QDir().mkpath(path);
    return path;
}

QString Sandbox::writeFile(const QString& relative, const QByteArray& content) const {
    const QString path = root() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
    return path;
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

void waitForConverters() {
    QElapsedTimer timer;
    timer.start();
    while (runningConverters() > 0 && timer.elapsed() < 10000) {
        QThread::msleep(5);
    }
}

} // namespace frame::testing
