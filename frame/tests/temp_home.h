#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Points XDG_DATA_HOME and HOME at a fresh temporary folder, and the current folder into it,
// for the life of the object; everything is put back afterwards. The drive folders then lie
// under root(), and nothing touches the real user's files.
class TempHome {
public:
    TempHome()
        : oldXdg_(qgetenv("XDG_DATA_HOME")), hadXdg_(qEnvironmentVariableIsSet("XDG_DATA_HOME")),
          oldHome_(qgetenv("HOME")), oldCurrent_(QDir::currentPath()) {
        EXPECT_TRUE(dir_.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.path() + QStringLiteral("/data")));
        qputenv("HOME", QFile::encodeName(dir_.path()));
        QDir::setCurrent(dir_.path());
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    ~TempHome() {
        QDir::setCurrent(oldCurrent_);
        if (hadXdg_) {
            qputenv("XDG_DATA_HOME", oldXdg_);
        } else {
            qunsetenv("XDG_DATA_HOME");
        }
        qputenv("HOME", oldHome_);
    }

    // The temporary folder itself, native form.
    QString root() const { return dir_.path(); }
    // The folder that stands for drive c.
    QString driveC() const { return dir_.path() + QStringLiteral("/data/convimages/drive_c"); }
    // Makes c:\windows\temp, as the first use of drive c does, and gives its native path.
    QString windowsTemp() const {
        const QString temp = driveC() + QStringLiteral("/windows/temp");
        EXPECT_TRUE(QDir().mkpath(temp));
        return temp;
    }

private:
    QTemporaryDir dir_;
    QByteArray oldXdg_;
    bool hadXdg_;
    QByteArray oldHome_;
    QString oldCurrent_;
};

// Writes bytes to a native path, replacing the file.
inline void writeNativeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The bytes of a native file; empty when it cannot be read.
inline QByteArray readNativeFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
