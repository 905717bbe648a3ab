#include "frame/files/output_names.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString in(const QTemporaryDir& folder, const QString& name) {
    return QDir::toNativeSeparators(folder.filePath(name));
}

// Windows finds another letter case by itself: a name that any file has gives way to the next
// numbered one, and one this run gave stays this run's.
TEST(WindowsOutputNames, NamesTakenInAnyCaseGiveWay) {
    QTemporaryDir folder;
    for (const char* name : {"1chat.gif", "2CHIEN.GIF"}) {
        QFile file(in(folder, name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    frame::files::OutputNames names(QDir::toNativeSeparators(folder.path()));
    EXPECT_EQ(names.choose("1chat.gif"), in(folder, "1chat (2).gif"));
    EXPECT_EQ(names.choose("2chien.gif"), in(folder, "2chien (2).gif"));
    EXPECT_EQ(names.choose("3souris.gif"), in(folder, "3souris.gif"));
    names.given(in(folder, "1chat (2).gif"));
    QFile made(in(folder, "1chat (2).gif"));
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    EXPECT_EQ(names.choose("1CHAT.gif"), in(folder, "1chat (2).gif"));
}

} // namespace
