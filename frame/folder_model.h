#pragma once

#include "frame/folder_listing.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QLocale>
#include <QStringList>
#include <vector>

namespace frame {

// The open-file dialog's view of one folder: its folders and the files that match the filter,
// in four columns (name, size, type, date of the last change) written in French whatever the
// system's language. Names come from the frame's lossless listing: each row keeps its entry's
// real name, and shows it readably when its bytes are not UTF-8 (paths::readableName). Names
// that begin with a dot are hidden. Folders come first in every order.
class FolderModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The row's real name, decoded without loss (see native_name.h).
    static constexpr int nameRole = Qt::UserRole + 1;

    explicit FolderModel(QObject* parent = nullptr);

    // Reads the folder (native path) anew and shows the files whose names match one of the
    // patterns without regard to case. Throws Failure when the folder cannot be read, and then
    // shows what it showed before.
    void load(const QString& nativeFolder, const QStringList& patterns);
    const QString& folder() const { return folder_; }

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

private:
    struct Row {
        files::FolderEntry entry;
        QString shown;
        QString type;
    };
    bool before(const Row& a, const Row& b) const;
    void order();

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
