#include "frame/folder_model.h"

#include "frame/native_name.h"
#include "frame/paths.h"
#include "oslib/name_pattern.h"

#include <QCollator>
#include <QFileIconProvider>
#include <QHash>
#include <QMimeDatabase>
#include <algorithm>

namespace frame {

namespace {

enum Column { nameColumn, sizeColumn, typeColumn, dateColumn, columnCount };

// The type of a file as the system's file types describe it, after its name's extension only:
// the dialog never reads a file to show it.
QString typeOf(const QString& shownName, QHash<QString, QString>& known) {
    const qsizetype dot = shownName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : shownName.mid(dot).toCaseFolded();
    auto found = known.constFind(extension);
    if (found == known.cend()) {
        const QMimeType type =
            QMimeDatabase().mimeTypeForFile(shownName, QMimeDatabase::MatchExtension);
        found = known.insert(extension, type.comment().isEmpty() ? type.name() : type.comment());
    }
    return *found;
}

} // namespace

FolderModel::FolderModel(QObject* parent) : QAbstractTableModel(parent) {
    const QFileIconProvider icons;
    folderIcon_ = icons.icon(QAbstractFileIconProvider::Folder);
    fileIcon_ = icons.icon(QAbstractFileIconProvider::File);
}

void FolderModel::load(const QString& nativeFolder, const QStringList& patterns) {
    std::vector<files::FolderEntry> entries = files::folderContents(nativeFolder);
    std::vector<oslib::NamePattern> matching;
    for (const QString& pattern : patterns) {
        matching.emplace_back(paths::encodeName(pattern).toStdString());
    }
    QHash<QString, QString> types;

    beginResetModel();
    folder_ = nativeFolder;
    rows_.clear();
    for (files::FolderEntry& entry : entries) {
        if (entry.name.startsWith(QLatin1Char('.'))) {
            continue;
        }
        if (!entry.folder) {
            const oslib::CaseFreeName name(paths::encodeName(entry.name).toStdString());
            if (std::none_of(
                    matching.cbegin(), matching.cend(),
                    [&name](const oslib::NamePattern& pattern) { return pattern.matches(name); })) {
                continue;
            }
        }
        QString shown = paths::readableName(entry.name);
        QString type = entry.folder ? QStringLiteral("Dossier") : typeOf(shown, types);
        rows_.push_back({std::move(entry), std::move(shown), std::move(type)});
    }
    order();
    endResetModel();
}

bool FolderModel::isFolder(int row) const {
    return rows_[static_cast<std::size_t>(row)].entry.folder;
}

QString FolderModel::path(int row) const {
    return paths::joinNative(folder_, rows_[static_cast<std::size_t>(row)].entry.name);
}

int FolderModel::rowOfName(const QString& name) const {
    const auto found = std::find_if(rows_.cbegin(), rows_.cend(),
                                    [&name](const Row& row) { return row.entry.name == name; });
    return found == rows_.cend() ? -1 : static_cast<int>(found - rows_.cbegin());
}

int FolderModel::rowOfShownName(const QString& shown) const {
    int result = -1;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (rows_[row].shown == shown) {
            if (result >= 0) {
                return -1;
            }
            result = static_cast<int>(row);
        }
    }
    return result;
}

int FolderModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FolderModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Column::columnCount;
}

QVariant FolderModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    if (role == nameRole) {
        return row.entry.name;
    }
    if (role == Qt::DecorationRole && index.column() == nameColumn) {
        return row.entry.folder ? folderIcon_ : fileIcon_;
    }
    if (role == Qt::TextAlignmentRole && index.column() == sizeColumn) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && !(role == Qt::EditRole && index.column() == nameColumn)) {
        return {};
    }
    switch (index.column()) {
    case nameColumn:
        return row.shown;
    case sizeColumn:
        return row.entry.folder ? QString() : french_.formattedDataSize(row.entry.size);
    case typeColumn:
        return row.type;
    case dateColumn:
        return french_.toString(row.entry.modified, QLocale::ShortFormat);
    default:
        return {};
    }
}

Qt::ItemFlags FolderModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == nameColumn && !renamable_.isEmpty() &&
        rows_[static_cast<std::size_t>(index.row())].entry.name == renamable_) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool FolderModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    emit renameRequested(renamable_, value.toString());
    return false;
}

QVariant FolderModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
    case nameColumn:
        return QStringLiteral("Nom");
    case sizeColumn:
        return QStringLiteral("Taille");
    case typeColumn:
        return QStringLiteral("Type");
    case dateColumn:
        return QStringLiteral("Dernière modification");
    default:
        return {};
    }
}

void FolderModel::sort(int column, Qt::SortOrder order) {
    sortColumn_ = column;
    sortOrder_ = order;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QStringList names;
    for (const QModelIndex& index : before) {
        names << rows_[static_cast<std::size_t>(index.row())].entry.name;
    }
    this->order();
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i) {
        after << index(rowOfName(names[i]), before[i].column());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Folders first, then by the sorted column; names decide between equals, as a reader orders
// them ("2.gif" before "10.gif", letter case aside).
bool FolderModel::before(const Row& a, const Row& b) const {
    if (a.entry.folder != b.entry.folder) {
        return a.entry.folder;
    }
    static const QCollator collator = [] {
        QCollator french(QLocale(QLocale::French, QLocale::France));
        french.setNumericMode(true);
        french.setCaseSensitivity(Qt::CaseInsensitive);
        return french;
    }();
    const auto byColumn = [this](const Row& x, const Row& y) -> int {
        switch (sortColumn_) {
        case sizeColumn:
            return x.entry.size < y.entry.size ? -1 : x.entry.size > y.entry.size ? 1 : 0;
        case typeColumn:
            return collator.compare(x.type, y.type);
        case dateColumn:
            return x.entry.modified < y.entry.modified   ? -1
                   : x.entry.modified > y.entry.modified ? 1
                                                         : 0;
        default:
            return 0;
        }
    };
    int result = byColumn(a, b);
    if (result == 0) {
        result = collator.compare(a.shown, b.shown);
    }
    if (result == 0) {
        result = a.entry.name.compare(b.entry.name);
    }
    return sortOrder_ == Qt::AscendingOrder ? result < 0 : result > 0;
}

void FolderModel::order() {
    std::stable_sort(rows_.begin(), rows_.end(),
                     [this](const Row& a, const Row& b) { return before(a, b); });
}

} // namespace frame
