#include "frame/dialog/choose_file.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs act on the dialog once it shows, then gives what the dialog answered.
std::optional<QString> answer(const QString& filter, const QString& fileName,
                              const std::function<void(QFileDialog&)>& act) {
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "no dialog shows";
            return;
        }
        shown = true;
        act(*dialog);
    });
    const std::optional<QString> chosen = frame::chooseFileInDialog(nullptr, filter, fileName);
    EXPECT_TRUE(shown);
    return chosen;
}

// The dialog starts at the file the program names, offers the program's filter, and gives the
// file chosen in the Windows form with its drive in capitals, its name whole.
TEST(WindowsChooseFile, GivesTheFileChosenInTheWindowsForm) {
    const QTemporaryDir folder;
    for (const QString name : {"chat.gif", "Ωmega ✓ & 100%.gif"}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = QDir::toNativeSeparators(folder.filePath(name));
        QFile(path).open(QIODevice::WriteOnly);
        QString lowerDrive = path;
        lowerDrive[0] = lowerDrive[0].toLower();
        const std::optional<QString> chosen =
            answer("Fichiers Gif|*.gif", lowerDrive, [&](QFileDialog& dialog) {
                EXPECT_EQ(dialog.nameFilters(), QStringList{"Fichiers Gif (*.gif)"});
                EXPECT_EQ(dialog.selectedFiles(), QStringList{QDir::fromNativeSeparators(path)});
                static_cast<QDialog&>(dialog).accept();
            });
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, path);
        EXPECT_TRUE(chosen->at(0).isUpper());
    }
}

TEST(WindowsChooseFile, ACancelGivesNothing) {
    const std::optional<QString> chosen =
        answer("Jpeg|*.jpg;*.jpeg", QString(), [](QFileDialog& dialog) {
            EXPECT_EQ(dialog.nameFilters(), QStringList{"Jpeg (*.jpg *.jpeg)"});
            dialog.reject();
        });
    EXPECT_FALSE(chosen.has_value());
}

} // namespace
