#include "frame/testing/sandbox.h"

#include "frame/files/native_name.h"
#include "frame/files/working_copy.h"

#include <QDir>
#include <QFile>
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

void writeNativeFile(const QString& path, const QByteArray& bytes) {
    // Opened by its own bytes: the path may name a file whose name is not UTF-8.
    const int descriptor =
        ::open(paths::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(descriptor, 0) << path.toStdString();
    QFile file;
    ASSERT_TRUE(file.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void Sandbox::installScript(const QString& converter, const QByteArray& body) const {
    const QString target = programFolderNative() + QLatin1Char('/') + converter;
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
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

QString buildFile(const char* path) {
    return QString::fromUtf8(path);
}

// The recorder writes the system's bytes, in the locale's encoding.
QString recordedText(const QByteArray& field) {
    return QString::fromLocal8Bit(field);
}

} // namespace frame::testing
