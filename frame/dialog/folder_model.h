#pragma once

#include "frame/files/folder_listing.h"
#include "oslib/name_pattern.h"

#include <QAbstractTableModel>
#include <QCollatorSortKey>
#include <QIcon>
#include <QLocale>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace frame {

// The open-file dialog's view of one folder: its folders and the files that match the filter,
// in four columns (name, size, type, date of the last change) written in French whatever the
// system's language. Names come from the frame's lossless listing: each row keeps its entry's
// real name, and shows it readably when its bytes are not UTF-8 (paths::readableName). Names
// that begin with a dot are hidden unless asked for. Folders come first in every order. A FIFO,
// a device or a socket (or a link to one) is shown as what it is, with no size.
//
// The folder is read on a worker thread, which also prepares the rows (type, sort keys) and
// puts them in order: the rows come in batches as they are read, in the folder's own order, and
// take their sorted order once the folder has been read whole.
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
    // the patterns without regard to case. Returns once the folder has been opened; throws
    // Failure when it cannot be read, and then shows what it showed before.
    void load(const QString& nativeFolder, const QStringList& patterns);
    const QString& folder() const { return folder_; }
    // Whether the folder shown is still being read.
    bool reading() const { return reading_ != nullptr; }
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

private:
    struct Row {
        files::FolderEntry entry;
        QString shown;
        QString type;
        // The name as the folder listing orders it, so that the list and a folder batch agree.
        oslib::CaseFreeName nameKey;
        QCollatorSortKey typeKey;
    };
    struct Reading;
    static void order(std::vector<Row>& rows, int column, Qt::SortOrder direction);
    void stopReading();
    void append(const Reading* reading, std::vector<Row>&& rows);
    void finish(const Reading* reading, std::vector<Row>&& rows, int column,
                Qt::SortOrder direction);
    void rearrange(const std::function<void()>& change);

    Reader reader_;
    std::shared_ptr<Reading> reading_;
    std::thread worker_;
    bool showHidden_ = false;
    QString folder_;
    std::vector<Row> rows_;
    QString renamable_;
    int sortColumn_ = 0;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QLocale french_{QLocale::French, QLocale::France};
    QIcon folderIcon_;
    QIcon fileIcon_;
};

} // namespace frame
