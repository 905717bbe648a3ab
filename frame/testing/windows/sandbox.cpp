#include "frame/testing/sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// On Windows the drive is the system's own: a test's sandbox is its program folder and its
// files, and the folder it works in.
namespace frame::testing {

Sandbox::Sandbox() : oldFolder_(QDir::currentPath()) {
    makeFolder(QStringLiteral("program"));
    QDir::setCurrent(root());
}

Sandbox::~Sandbox() {
    waitForConverters();
    QDir::setCurrent(oldFolder_);
}

void writeNativeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void Sandbox::installScript(const QString& converter, const QByteArray&) const {
    ADD_FAILURE() << "no shell starts " << converter.toStdString() << " on Windows";
}

void leaveCopyOfAKilledRun(const QString&, const QString&, const QString&, const QString&) {
    ADD_FAILURE() << "the frame's own tests leave a killed run's copy on Windows";
}

QString buildFile(const char* path) {
    return QCoreApplication::applicationDirPath().left(2) + QString::fromUtf8(path);
}

QString recordedText(const QByteArray& field) {
    return QString::fromUtf8(field);
}

} // namespace frame::testing
