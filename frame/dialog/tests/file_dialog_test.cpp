#include "frame/dialog/file_dialog.h"
#include "frame/dialog/folder_model.h"
#include "frame/files/folder_listing.h"
#include "frame/files/native_name.h"
#include "frame/files/paths.h"
#include "frame/qt_platform.h"
#include "frame/testing/sandbox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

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

// The names the list shows once the folder has been read whole.
QStringList listed(FileDialog& dialog) {
    auto* list = dialog.findChild<QTreeView*>("treeView");
    auto* model = qobject_cast<frame::FolderModel*>(list->model());
    EXPECT_TRUE(QTest::qWaitFor([model] { return !model->reading(); }));
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row) {
        shown << model->index(row, 0).data().toString();
    }
    return shown;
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
            folderRow ? QStringLiteral("Dossier") : QStringLiteral("image GIF"),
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
        if (model->data(index, Qt::UserRole + 1).toString() != driveC) {
            continue;
        }
        ++found;
        EXPECT_EQ(index.data().toString(), "C:");
        EXPECT_TRUE(model->flags(index) & Qt::ItemIsEnabled);
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {},
                          sidebar->visualRect(index).center());
        EXPECT_EQ(dialog.directory(), driveC);
    }
    EXPECT_EQ(found, 1);
}

// The list shows the folders and the files that match the filter without regard to case. A
// typed folder name enters the folder, Backspace in the list goes up, and Annuler gives no file.
TEST(FileDialog, ListsFoldersAndMatchingFilesAndTypedFoldersAreEntered) {
    Sandbox sandbox;
    const QString folder = sandbox.makeFolder("images");
    sandbox.makeFolder("images/vacances");
    for (const char* name : {"images/B.GIF", "images/a.gif", "images/note.txt", "images/.x.gif"}) {
        sandbox.writeFile(name, "GIF89a");
    }
    whenOpen([folder](FileDialog& dialog) {
        dialog.setDirectory(folder);
        auto* list = dialog.findChild<QTreeView*>("treeView");
        EXPECT_EQ(listed(dialog), QStringList({"vacances", "a.gif", "B.GIF"}));

        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        name->setText("vacances");
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.directory(), folder + "/vacances");
        EXPECT_EQ(name->text(), "");
        QTest::keyClick(list, Qt::Key_Backspace);
        EXPECT_EQ(dialog.directory(), folder);
        dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    frame::QtPlatform platform;
    EXPECT_EQ(platform.chooseFile(nullptr, "Fichiers Gif|*.gif", QString()), std::nullopt);
}

// The list shows the files in the order in which a folder batch converts them.
TEST(FileDialog, ListsFilesInTheOrderOfAFolderBatch) {
    Sandbox sandbox;
    const QString folder = sandbox.makeFolder("lot");
    for (const char* name : {"lot/b10.gif", "lot/B2.GIF", "lot/a.gif", "lot/\xc3\x89t\xc3\xa9.gif",
                             "lot/z.gif", "lot/_x.gif", "lot/2.gif", "lot/10.gif"}) {
        sandbox.writeFile(name, "GIF89a");
    }
    frame::files::FolderListing listing;
    QStringList batch;
    for (QString name = listing.first(frame::paths::toWindows(folder) + "\\*.gif"); !name.isEmpty();
         name = listing.next()) {
        batch << name;
    }
    ASSERT_EQ(batch.size(), 8);
    whenOpen([folder, batch](FileDialog& dialog) {
        dialog.setDirectory(folder);
        EXPECT_EQ(listed(dialog), batch);
        dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    frame::QtPlatform platform;
    EXPECT_EQ(platform.chooseFile(nullptr, "Fichiers Gif|*.gif", QString()), std::nullopt);
}

// "Créer un nouveau dossier" makes a folder beside the user's own and opens its name for
// editing; only that folder can be renamed, and never onto a name that is taken.
TEST(FileDialog, MakesANewFolderAndRenamesOnlyThatOne) {
    Sandbox sandbox;
    const QString folder = sandbox.makeFolder("images");
    sandbox.makeFolder("images/Nouveau dossier");
    sandbox.makeFolder("images/pris");
    FileDialog dialog(nullptr, "Fichiers Gif|*.gif");
    dialog.setDirectory(folder);
    dialog.show();
    auto* list = dialog.findChild<QTreeView*>("treeView");
    const auto rename = [&](const QString& newName) {
        auto* editor = list->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(newName);
        QTest::keyClick(editor, Qt::Key_Return);
    };
    // A refusal shows a message box, which is closed as soon as it shows.
    int warnings = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&warnings] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++warnings;
            box->accept();
        }
    });
    closer.start(10);

    dialog.findChild<QToolButton*>("newFolderButton")->click();
    EXPECT_TRUE(QTest::qWaitFor(
        [list] { return list->currentIndex().data().toString() == "Nouveau dossier 2"; }));
    QTest::qWait(100); // the folder's change reaches the dialog while the name is edited
    rename("pris");
    EXPECT_TRUE(QTest::qWaitFor([&] { return warnings == 1; }));
    EXPECT_TRUE(QFileInfo(folder + "/Nouveau dossier 2").isDir());
    // The folder's change, held back while the name was edited, is read once the edit ends.
    QTest::qWait(500);
    listed(dialog);
    ASSERT_TRUE(QTest::qWaitFor(
        [list] { return list->currentIndex().data().toString() == "Nouveau dossier 2"; }));

    list->edit(list->currentIndex());
    rename("vacances 2024");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(folder + "/vacances 2024").isDir(); }));
    listed(dialog);
    EXPECT_FALSE(QFileInfo(folder + "/Nouveau dossier 2").exists());
    EXPECT_TRUE(QFileInfo(folder + "/Nouveau dossier").isDir());
    EXPECT_TRUE(QFileInfo(folder + "/pris").isDir());

    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        EXPECT_EQ(bool(index.flags() & Qt::ItemIsEditable), index.data() == "vacances 2024")
            << index.data().toString().toStdString();
    }

    // The list view shows the same folder with the same current row.
    dialog.findChild<QToolButton*>("listModeButton")->click();
    auto* icons = dialog.findChild<QListView*>("listView");
    EXPECT_TRUE(icons->isVisible());
    EXPECT_FALSE(dialog.findChild<QTreeView*>("treeView")->isVisible());
    EXPECT_EQ(icons->currentIndex().data().toString(), "vacances 2024");
}

// Names that are not valid UTF-8 are listed, shown readably (their bytes as Latin-1), and
// chosen with their own bytes, picked in the list or typed as shown; a decoy named with U+FFFD
// is a file of its own.
TEST(FileDialog, NamesThatAreNotUtf8AreListedAndChosenWithTheirOwnBytes) {
    using frame::paths::decodeName;
    Sandbox sandbox;
    const QByteArray folder = frame::paths::encodeName(sandbox.makeFolder("latin"));
    const QByteArray names[] = {"\xff.gif", "\xe9t\xe9.gif", "\xef\xbf\xbd.gif"};
    for (const QByteArray& name : names) {
        frame::testing::writeNativeFile(decodeName(folder + '/' + name), name);
    }
    const struct {
        QString shown;
        bool typed;
        QByteArray chosen;
    } cases[] = {
        {QStringLiteral("ÿ.gif"), false, names[0]},
        {QStringLiteral("été.gif"), false, names[1]},
        {QStringLiteral("\uFFFD.gif"), false, names[2]},
        {QStringLiteral("ÿ.gif"), true, names[0]},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.shown.toStdString() + (test.typed ? " typed" : " picked"));
        whenOpen([&folder, &test](FileDialog& dialog) {
            dialog.setDirectory(decodeName(folder));
            auto* list = dialog.findChild<QTreeView*>("treeView");
            const QAbstractItemModel* model = list->model();
            EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(list->rootIndex()) == 3; }));
            if (test.typed) {
                dialog.findChild<QLineEdit*>("fileNameEdit")->setText(test.shown);
                dialog.accept();
                return;
            }
            for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
                const QModelIndex index = model->index(row, 0, list->rootIndex());
                if (index.data().toString() == test.shown) {
                    list->setCurrentIndex(index);
                    dialog.accept();
                    return;
                }
            }
            ADD_FAILURE() << "not listed";
            dialog.reject();
        });
        frame::QtPlatform platform;
        const std::optional<QString> chosen =
            platform.chooseFile(nullptr, "Fichiers Gif|*.gif", QString());
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(frame::paths::nativeName(*chosen), folder + '/' + test.chosen);
    }
    // The sandbox's own clean-up reads names as UTF-8 and would miss these.
    for (const QByteArray& name : names) {
        EXPECT_EQ(::unlink(folder + '/' + name), 0);
    }
}

} // namespace

// The file chosen before is given back whole when its folder cannot be shown: never as its name
// in the folder that the dialog shows instead.
void expectRememberedFileGivenBackWhole(const QString& folder) {
    const QString remembered = frame::paths::toWindows(folder + "/photo.gif");
    whenOpen([folder](FileDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        EXPECT_TRUE(QTest::qWaitFor([&] { return name->text() == folder + "/photo.gif"; }))
            << name->text().toStdString();
        EXPECT_NE(dialog.directory(), folder);
        dialog.accept();
    });
    frame::QtPlatform platform;
    EXPECT_EQ(platform.chooseFile(nullptr, "Fichiers Gif|*.gif", remembered), remembered);
}

TEST(FileDialog, AFileWhoseFolderIsGoneIsGivenBackWhole) {
    Sandbox sandbox;
    sandbox.writeFile("home/photo.gif", "GIF89a"); // the decoy the dialog must not hand back
    const QString folder = sandbox.makeFolder("vacances");
    ASSERT_TRUE(QDir(folder).removeRecursively());
    expectRememberedFileGivenBackWhole(folder);
}

// A folder that can be entered but not listed (0111: as 0711 to anyone but its owner) is a folder
// the dialog cannot show. Root lists any folder, so as root the test runs itself again as nobody.
TEST(FileDialog, AFileWhoseFolderCannotBeListedIsGivenBackWhole) {
    if (::geteuid() == 0) {
        if (::access("/usr/bin/setpriv", X_OK) != 0) {
            GTEST_SKIP() << "root lists any folder, and setpriv is missing to run as nobody";
        }
        const QStringList asNobody{"--reuid=65534", "--regid=65534", "--clear-groups"};
        if (QProcess::execute(
                "setpriv", asNobody + QStringList{"test", "-x",
                                                  QCoreApplication::applicationFilePath()}) != 0) {
            GTEST_SKIP() << "root lists any folder, and nobody cannot reach this test program";
        }
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start("setpriv",
                  asNobody + QStringList{QCoreApplication::applicationFilePath(),
                                         "--gtest_filter=FileDialog."
                                         "AFileWhoseFolderCannotBeListedIsGivenBackWhole"});
        ASSERT_TRUE(run.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(run.readAll());
        EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }
    Sandbox sandbox;
    const QString folder = sandbox.makeFolder("secret");
    sandbox.writeFile("secret/photo.gif", "GIF89a");
    ASSERT_EQ(::chmod(frame::paths::encodeName(folder).constData(), 0111), 0);
    expectRememberedFileGivenBackWhole(folder);
    ::chmod(frame::paths::encodeName(folder).constData(), 0755);
}

// A reader that a test steers: it gives a first batch, then waits for the test's word before
// giving the rest.
class SteeredReader {
public:
    void operator()(const QString&, std::size_t,
                    const std::function<bool(std::vector<frame::files::FolderEntry>&&)>& take) {
        take(entries({"10.gif", "b.gif", "Dossier"}));
        std::unique_lock lock(mutex_);
        woken_.wait(lock, [this] { return released_; });
        lock.unlock();
        take(entries({"2.gif", "A.gif"}));
    }
    void release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        woken_.notify_all();
    }

private:
    static std::vector<frame::files::FolderEntry>
    entries(std::initializer_list<const char*> names) {
        std::vector<frame::files::FolderEntry> result;
        for (const char* name : names) {
            const bool folder = QLatin1String(name) == QLatin1String("Dossier");
            result.push_back({.name = name,
                              .folder = folder,
                              .type = static_cast<mode_t>(folder ? S_IFDIR : S_IFREG)});
        }
        return result;
    }
    std::mutex mutex_;
    std::condition_variable woken_;
    bool released_ = false;
};

// The first rows show while the folder is still being read; once it is read whole, the rows are
// in order: folders first, then names as a reader orders them.
TEST(FolderModel, ShowsTheFirstRowsBeforeTheFolderIsReadWhole) {
    auto reader = std::make_shared<SteeredReader>();
    frame::FolderModel model(nullptr,
                             [reader](const QString& folder, std::size_t size, const auto& take) {
                                 (*reader)(folder, size, take);
                             });
    QStringList loaded;
    QObject::connect(&model, &frame::FolderModel::loaded, [&] {
        for (int row = 0; row < model.rowCount(); ++row) {
            loaded << model.index(row, 0).data().toString();
        }
    });
    model.load("/nowhere", {"*.gif"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.rowCount() == 3; }));
    EXPECT_TRUE(model.reading());
    QTest::qWait(50);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_TRUE(loaded.isEmpty());
    reader->release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model.reading(); }));
    EXPECT_EQ(loaded, QStringList({"Dossier", "2.gif", "10.gif", "A.gif", "b.gif"}));
}

// Alt+Left, Alt+Right and Alt+Up go back, forward and up; Ctrl+L, "/" and "~" in the list go to
// the name box to type a path; letters in the list find a name; Ctrl+H shows and hides the names
// that begin with a dot.
TEST(FileDialog, KeysMoveAndShowAsInTheSystemsDialogs) {
    Sandbox sandbox;
    const QString folder = sandbox.makeFolder("images");
    sandbox.makeFolder("images/vacances");
    sandbox.makeFolder("images/.cache");
    for (const char* name :
         {"images/alpha.gif", "images/beta.gif", "images/bravo.gif", "images/.x.gif"}) {
        sandbox.writeFile(name, "GIF89a");
    }
    FileDialog dialog(nullptr, "Fichiers Gif|*.gif");
    dialog.setDirectory(folder);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* list = dialog.findChild<QTreeView*>("treeView");
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    EXPECT_EQ(listed(dialog), QStringList({"vacances", "alpha.gif", "beta.gif", "bravo.gif"}));

    dialog.setDirectory(folder + "/vacances");
    QTest::keyClick(name, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(dialog.directory(), folder);
    QTest::keyClick(name, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(dialog.directory(), folder + "/vacances");
    QTest::keyClick(name, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(dialog.directory(), folder);

    listed(dialog);
    list->setFocus();
    QTest::keyClicks(list, "br");
    EXPECT_EQ(list->currentIndex().data().toString(), "bravo.gif");
    for (const char* start : {"/", "~"}) {
        list->setFocus();
        QTest::keyClicks(list, start);
        EXPECT_TRUE(name->hasFocus()) << start;
        EXPECT_EQ(name->text(), start);
    }
    list->setFocus();
    QTest::keyClick(list, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(name->hasFocus());

    QTest::keyClick(name, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(listed(dialog),
              QStringList({".cache", "vacances", ".x.gif", "alpha.gif", "beta.gif", "bravo.gif"}));
    EXPECT_EQ(name->text(), "~"); // Ctrl+H is not a backspace in the name box
    QTest::keyClick(list, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(listed(dialog), QStringList({"vacances", "alpha.gif", "beta.gif", "bravo.gif"}));
}

// F5 reads the folder again. The folder's name is not UTF-8, so that no watcher reads it anew.
TEST(FileDialog, F5ReadsTheFolderAgain) {
    Sandbox sandbox;
    const QString folder =
        frame::paths::decodeName(frame::paths::encodeName(sandbox.makeFolder("x")) + "/\xe9t\xe9");
    ASSERT_EQ(::mkdir(frame::paths::encodeName(folder).constData(), 0755), 0);
    frame::testing::writeNativeFile(folder + "/a.gif", "GIF89a");
    FileDialog dialog(nullptr, "Fichiers Gif|*.gif");
    dialog.setDirectory(folder);
    dialog.show();
    EXPECT_EQ(listed(dialog), QStringList({"a.gif"}));
    frame::testing::writeNativeFile(folder + "/b.gif", "GIF89a");
    QTest::qWait(100);
    EXPECT_EQ(listed(dialog), QStringList({"a.gif"}));
    QTest::keyClick(dialog.findChild<QTreeView*>("treeView"), Qt::Key_F5);
    EXPECT_EQ(listed(dialog), QStringList({"a.gif", "b.gif"}));
    for (const char* file : {"/a.gif", "/b.gif"}) {
        EXPECT_EQ(::unlink(frame::paths::encodeName(folder + file).constData()), 0);
    }
    EXPECT_EQ(::rmdir(frame::paths::encodeName(folder).constData()), 0);
}

// The name box completes from the folder's names as the list shows them; a name that is not
// UTF-8, so completed, is chosen with its own bytes, at one Enter.
TEST(FileDialog, TheNameBoxCompletesFromTheFoldersNames) {
    Sandbox sandbox;
    const QByteArray folder = frame::paths::encodeName(sandbox.makeFolder("latin"));
    const QByteArray names[] = {"\xe9t\xe9.gif", "\xc3\xa9toile.gif",
                                "z\xc3\xa8"
                                "bre.gif"};
    for (const QByteArray& name : names) {
        frame::testing::writeNativeFile(frame::paths::decodeName(folder + '/' + name), name);
    }
    whenOpen([&folder](FileDialog& dialog) {
        dialog.setDirectory(frame::paths::decodeName(folder));
        listed(dialog);
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("ÉT"));
        QCompleter* completer = name->completer();
        ASSERT_NE(completer, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([completer] { return completer->popup()->isVisible(); }));
        const QAbstractItemModel* completions = completer->completionModel();
        QStringList offered;
        QModelIndex latin;
        for (int row = 0; row < completions->rowCount(); ++row) {
            offered << completions->index(row, 0).data().toString();
            if (offered.last() == "été.gif") {
                latin = completions->index(row, 0);
            }
        }
        offered.sort();
        EXPECT_EQ(offered, QStringList({"étoile.gif", "été.gif"}));
        completer->popup()->setCurrentIndex(latin);
        // One Enter takes the completion and chooses the file.
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        EXPECT_EQ(name->text(), "été.gif");
    });
    frame::QtPlatform platform;
    const std::optional<QString> chosen =
        platform.chooseFile(nullptr, "Fichiers Gif|*.gif", QString());
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(frame::paths::nativeName(*chosen), folder + '/' + names[0]);
    for (const QByteArray& name : names) {
        EXPECT_EQ(::unlink(folder + '/' + name), 0);
    }
}

// "Fichiers de type" shows each program's filter with its pattern.
TEST(FileDialog, TheFilterShowsItsPattern) {
    const struct {
        const char* filter;
        const char* shown;
    } cases[] = {
        {"Fichiers Gif|*.gif", "Fichiers Gif (*.gif)"},
        {"Gif |*.gif", "Gif (*.gif)"},
        {"Jpeg|*.jpg", "Jpeg (*.jpg)"},
    };
    for (const auto& test : cases) {
        const FileDialog dialog(nullptr, test.filter);
        EXPECT_EQ(dialog.findChild<QComboBox*>("fileTypeCombo")->currentText(), test.shown);
    }
}

// A FIFO, a device and a link to nowhere are shown as what they are, with no size, and not as
// pictures after their names.
TEST(FileDialog, SpecialFilesAreShownAsWhatTheyAre) {
    Sandbox sandbox;
    const QString folder = sandbox.makeFolder("images");
    sandbox.writeFile("images/a.gif", "GIF89a");
    const QByteArray native = frame::paths::encodeName(folder);
    ASSERT_EQ(::mkfifo(native + "/tube.gif", 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", native + "/zero.gif"), 0);
    ASSERT_EQ(::symlink(native + "/nowhere", native + "/perdu.gif"), 0);
    FileDialog dialog(nullptr, "Fichiers Gif|*.gif");
    dialog.setDirectory(folder);
    EXPECT_EQ(listed(dialog), QStringList({"a.gif", "perdu.gif", "tube.gif", "zero.gif"}));
    const QAbstractItemModel* model = dialog.findChild<QTreeView*>("treeView")->model();
    QStringList types;
    for (int row = 0; row < 4; ++row) {
        types << model->index(row, 2).data().toString();
        EXPECT_EQ(model->index(row, 1).data().toString().isEmpty(), row > 0) << row;
    }
    EXPECT_EQ(types,
              QStringList({"image GIF", "lien symbolique", "tube", "périphérique de caractères"}));
}

// The side bar names the user's desktop and pictures folders as the user's folders file does,
// when they exist, and is wide enough for all its labels.
TEST(FileDialog, SideBarNamesTheUsersFoldersInFull) {
    Sandbox sandbox;
    sandbox.makeFolder("home/Images");
    sandbox.writeFile("home/.config/user-dirs.dirs",
                      "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_PICTURES_DIR=\"$HOME/Images\"\n");
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    FileDialog dialog(nullptr, "Fichiers Gif|*.gif");
    if (!configHome.isNull()) {
        qputenv("XDG_CONFIG_HOME", configHome);
    }
    dialog.show();
    auto* sidebar = dialog.findChild<QListView*>("sidebar");
    const QAbstractItemModel* model = sidebar->model();
    QStringList labels;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        labels << index.data().toString();
        EXPECT_LE(sidebar->sizeHintForIndex(index).width(), sidebar->viewport()->width())
            << labels.last().toStdString();
    }
    EXPECT_EQ(labels, QStringList({"home", "Images", "C:", "/"}));
    EXPECT_EQ(model->index(1, 0).data(Qt::UserRole + 1).toString(), sandbox.home() + "/Images");
}

// In a folder of more names than one batch, the file chosen before becomes current when its row
// comes, and the rows end in order with it in sight.
TEST(FileDialog, AFolderReadInBatchesEndsInOrderWithTheChosenFileCurrent) {
    Sandbox sandbox;
    const QString folder = sandbox.makeFolder("many");
    for (int number = 0; number < 2000; ++number) {
        sandbox.writeFile(QStringLiteral("many/%1.gif").arg(number), "");
    }
    FileDialog dialog(nullptr, "Fichiers Gif|*.gif");
    dialog.selectFile(folder + "/1500.gif");
    dialog.show();
    const QStringList names = listed(dialog);
    ASSERT_EQ(names.size(), 2000);
    EXPECT_EQ(names.mid(0, 3), QStringList({"0.gif", "1.gif", "2.gif"}));
    EXPECT_EQ(names.last(), "1999.gif");
    auto* list = dialog.findChild<QTreeView*>("treeView");
    EXPECT_EQ(list->currentIndex().data().toString(), "1500.gif");
    EXPECT_EQ(list->currentIndex().row(), 1500);
    QTest::qWait(50);
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(list->currentIndex())));
    // Shown whole and selected, so that a name typed replaces it.
    EXPECT_EQ(dialog.findChild<QLineEdit*>("fileNameEdit")->selectedText(), "1500.gif");
}

namespace {

// A folder in which looking at one entry blocks (a FUSE file system that the test starts), as on
// a hung share. The entry blocks until release() or 60 seconds; whatever happens, the folder is
// released and unmounted when this goes.
class BlockingFolder {
public:
    BlockingFolder() {
        const QString python = QStringLiteral("/usr/bin/python3");
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            why_ = "/dev/fuse cannot be used here";
            return;
        }
        if (QProcess::execute(python, {"-c", "import fusepy"}) != 0) {
            why_ = "python3-fusepy is missing";
            return;
        }
        mountPoint_ = directory_.path() + "/dossier";
        QDir().mkpath(mountPoint_);
        process_.start(python,
                       {QStringLiteral(DIALOG_TESTS_DIR "/blocking_folder.py"), mountPoint_});
        if (!waitFor("pret")) {
            why_ = "the FUSE folder could not be mounted: " +
                   QString::fromLocal8Bit(process_.readAllStandardError()).toStdString();
            return;
        }
        mounted_ = true;
    }
    ~BlockingFolder() {
        release();
        if (mounted_) {
            QProcess::execute("fusermount", {"-u", "-z", mountPoint_});
        }
        process_.closeWriteChannel();
        if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const QString& path() const { return mountPoint_; }
    // Whether the blocking entry has been looked at, and whether it has answered.
    bool waitBlocked() { return waitFor("bloque"); }
    bool answered() {
        process_.waitForReadyRead(0);
        said_ += process_.readAllStandardOutput();
        return said_.contains("libere");
    }
    void release() {
        if (process_.state() == QProcess::Running) {
            process_.write("\n");
            process_.waitForBytesWritten(1000);
        }
    }

private:
    bool waitFor(const char* word) {
        return QTest::qWaitFor(
                   [&] {
                       process_.waitForReadyRead(10);
                       said_ += process_.readAllStandardOutput();
                       return said_.contains(word) || process_.state() == QProcess::NotRunning;
                   },
                   30000) &&
               said_.contains(word);
    }
    QTemporaryDir directory_;
    QString mountPoint_;
    QProcess process_;
    QByteArray said_;
    bool mounted_ = false;
    std::string why_;
};

} // namespace

// After a file was chosen in a folder where one entry blocks, the dialog shows at once with the
// entries read so far and says it is still reading; Escape closes it and the program goes on,
// all while the entry still blocks.
TEST(FileDialog, AnEntryThatBlocksNeverHoldsTheWindow) {
    // Each answer comes within this many milliseconds while the entry still blocks; a window
    // that waited for it would take the file system's 60 seconds.
    constexpr qint64 answer = 200;
    const std::function<void(FileDialog&)> closings[] = {
        [](FileDialog& dialog) {
            QTest::keyClick(dialog.findChild<QTreeView*>("treeView"), Qt::Key_Escape);
        },
        [](FileDialog& dialog) {
            dialog.findChild<QDialogButtonBox*>("buttonBox")
                ->button(QDialogButtonBox::Cancel)
                ->click();
        },
    };
    for (const auto& close : closings) {
        Sandbox sandbox;
        BlockingFolder folder;
        if (!folder.mounted()) {
            GTEST_SKIP() << folder.why();
        }
        QElapsedTimer clock;
        qint64 shown = -1;
        qint64 closed = -1;
        whenOpen([&](FileDialog& dialog) {
            shown = clock.elapsed();
            ASSERT_TRUE(folder.waitBlocked());
            auto* list = dialog.findChild<QTreeView*>("treeView");
            EXPECT_TRUE(QTest::qWaitFor([list] { return list->model()->rowCount() == 2; }));
            EXPECT_EQ(list->currentIndex().data().toString(), "a.gif");
            EXPECT_TRUE(dialog.findChild<QLabel*>("readingStatus")->text().startsWith("Lecture"));
            // The window answers: a folder change, then the closing.
            clock.restart();
            dialog.findChild<QToolButton*>("toParentButton")->click();
            EXPECT_EQ(dialog.directory(), QFileInfo(folder.path()).path());
            EXPECT_LT(clock.elapsed(), answer);
            clock.restart();
            close(dialog);
        });
        frame::QtPlatform platform;
        clock.start();
        EXPECT_EQ(platform.chooseFile(nullptr, "Fichiers Gif|*.gif",
                                      frame::paths::toWindows(folder.path() + "/a.gif")),
                  std::nullopt);
        closed = clock.elapsed();
        EXPECT_LT(shown, answer);
        EXPECT_LT(closed, answer);
        EXPECT_FALSE(folder.answered());
    }
}

// Headers clicked while the folder is read order the rows so far, and the whole folder once
// read; the last click wins.
TEST(FolderModel, SortsWhileReadingAndOnceRead) {
    auto reader = std::make_shared<SteeredReader>();
    frame::FolderModel model(nullptr,
                             [reader](const QString& folder, std::size_t size, const auto& take) {
                                 (*reader)(folder, size, take);
                             });
    const auto shown = [&model] {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row) {
            names << model.index(row, 0).data().toString();
        }
        return names;
    };
    model.load("/nowhere", {"*.gif"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.rowCount() == 3; }));
    model.sort(0, Qt::AscendingOrder);
    model.sort(0, Qt::DescendingOrder);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return shown() == QStringList({"Dossier", "b.gif", "10.gif"});
    }));
    reader->release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model.reading(); }));
    EXPECT_EQ(shown(), QStringList({"Dossier", "b.gif", "A.gif", "10.gif", "2.gif"}));
    model.sort(0, Qt::AscendingOrder);
    EXPECT_TRUE(model.reading());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model.reading(); }));
    EXPECT_EQ(shown(), QStringList({"Dossier", "2.gif", "10.gif", "A.gif", "b.gif"}));
}

// The side bar opens its places from the keyboard: the arrows, Enter and Space; Enter on a
// focused tool button presses it, not « Ouvrir ».
TEST(FileDialog, TheSideBarAndToolButtonsAnswerTheKeyboard) {
    Sandbox sandbox;
    const QString images = sandbox.makeFolder("home/Images");
    sandbox.writeFile("home/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Images\"\n");
    sandbox.writeFile("home/a.gif", "GIF89a");
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    FileDialog dialog(nullptr, "Fichiers Gif|*.gif");
    if (!configHome.isNull()) {
        qputenv("XDG_CONFIG_HOME", configHome);
    }
    const QString outside = QFileInfo(sandbox.home()).path(); // in no place of the side bar
    dialog.setDirectory(outside);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* sidebar = dialog.findChild<QListView*>("sidebar");
    sidebar->setFocus(Qt::TabFocusReason); // the focus alone opens nothing
    EXPECT_EQ(dialog.directory(), outside);
    QTest::keyClick(sidebar, Qt::Key_Down);
    EXPECT_EQ(dialog.directory(), images);
    QTest::keyClick(sidebar, Qt::Key_Down);
    EXPECT_EQ(dialog.directory(), frame::paths::driveFolder('c'));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        dialog.setDirectory(sandbox.home());
        dialog.findChild<QTreeView*>("treeView")->setFocus();
        sidebar->setCurrentIndex(sidebar->model()->index(2, 0)); // C:, not opened by itself
        EXPECT_EQ(dialog.directory(), sandbox.home());
        sidebar->setFocus();
        QTest::keyClick(sidebar, key);
        EXPECT_EQ(dialog.directory(), frame::paths::driveFolder('c')) << key;
        EXPECT_TRUE(dialog.isVisible());
    }
    auto* up = dialog.findChild<QToolButton*>("toParentButton");
    up->setFocus();
    QTest::keyClick(up, Qt::Key_Return);
    EXPECT_EQ(dialog.directory(), QFileInfo(frame::paths::driveFolder('c')).path());
    EXPECT_TRUE(dialog.isVisible());
}

// A name typed as the dialog shows it stands for the one entry shown so, a folder as well as a
// file, at every step of a whole path.
TEST(FileDialog, NamesTypedAsShownStandForTheirEntriesAlongAPath) {
    using frame::paths::decodeName;
    Sandbox sandbox;
    const QByteArray latin = frame::paths::encodeName(sandbox.makeFolder("latin"));
    const QByteArray folder = latin + "/\xe9t\xe9"
                                      "dir";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    frame::testing::writeNativeFile(decodeName(folder + "/\xff.gif"), "GIF89a");
    whenOpen([&](FileDialog& dialog) {
        dialog.setDirectory(decodeName(latin));
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        name->setText(QStringLiteral("étédir"));
        dialog.accept();
        EXPECT_EQ(frame::paths::encodeName(dialog.directory()), folder);
        dialog.setDirectory(sandbox.home());
        name->setText(decodeName(latin) + QStringLiteral("/étédir/ÿ.gif"));
        dialog.accept();
    });
    frame::QtPlatform platform;
    const std::optional<QString> chosen =
        platform.chooseFile(nullptr, "Fichiers Gif|*.gif", QString());
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(frame::paths::nativeName(*chosen), folder + "/\xff.gif");
    EXPECT_EQ(::unlink(folder + "/\xff.gif"), 0);
    EXPECT_EQ(::rmdir(folder.constData()), 0);
}

// A path typed in the name box completes from the names of the folder it leads to; a completion
// taken with Enter is acted on at once: a folder is entered.
TEST(FileDialog, PathsCompleteAcrossFoldersAndOneEnterTakesTheCompletion) {
    Sandbox sandbox;
    const QString folder = sandbox.makeFolder("images");
    sandbox.makeFolder("images/data");
    sandbox.makeFolder("images/dates");
    sandbox.writeFile("images/daube.gif", "GIF89a");
    FileDialog dialog(nullptr, "Fichiers Gif|*.gif");
    dialog.setDirectory(sandbox.home());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    name->setFocus();
    QTest::keyClicks(name, folder + "/DAT");
    QCompleter* completer = name->completer();
    ASSERT_TRUE(QTest::qWaitFor([completer] { return completer->popup()->isVisible(); }));
    QStringList offered;
    for (int row = 0; row < completer->completionModel()->rowCount(); ++row) {
        offered << completer->completionModel()->index(row, 0).data().toString();
    }
    EXPECT_EQ(offered, QStringList({folder + "/data/", folder + "/dates/"}));
    QTest::keyClick(completer->popup(), Qt::Key_Down);
    QTest::keyClick(completer->popup(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.directory() == folder + "/data"; }));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(name->text(), "");
    // A name typed whole while its completion shows needs one Enter too.
    QTest::keyClicks(name, folder + "/dates");
    ASSERT_TRUE(QTest::qWaitFor([completer] { return completer->popup()->isVisible(); }));
    QTest::keyClick(completer->popup(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.directory() == folder + "/dates"; }));
}

// A pattern typed in the name box filters the list, shows in « Fichiers de type », and keeps
// filtering in the next folder.
TEST(FileDialog, ATypedPatternFiltersTheList) {
    Sandbox sandbox;
    const QString folder = sandbox.makeFolder("images");
    sandbox.makeFolder("images/sous");
    for (const char* name : {"images/p1.gif", "images/q.gif", "images/P2.txt", "images/sous/p3.gif",
                             "images/sous/r.gif"}) {
        sandbox.writeFile(name, "GIF89a");
    }
    FileDialog dialog(nullptr, "Fichiers Gif|*.gif");
    dialog.setDirectory(folder);
    dialog.show();
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    name->setText("p*");
    dialog.accept();
    EXPECT_EQ(listed(dialog), QStringList({"sous", "p1.gif", "P2.txt"}));
    EXPECT_EQ(dialog.findChild<QComboBox*>("fileTypeCombo")->currentText(), "p*");
    dialog.setDirectory(folder + "/sous");
    EXPECT_EQ(listed(dialog), QStringList({"p3.gif"}));
}

// A folder that changes all the time, faster than it can be read, is still shown whole.
TEST(FileDialog, AFolderThatKeepsChangingIsShownWhole) {
    Sandbox sandbox;
    const QString folder = sandbox.makeFolder("occupe");
    for (int number = 0; number < 2000; ++number) {
        sandbox.writeFile(QStringLiteral("occupe/%1.gif").arg(number), "");
    }
    QTimer changer;
    int changes = 0;
    QObject::connect(&changer, &QTimer::timeout, [&] {
        const QByteArray path = frame::paths::encodeName(folder + "/.en-cours");
        if (++changes % 2 == 1) {
            ::close(::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        } else {
            ::unlink(path.constData());
        }
    });
    changer.start(5);
    FileDialog dialog(nullptr, "Fichiers Gif|*.gif");
    dialog.setDirectory(folder);
    dialog.show();
    auto* model = dialog.findChild<QTreeView*>("treeView")->model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes > 20; }));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !qobject_cast<frame::FolderModel*>(model)->reading(); }, 60000));
    EXPECT_EQ(model->rowCount(), 2000);
    changer.stop();
    ::unlink(frame::paths::encodeName(folder + "/.en-cours").constData());
}
