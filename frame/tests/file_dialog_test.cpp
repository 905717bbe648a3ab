#include "frame/file_dialog.h"
#include "frame/paths.h"
#include "frame/qt_platform.h"
#include "frame/testing/sandbox.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

namespace {

using frame::FileDialog;
using frame::testing::Sandbox;

// Does act on the open-file dialog once the real platform has opened it.
void whenOpen(std::function<void(FileDialog&)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dialog = qobject_cast<FileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        act(*dialog);
    });
    timer->start();
}

TEST(FileDialog, ChoiceOnDriveCGivesTheDriveInCapitals) {
    Sandbox sandbox;
    const QString chat = sandbox.writeFile("data/convimages/drive_c/images/chat.gif", "GIF89a");
    whenOpen([chat](FileDialog& dialog) {
        dialog.selectFile(chat);
        dialog.accept();
    });
    frame::QtPlatform platform;
    EXPECT_EQ(platform.chooseFile(nullptr, "Gif |*.gif", QString()), "C:\\images\\chat.gif");
}

TEST(FileDialog, ATypedNameWithQuotesIsOneName) {
    Sandbox sandbox;
    const QString folder = sandbox.makeFolder("images");
    const QString name = QStringLiteral("l'été \"x\".gif");
    sandbox.writeFile("images/" + name, "GIF89a");
    for (const QString& typed : {name, folder + QLatin1Char('/') + name}) {
        whenOpen([folder, typed](FileDialog& dialog) {
            dialog.setDirectory(folder);
            dialog.findChild<QLineEdit*>("fileNameEdit")->setText(typed);
            dialog.accept();
        });
        frame::QtPlatform platform;
        EXPECT_EQ(platform.chooseFile(nullptr, "Fichiers Gif|*.gif", QString()),
                  frame::paths::toWindows(folder + QLatin1Char('/') + name));
    }
}

// Sizes, types and dates are French, and each column is as wide as its texts and its header.
TEST(FileDialog, ColumnsAreFrenchAndWideEnough) {
    Sandbox sandbox;
    const QString folder = sandbox.makeFolder("images");
    sandbox.makeFolder("images/vacances");
    sandbox.writeFile("images/photo.gif", QByteArray(20000, 'x'));
    FileDialog dialog(nullptr, "Fichiers Gif|*.gif");
    dialog.setDirectory(folder);
    dialog.show();
    auto* list = dialog.findChild<QTreeView*>("treeView");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(
        QTest::qWaitFor([list] { return list->model()->rowCount(list->rootIndex()) == 2; }));
    QTest::qWait(50);

    const QLocale french(QLocale::French, QLocale::France);
    const QFontMetrics metrics(list->font());
    QHeaderView* header = list->header();
    for (int row = 0; row < 2; ++row) {
        const QModelIndex name = list->model()->index(row, 0, list->rootIndex());
        const bool folderRow = name.data().toString() == "vacances";
        const QString path = folder + (folderRow ? "/vacances" : "/photo.gif");
        const QString expected[] = {
            folderRow ? QString() : french.formattedDataSize(20000),
            folderRow ? QStringLiteral("Dossier") : name.siblingAtColumn(2).data().toString(),
            french.toString(QFileInfo(path).lastModified(), QLocale::ShortFormat),
        };
        for (int column = 1; column <= 3; ++column) {
            SCOPED_TRACE(column);
            const QString text = name.siblingAtColumn(column).data().toString();
            EXPECT_EQ(text, expected[column - 1]);
            EXPECT_LT(metrics.horizontalAdvance(text), header->sectionSize(column));
        }
    }
    EXPECT_TRUE(french.formattedDataSize(20000).contains("Kio"));
    for (int column = 0; column <= 3; ++column) {
        const QString title = list->model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_LT(header->fontMetrics().horizontalAdvance(title), header->sectionSize(column))
            << title.toStdString();
    }
}

// Opened in the home folder, the side bar's "C:" leads to the drive folder and is not greyed.
TEST(FileDialog, SideBarOffersDriveCReadyForUse) {
    Sandbox sandbox;
    FileDialog dialog(nullptr, "Fichiers Gif|*.gif");
    dialog.setDirectory(QDir::homePath());
    dialog.show();
    QTest::qWait(200);
    const QString driveC = frame::paths::driveFolder('c');
    EXPECT_TRUE(QFileInfo(driveC).isDir());
    auto* sidebar = dialog.findChild<QListView*>("sidebar");
    ASSERT_NE(sidebar, nullptr);
    const QAbstractItemModel* model = sidebar->model();
    int found = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (model->data(index, Qt::UserRole + 1).toUrl() != QUrl::fromLocalFile(driveC)) {
            continue;
        }
        ++found;
        EXPECT_EQ(index.data().toString(), "C:");
        EXPECT_TRUE(model->flags(index) & Qt::ItemIsEnabled);
        EXPECT_TRUE(model->data(index, Qt::UserRole + 2).toBool());
    }
    EXPECT_EQ(found, 1);
}

} // namespace
