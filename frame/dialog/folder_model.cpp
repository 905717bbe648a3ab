#include "frame/dialog/folder_model.h"

#include "frame/background_work.h"
#include "frame/dialog/mailbox.h"
#include "frame/failure.h"
#include "frame/files/native_name.h"
#include "frame/files/paths.h"
#include "oslib/folder_reader.h"
#include "oslib/name_pattern.h"

#include <QCollator>
#include <QFileIconProvider>
#include <QHash>
#include <QMimeDatabase>
#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <sys/stat.h>

namespace frame {

namespace {

enum Column { nameColumn, sizeColumn, typeColumn, dateColumn, columnCount };

// The rows read go to the window at once when they are the first, then every this many
// milliseconds, so that a large folder costs the window few updates.
constexpr int collectInterval = 100;

// The type of an entry as the system's file types describe it: a file's after its name's
// extension only (the dialog never reads a file to show it), anything else after its kind.
QString typeOf(mode_t kind, const QString& extension) {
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
        return described(
            types.mimeTypeForFile(QStringLiteral("x") + extension, QMimeDatabase::MatchExtension));
    }
}

// Types are ordered as a French reader orders them, letter case aside.
QCollator frenchCollator() {
    QCollator french(QLocale(QLocale::French, QLocale::France));
    french.setNumericMode(true);
    french.setCaseSensitivity(Qt::CaseInsensitive);
    return french;
}

} // namespace

// One reading of a folder. Its worker makes the rows and keeps them; the window gets their
// addresses, which stay valid while the reading grows (a deque never moves what it holds).
struct FolderModel::Reading {
    std::atomic<bool> stopped{false};
    std::deque<Row> rows; // the worker's alone
    int column = 0;
    Qt::SortOrder direction = Qt::AscendingOrder;

    std::mutex mutex; // over what follows
    Rows ready;       // made and not yet taken by the window
    bool done = false;
    std::optional<QString> failure;
    Rows all; // once done: every row, in the order asked for when the reading began
};

FolderModel::FolderModel(QObject* parent, Reader reader)
    : QAbstractTableModel(parent), reader_(std::move(reader)), mailbox_(Mailbox::of(this)) {
    const QFileIconProvider icons;
    folderIcon_ = icons.icon(QAbstractFileIconProvider::Folder);
    fileIcon_ = icons.icon(QAbstractFileIconProvider::File);
    collector_.setInterval(collectInterval);
    connect(&collector_, &QTimer::timeout, this, [this] { collect(reading_.get()); });
}

FolderModel::~FolderModel() {
    mailbox_->close();
    stopReading();
}

// The reading is left to end on its own: the window never waits for a worker, which may be
// held by the file system.
void FolderModel::stopReading() {
    collector_.stop();
    if (reading_) {
        reading_->stopped = true;
    }
}

void FolderModel::load(const QString& nativeFolder, const QStringList& patterns) {
    std::vector<oslib::NamePattern> matching;
    for (const QString& pattern : patterns) {
        matching.emplace_back(paths::encodeName(pattern).toStdString());
    }
    auto reading = std::make_shared<Reading>();
    reading->column = sortColumn_;
    reading->direction = sortOrder_;
    startBackgroundWork([model = this, reader = reader_, mailbox = mailbox_, nativeFolder,
                         matching = std::move(matching), showHidden = showHidden_, reading] {
        const auto wake = [&mailbox, &reading, model] {
            mailbox->post([model, reading] { model->collect(reading.get()); });
        };
        const QCollator collator = frenchCollator();
        // Each kind of entry's type and its sort key, made once: rows share them.
        QHash<QString, std::pair<QString, QCollatorSortKey>> types;
        bool taken = false;
        const auto take = [&](std::vector<files::FolderEntry>&& entries) {
            taken = true;
            for (files::FolderEntry& entry : entries) {
                if (reading->stopped) {
                    return false;
                }
                oslib::CaseFreeName name(paths::encodeName(entry.name).toStdString());
                if (!showHidden && oslib::is_hidden(name.name)) {
                    continue;
                }
                if (!entry.folder && std::none_of(matching.cbegin(), matching.cend(),
                                                  [&name](const oslib::NamePattern& pattern) {
                                                      return pattern.matches(name);
                                                  })) {
                    continue;
                }
                QString shown = paths::readableName(entry.name);
                const qsizetype dot = shown.lastIndexOf(QLatin1Char('.'));
                const mode_t kind = entry.folder ? S_IFDIR : entry.type;
                const QString extension =
                    kind == S_IFREG && dot >= 0 ? shown.mid(dot).toCaseFolded() : QString();
                const QString typeKey = QString::number(kind) + extension;
                auto type = types.constFind(typeKey);
                if (type == types.cend()) {
                    const QString text =
                        entry.folder ? QStringLiteral("Dossier") : typeOf(kind, extension);
                    type = types.insert(typeKey, {text, collator.sortKey(text)});
                }
                reading->rows.push_back({std::move(entry), std::move(shown), type->first,
                                         std::move(name), type->second});
                const std::lock_guard lock(reading->mutex);
                reading->ready.push_back(&reading->rows.back());
                if (reading->ready.size() == 1 && reading->rows.size() == 1) {
                    wake(); // the first row shows at once
                }
            }
            return !reading->stopped;
        };
        std::optional<QString> failure;
        try {
            // One entry at a time, so that what has been read shows even while the next
            // entry keeps the file system busy.
            reader(nativeFolder, 1, take);
        } catch (const Failure& error) {
            if (!taken) {
                failure = error.description();
            }
        } catch (const std::exception& error) {
            if (!taken) {
                failure = QString::fromLocal8Bit(error.what());
            }
        }
        if (reading->stopped) {
            return;
        }
        Rows all;
        all.reserve(reading->rows.size());
        for (const Row& row : reading->rows) {
            all.push_back(&row);
        }
        FolderModel::order(all, reading->column, reading->direction);
        {
            const std::lock_guard lock(reading->mutex);
            reading->all = std::move(all);
            reading->failure = std::move(failure);
            reading->done = true;
        }
        wake();
    });

    beginResetModel();
    rows_.clear();
    folder_ = nativeFolder;
    stopReading();
    reading_ = std::move(reading);
    state_ = State::reading;
    ++replaced_;
    endResetModel();
    collector_.start();
}

void FolderModel::clear() {
    beginResetModel();
    rows_.clear();
    rows_.shrink_to_fit();
    folder_.clear();
    stopReading();
    reading_.reset();
    state_ = State::done;
    ++replaced_;
    endResetModel();
}

// Takes the rows read since the last time; at the end, the rows in order replace them as they
// came, or, when a header was clicked meanwhile, are put in the order it asked for.
void FolderModel::collect(const Reading* reading) {
    if (reading != reading_.get() || state_ != State::reading) {
        return;
    }
    Rows ready;
    Rows all;
    bool done = false;
    std::optional<QString> failure;
    {
        const std::lock_guard lock(reading_->mutex);
        ready.swap(reading_->ready);
        done = reading_->done;
        if (done) {
            all = std::move(reading_->all);
            failure = std::move(reading_->failure);
        }
    }
    if (!ready.empty()) {
        const int first = rowCount();
        beginInsertRows({}, first, first + static_cast<int>(ready.size()) - 1);
        rows_.insert(rows_.end(), ready.cbegin(), ready.cend());
        endInsertRows();
    }
    if (!done) {
        return;
    }
    collector_.stop();
    if (failure) {
        state_ = State::done;
        emit failed(folder_, *failure);
        return;
    }
    if (reading_->column != sortColumn_ || reading_->direction != sortOrder_) {
        state_ = State::ordering;
        orderAway();
        return;
    }
    ++replaced_;
    rearrange([this, &all] { rows_ = std::move(all); });
    state_ = State::done;
    emit loaded();
}

// Puts the rows in the order asked for on a worker; the window goes on meanwhile.
void FolderModel::orderAway() {
    const unsigned generation = ++sortGeneration_;
    startBackgroundWork([model = this, mailbox = mailbox_, keep = reading_, rows = rows_,
                         column = sortColumn_, direction = sortOrder_, generation,
                         base = replaced_]() mutable {
        FolderModel::order(rows, column, direction);
        mailbox->post([model, generation, base, rows = std::move(rows)] {
            if (generation == model->sortGeneration_ && base == model->replaced_) {
                model->ordered(rows);
            }
        });
    });
}

// The rows in order replace them; rows read while the order was computed follow, as they came.
void FolderModel::ordered(const Rows& rows) {
    Rows arranged = rows;
    arranged.insert(arranged.end(), rows_.cbegin() + static_cast<std::ptrdiff_t>(rows.size()),
                    rows_.cend());
    rearrange([this, &arranged] { rows_ = std::move(arranged); });
    if (state_ == State::ordering) {
        state_ = State::done;
        emit loaded();
    }
}

bool FolderModel::isFolder(int row) const {
    return rows_[static_cast<std::size_t>(row)]->entry.folder;
}

QString FolderModel::path(int row) const {
    return paths::joinNative(folder_, rows_[static_cast<std::size_t>(row)]->entry.name);
}

int FolderModel::rowOfName(const QString& name) const {
    const auto found = std::find_if(rows_.cbegin(), rows_.cend(),
                                    [&name](const Row* row) { return row->entry.name == name; });
    return found == rows_.cend() ? -1 : static_cast<int>(found - rows_.cbegin());
}

int FolderModel::rowOfShownName(const QString& shown) const {
    int result = -1;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (rows_[row]->shown == shown) {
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
    const Row& row = *rows_[static_cast<std::size_t>(index.row())];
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
        rows_[static_cast<std::size_t>(index.row())]->entry.name == renamable_) {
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
    // While the folder is read, the rows so far take the order; the rest take it at the end.
    if (state_ != State::reading) {
        state_ = State::ordering;
    }
    orderAway();
}

// Changes the order of the rows; the views' current and selected rows follow them.
void FolderModel::rearrange(const std::function<void()>& change) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    Rows held;
    for (const QModelIndex& index : before) {
        held.push_back(rows_[static_cast<std::size_t>(index.row())]);
    }
    change();
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const auto found =
            std::find(rows_.cbegin(), rows_.cend(), held[static_cast<std::size_t>(i)]);
        after << (found == rows_.cend()
                      ? QModelIndex()
                      : index(static_cast<int>(found - rows_.cbegin()), before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Folders first, then by the column; names decide between equals.
void FolderModel::order(Rows& rows, int column, Qt::SortOrder direction) {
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
    std::stable_sort(rows.begin(), rows.end(), [&byColumn, direction](const Row* a, const Row* b) {
        if (a->entry.folder != b->entry.folder) {
            return a->entry.folder;
        }
        int result = byColumn(*a, *b);
        if (result == 0) {
            result = a->nameKey < b->nameKey ? -1 : b->nameKey < a->nameKey ? 1 : 0;
        }
        return direction == Qt::AscendingOrder ? result < 0 : result > 0;
    });
}

} // namespace frame
