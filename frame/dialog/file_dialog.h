#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>
#include <optional>
#include <sys/types.h>

class QAbstractItemView;
class QComboBox;
class QLabel;
class QFileSystemWatcher;
class QLineEdit;
class QListView;
class QModelIndex;
class QPushButton;
class QStackedLayout;
class QStringListModel;
class QToolButton;
class QTreeView;

namespace frame {

class FolderModel;
class Mailbox;

// The open-file dialog of the programs, in French throughout whatever the system's language:
// the folder and its ancestors, back, forward, up and a new folder, a side bar with the home
// folder, the drive folder as "C:" and the root, the folder's list (in detail or as a list),
// the file name box and the filter. The folder is read on a worker thread, its rows shown as they
// come. It renames only the folder it has just made, and removes
// nothing. It lists folders through the frame's lossless listing, so that a file whose name is
// not valid UTF-8 is shown (readably) and chosen with its own bytes. A name typed or picked is
// one name, quotes included. All paths here are native paths decoded without loss.
class FileDialog : public QDialog {
    Q_OBJECT
public:
    // filter is the programs' "description|pattern"; patterns match without regard to case.
    FileDialog(QWidget* parent, const QString& filter);
    ~FileDialog() override;

    QString directory() const;
    // Shows this folder, at once, its rows coming as they are read. One that cannot be read
    // takes the dialog back where it was; once the dialog shows, a message box says why.
    void setDirectory(const QString& folder);
    // Shows the file's folder with the file picked in it. When the folder cannot be read, the
    // name box holds the file's whole path.
    void selectFile(const QString& path);

    // The chosen file's path once the dialog has been accepted.
    QString chosenFile() const { return chosen_; }

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLayout* makeTopRow();
    QWidget* makeViews();
    void makeSideBar();
    void makeFilter(const QString& filter);
    void makeKeys();
    QAbstractItemView* shownView() const;
    bool editing() const;
    void showInDetail(bool detail);

    // place: the folder's place along the way back and forward when the move goes there.
    void enter(const QString& folder, qsizetype place = -1);
    void folderFailed(const QString& folder, const QString& description);
    void showReading();
    void reload();
    void showPlace();
    void pick(const QModelIndex& current);
    void openEntry(const QModelIndex& index);
    void goBy(qsizetype steps);
    void goUp();
    void updateOpenButton();
    void choose(const QString& path);
    QString absolute(const QString& typed) const;
    void filterBy(const QString& pattern);
    void completePath(const QString& text);
    void offer(const QString& typedFolder, const QStringList& offered);
    void makeFolder();
    void renameMadeFolder(const QString& name, const QString& newName);
    // What follows when select() makes a row current: the name box shows its name, or keeps
    // what it shows, or the name is opened for editing in the list.
    enum class Then { pick, keepNameBox, edit };
    void select(const QString& name, Then then = Then::pick);
    void selectWanted(int first, int last);

    FolderModel* files_ = nullptr;
    QComboBox* lookIn_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* forward_ = nullptr;
    QToolButton* up_ = nullptr;
    QToolButton* newFolder_ = nullptr;
    QToolButton* listMode_ = nullptr;
    QToolButton* detailMode_ = nullptr;
    QListView* sidebar_ = nullptr;
    QStackedLayout* views_ = nullptr;
    QTreeView* list_ = nullptr;
    QListView* icons_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QComboBox* types_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QFileSystemWatcher* watcher_ = nullptr;
    QLabel* status_ = nullptr;
    QStringListModel* pathCompletions_ = nullptr;
    std::shared_ptr<Mailbox> mailbox_;
    // The folder part of the typed path whose names the completion offers.
    QString completedFolder_;
    // How many filters the program gave; a typed pattern follows them.
    int filters_ = 0;

    // The folders to show first, in turn, when nothing else is asked for or can be read.
    QStringList starts_;
    // The last folder whose reading listed anything or ended well.
    QString readable_;
    // The file given to selectFile, while its folder is read.
    QString remembered_;
    QStringList history_;
    qsizetype place_ = -1;
    // The way back and forward as it was before the folder being read was entered.
    struct Places {
        QStringList history;
        qsizetype place = -1;
    } before_;
    QStringList patterns_;
    // The real name of the file picked in the list while the name box shows it, or the whole
    // path of the file given to selectFile when its folder cannot be shown.
    QString picked_;
    // The real name of the entry to make current once the folder's reading lists it, and
    // what follows then.
    QString wanted_;
    Then wantedThen_ = Then::pick;
    bool keepNameBox_ = false;
    QString chosen_;
    // The folder this dialog made, while it may still be renamed.
    struct MadeFolder {
        QString path;
        dev_t device = 0;
        ino_t inode = 0;
    };
    std::optional<MadeFolder> made_;
};

} // namespace frame
