#pragma once

#include "frame/files/folder_listing.h"
#include "oslib/name_pattern.h"

#include <QAbstractTableModel>
#include <QCollatorSortKey>
#include <QIcon>
#include <QLocale>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace frame {

class Mailbox;

// The open-file dialog's view of one folder: its folders and the files that match the filter,
// in four columns (name, size, type, date of the last change) written in French whatever the
// system's language. Names come from the frame's lossless listing: each row keeps its entry's
// real name, and shows it readably when its bytes are not UTF-8 (paths::readableName). Names
// that begin with a dot are hidden unless asked for. Folders come first in every order. A FIFO,
// a device or a socket (or a link to one) is shown as what it is, with no size.
//
// The folder is read on a worker thread, which also prepares the rows (type, sort keys) and
// puts them in order: the rows come as they are read, in the folder's own order, and take their
// sorted order once the folder has been read whole. Sorting by a column is done on a worker
// thread too. The window's thread never waits for either: a worker that the file system holds
// (a hung share, a blocking entry) is abandoned when the model reads another folder or goes,
// and what it still finds is dropped.
class FolderModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The row's real name, decoded without loss (see native_name.h).
    static constexpr int nameRole = Qt::UserRole + 1;

    // How a folder is read: files::folderContents, or a stand-in that a test steers.
    using Reader =
        std::function<void(const QString& nativeFolder, std::size_t batchSize,
                           const std::function<bool(std::vector<files::FolderEntry>&&)>&)>;

    explicit FolderModel(QObject* parent = nullptr, Reader reader = files::folderContents);
    ~FolderModel() override;

    // Starts reading the folder (native path) anew, to show the files whose names match one of
    // the patterns without regard to case. Returns at once with no rows; they come as they are
    // read. A folder that cannot be read ends its reading with failed().
    void load(const QString& nativeFolder, const QStringList& patterns);
    // Shows nothing, and drops the rows and any reading.
    void clear();
    const QString& folder() const { return folder_; }
    // Whether the folder shown is still being read, or its rows put in order after.
    bool reading() const { return state_ != State::done; }
    // Names that begin with a dot are shown from the next load on.
    void setShowHidden(bool show) { showHidden_ = show; }
    bool showsHidden() const { return showHidden_; }

    bool isFolder(int row) const;
    // The row's native path.
    QString path(int row) const;
    // The row of the entry with this real name, or -1.
    int rowOfName(const QString& name) const;
    // The row of the only entry shown under this text, or -1 when none or several are.
    int rowOfShownName(const QString& shown) const;
    // The one entry whose name may be edited in the list (the folder the dialog has just made);
    // an edit asks for the rename through renameRequested and changes nothing itself.
    void setRenamable(const QString& name) { renamable_ = name; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

signals:
    void renameRequested(const QString& name, const QString& newName);
    // The folder has been read whole and its rows put in order.
    void loaded();
    // The folder could not be read; the model shows no rows.
    void failed(const QString& nativeFolder, const QString& description);

private:
    struct Row {
        files::FolderEntry entry;
        QString shown;
        QString type;
        // The name as the folder listing orders it, so that the list and a folder batch agree.
        oslib::CaseFreeName nameKey;
        QCollatorSortKey typeKey;
    };
    using Rows = std::vector<const Row*>;
    struct Reading;
    enum class State { reading, ordering, done };
    static void order(Rows& rows, int column, Qt::SortOrder direction);
    void stopReading();
    void collect(const Reading* reading);
    void orderAway();
    void ordered(const Rows& rows);
    void rearrange(const std::function<void()>& change);

    Reader reader_;
    // How the workers reach the model while it lives.
    std::shared_ptr<Mailbox> mailbox_;
    // The reading whose rows are shown: it owns them, and outlives the model while its worker
    // runs.
    std::shared_ptr<Reading> reading_;
    State state_ = State::done;
    // Takes the rows read while the reading lasts.
    QTimer collector_;
    // Counts the orders asked for and the times the rows were replaced, so that an order
    // computed meanwhile is dropped.
    unsigned sortGeneration_ = 0;
    unsigned replaced_ = 0;
    bool showHidden_ = false;
    QString folder_;
    Rows rows_;
    QString renamable_;
    int sortColumn_ = 0;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QLocale french_{QLocale::French, QLocale::France};
    QIcon folderIcon_;
    QIcon fileIcon_;
};

} // namespace frame
