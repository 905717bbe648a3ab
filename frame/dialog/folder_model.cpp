#include "frame/dialog/folder_model.h"

#include "frame/files/native_name.h"
#include "frame/files/paths.h"
#include "oslib/folder_reader.h"
#include "oslib/name_pattern.h"

#include <QCollator>
#include <QElapsedTimer>
#include <QFileIconProvider>
#include <QHash>
#include <QMimeDatabase>
#include <algorithm>
#include <future>
#include <iterator>
#include <sys/stat.h>

namespace frame {

namespace {

enum Column { nameColumn, sizeColumn, typeColumn, dateColumn, columnCount };

// The folder is read in batches of this many entries; the first batch's rows go to the window at
// once, later ones gathered over this many milliseconds.
constexpr std::size_t batchSize = 512;
constexpr qint64 sendInterval = 100;

// The type of an entry as the system's file types describe it: a file's after its name's
// extension only (the dialog never reads a file to show it), anything else after its kind.
QString typeOf(mode_t kind, const QString& shownName, QHash<QString, QString>& known) {
    const QMimeDatabase types;
    const auto described = [](const QMimeType& type) {
        return type.comment().isEmpty() ? type.name() : type.comment();
    };
    switch (kind) {
    case S_IFIFO:
        return described(types.mimeTypeForName(QStringLiteral("inode/fifo")));
    case S_IFCHR:
        return described(types.mimeTypeForName(QStringLiteral("inode/chardevice")));
    case S_IFBLK:
        return described(types.mimeTypeForName(QStringLiteral("inode/blockdevice")));
    case S_IFSOCK:
        return described(types.mimeTypeForName(QStringLiteral("inode/socket")));
    case S_IFLNK: // a link that leads nowhere
        return described(types.mimeTypeForName(QStringLiteral("inode/symlink")));
    default:
        break;
    }
    const qsizetype dot = shownName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : shownName.mid(dot).toCaseFolded();
    auto found = known.constFind(extension);
    if (found == known.cend()) {
        found = known.insert(
            extension, described(types.mimeTypeForFile(shownName, QMimeDatabase::MatchExtension)));
    }
    return *found;
}

// Types are ordered as a French reader orders them, letter case aside.
QCollator frenchCollator() {
    QCollator french(QLocale(QLocale::French, QLocale::France));
    french.setNumericMode(true);
    french.setCaseSensitivity(Qt::CaseInsensitive);
    return french;
}

} // namespace

// One reading of a folder, shared by the window and its worker; the window stops it when it
// reads another folder or goes.
struct FolderModel::Reading {
    std::atomic<bool> stopped{false};
};

FolderModel::FolderModel(QObject* parent, Reader reader)
    : QAbstractTableModel(parent), reader_(std::move(reader)) {
    const QFileIconProvider icons;
    folderIcon_ = icons.icon(QAbstractFileIconProvider::Folder);
    fileIcon_ = icons.icon(QAbstractFileIconProvider::File);
}

FolderModel::~FolderModel() {
    stopReading();
}

void FolderModel::stopReading() {
    if (reading_) {
        reading_->stopped = true;
    }
    if (worker_.joinable()) {
        worker_.join();
    }
    reading_.reset();
}

void FolderModel::load(const QString& nativeFolder, const QStringList& patterns) {
    std::vector<oslib::NamePattern> matching;
    for (const QString& pattern : patterns) {
        matching.emplace_back(paths::encodeName(pattern).toStdString());
    }
    auto reading = std::make_shared<Reading>();
    std::promise<void> opened;
    std::future<void> open = opened.get_future();
    // The worker prepares each batch's rows, sends them on, and at the end sends them all in
    // the order asked for when the reading began.
    std::thread worker([this, reader = reader_, nativeFolder, matching = std::move(matching),
                        showHidden = showHidden_, column = sortColumn_, direction = sortOrder_,
                        reading, opened = std::move(opened)]() mutable {
        const QCollator collator = frenchCollator();
        QHash<QString, QString> types;
        std::vector<Row> all;
        // Rows wait here to go to the window: the first at once, then at most every
        // sendInterval, so that a large folder costs the window few updates.
        std::vector<Row> unsent;
        QElapsedTimer sent;
        const auto send = [&] {
            QMetaObject::invokeMethod(
                this,
                [this, reading, rows = std::move(unsent)]() mutable {
                    append(reading.get(), std::move(rows));
                },
                Qt::QueuedConnection);
            unsent.clear();
            sent.start();
        };
        bool isOpen = false;
        const auto take = [&](std::vector<files::FolderEntry>&& entries) {
            if (!isOpen) {
                opened.set_value();
                isOpen = true;
            }
            const std::size_t first = all.size();
            for (files::FolderEntry& entry : entries) {
                if (reading->stopped) {
                    return false;
                }
                oslib::CaseFreeName name(paths::encodeName(entry.name).toStdString());
                if (!showHidden && oslib::is_hidden(name.name)) {
                    continue;
                }
                if (!entry.folder) {
                    if (std::none_of(matching.cbegin(), matching.cend(),
                                     [&name](const oslib::NamePattern& pattern) {
                                         return pattern.matches(name);
                                     })) {
                        continue;
                    }
                }
                QString shown = paths::readableName(entry.name);
                QString type =
                    entry.folder ? QStringLiteral("Dossier") : typeOf(entry.type, shown, types);
                QCollatorSortKey typeKey = collator.sortKey(type);
                all.push_back({std::move(entry), std::move(shown), std::move(type), std::move(name),
                               std::move(typeKey)});
            }
            unsent.insert(unsent.end(), all.cbegin() + static_cast<std::ptrdiff_t>(first),
                          all.cend());
            if (!sent.isValid() || sent.elapsed() >= sendInterval) {
                send();
            }
            return !reading->stopped;
        };
        try {
            reader(nativeFolder, batchSize, take);
        } catch (...) {
            if (!isOpen) {
                opened.set_exception(std::current_exception());
                return;
            }
        }
        if (!isOpen) {
            opened.set_value();
        }
        if (reading->stopped) {
            return;
        }
        if (!unsent.empty()) {
            send();
        }
        FolderModel::order(all, column, direction);
        QMetaObject::invokeMethod(
            this,
            [this, reading, all = std::move(all), column, direction]() mutable {
                finish(reading.get(), std::move(all), column, direction);
            },
            Qt::QueuedConnection);
    });
    try {
        open.get();
    } catch (...) {
        worker.join();
        throw;
    }
    stopReading();
    worker_ = std::move(worker);
    reading_ = std::move(reading);
    beginResetModel();
    folder_ = nativeFolder;
    rows_.clear();
    endResetModel();
}

void FolderModel::append(const Reading* reading, std::vector<Row>&& rows) {
    if (reading != reading_.get() || rows.empty()) {
        return;
    }
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    std::move(rows.begin(), rows.end(), std::back_inserter(rows_));
    endInsertRows();
}

// The folder's rows in order replace the same rows as they came. A header clicked meanwhile
// asked for another order, which they take here.
void FolderModel::finish(const Reading* reading, std::vector<Row>&& rows, int column,
                         Qt::SortOrder direction) {
    if (reading != reading_.get()) {
        return;
    }
    if (column != sortColumn_ || direction != sortOrder_) {
        FolderModel::order(rows, sortColumn_, sortOrder_);
    }
    rearrange([this, &rows] { rows_ = std::move(rows); });
    if (worker_.joinable()) {
        worker_.join();
    }
    reading_.reset();
    emit loaded();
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
        return row.entry.type == S_IFREG ? french_.formattedDataSize(row.entry.size) : QString();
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
    rearrange([this] { FolderModel::order(rows_, sortColumn_, sortOrder_); });
}

// Changes the order of the rows; the views' current and selected rows follow their names.
void FolderModel::rearrange(const std::function<void()>& change) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QStringList names;
    for (const QModelIndex& index : before) {
        names << rows_[static_cast<std::size_t>(index.row())].entry.name;
    }
    change();
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i) {
        after << index(rowOfName(names[i]), before[i].column());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Folders first, then by the column; names decide between equals.
void FolderModel::order(std::vector<Row>& rows, int column, Qt::SortOrder direction) {
    const auto byColumn = [column](const Row& x, const Row& y) -> int {
        switch (column) {
        case sizeColumn:
            return x.entry.size < y.entry.size ? -1 : x.entry.size > y.entry.size ? 1 : 0;
        case typeColumn:
            return x.typeKey.compare(y.typeKey);
        case dateColumn:
            return x.entry.modified < y.entry.modified   ? -1
                   : x.entry.modified > y.entry.modified ? 1
                                                         : 0;
        default:
            return 0;
        }
    };
    std::stable_sort(rows.begin(), rows.end(), [&byColumn, direction](const Row& a, const Row& b) {
        if (a.entry.folder != b.entry.folder) {
            return a.entry.folder;
        }
        int result = byColumn(a, b);
        if (result == 0) {
            result = a.nameKey < b.nameKey ? -1 : b.nameKey < a.nameKey ? 1 : 0;
        }
        return direction == Qt::AscendingOrder ? result < 0 : result > 0;
    });
}

} // namespace frame
