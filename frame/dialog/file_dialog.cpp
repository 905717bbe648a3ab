#include "frame/dialog/file_dialog.h"

#include "frame/background_work.h"
#include "frame/dialog/folder_model.h"
#include "frame/dialog/mailbox.h"
#include "frame/dialog/places.h"
#include "frame/failure.h"
#include "frame/files/folder_listing.h"
#include "frame/files/native_name.h"
#include "frame/files/paths.h"
#include "oslib/folder_reader.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileSystemWatcher>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace frame {

namespace {

// How long a folder's changes pause before it is read again, in milliseconds.
constexpr int changeDelay = 200;

// The side bar's entries keep their folder beside their display text.
constexpr int folderRole = Qt::UserRole + 1;

QString parentOf(const QString& folder) {
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : folder.left(slash);
}

bool isFolder(const QString& path) {
    struct stat info {};
    return ::stat(paths::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const QString& path) {
    struct stat info {};
    return ::lstat(paths::encodeName(path).constData(), &info) == 0;
}

// The one entry of the folder whose name shows as this text (each byte that is not UTF-8 as its
// Latin-1 letter), or an empty string when none or several do.
QString onlyNameShownAs(const QString& folder, const QString& shown) {
    oslib::FolderReader reader(paths::encodeName(folder).toStdString(),
                               oslib::HiddenNames::included);
    QString found;
    while (const dirent* entry = reader.next()) {
        const QString name = paths::decodeName(entry->d_name);
        if (paths::readableName(name) == shown) {
            if (!found.isEmpty()) {
                return {};
            }
            found = name;
        }
    }
    return found;
}

// An absolute path as the user means it when typing names as the dialog shows them: each part
// that names nothing stands for the one entry of its folder shown so.
QString meantPath(const QString& path) {
    QString meant;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString folder = meant.isEmpty() ? QStringLiteral("/") : meant;
        QString next = meant + QLatin1Char('/') + part;
        if (!exists(next)) {
            const QString name = onlyNameShownAs(folder, part);
            if (!name.isEmpty()) {
                next = meant + QLatin1Char('/') + name;
            }
        }
        meant = next;
    }
    return meant.isEmpty() ? QStringLiteral("/") : meant;
}

// The process's current folder, with its own bytes.
QString currentFolder() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? paths::decodeName(buffer) : QString();
}

QToolButton* toolButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                        const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(parent->style()->standardIcon(icon, nullptr, parent));
    button->setToolTip(tip);
    // A button shown by its icon alone is named by its tip.
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

FileDialog::FileDialog(QWidget* parent, const QString& filter)
    : QDialog(parent), mailbox_(Mailbox::of(this)) {
    setWindowTitle(QStringLiteral("Ouvrir"));
    setSizeGripEnabled(true);
    files_ = new FolderModel(this);
    watcher_ = new QFileSystemWatcher(this);
    // The folder is read again when it changes: once its changes pause, once the reading under
    // way has ended (a folder that changes all the time is still shown whole), and not while a
    // name is being edited in the list (reading it would close the editor).
    auto* changed = new QTimer(this);
    changed->setSingleShot(true);
    changed->setInterval(changeDelay);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, changed, qOverload<>(&QTimer::start));
    connect(changed, &QTimer::timeout, this, [this, changed] {
        if (editing() || files_->reading()) {
            changed->start();
        } else {
            reload();
        }
    });

    auto* grid = new QGridLayout(this);
    auto* lookInLabel = new QLabel(QStringLiteral("Voir dans :"), this);
    grid->addWidget(lookInLabel, 0, 0);
    grid->addLayout(makeTopRow(), 0, 1, 1, 2);

    grid->addWidget(makeViews(), 1, 0, 1, 3);
    // Says that the folder is still being read, so that a list that stays short (a folder on a
    // slow or hung share) is not taken for the whole folder.
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("readingStatus"));
    status_->setMinimumHeight(status_->fontMetrics().height());
    grid->addWidget(status_, 2, 0, 1, 3);
    grid->setRowStretch(1, 1); // the list takes the room the dialog is given

    auto* nameLabel = new QLabel(QStringLiteral("&Nom de fichier :"), this);
    nameEdit_ = new QLineEdit(this);
    nameEdit_->setObjectName(QStringLiteral("fileNameEdit"));
    nameLabel->setBuddy(nameEdit_);
    grid->addWidget(nameLabel, 3, 0);
    grid->addWidget(nameEdit_, 3, 1);
    connect(nameEdit_, &QLineEdit::textChanged, this, &FileDialog::updateOpenButton);
    // The user's own typing outruns a row still to be picked.
    connect(nameEdit_, &QLineEdit::textEdited, this, [this] { wanted_.clear(); });
    // Names typed complete from the folder's, as the list shows them; one so completed stands
    // for the entry shown so, whatever its bytes.
    // Names with "/" complete across folders. A completion taken is acted on at once, as Enter
    // would.
    auto* completer = new QCompleter(files_, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setModelSorting(QCompleter::UnsortedModel);
    nameEdit_->setCompleter(completer);
    pathCompletions_ = new QStringListModel(this);
    connect(nameEdit_, &QLineEdit::textEdited, this, &FileDialog::completePath);
    connect(
        completer, qOverload<const QString&>(&QCompleter::activated), this, [this] { accept(); },
        Qt::QueuedConnection);
    // Enter while the completions show and none is picked would only close them: it acts on
    // the name as typed, as it does when none show.
    connect(nameEdit_, &QLineEdit::returnPressed, this, [this, completer] {
        if (completer->popup()->isVisible() && !completer->popup()->currentIndex().isValid()) {
            QMetaObject::invokeMethod(this, &FileDialog::accept, Qt::QueuedConnection);
        }
    });

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, Qt::Vertical, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    openButton_ = buttons->button(QDialogButtonBox::Open);
    openButton_->setText(QStringLiteral("&Ouvrir"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    connect(buttons, &QDialogButtonBox::accepted, this, &FileDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FileDialog::reject);
    grid->addWidget(buttons, 3, 2, 2, 1);

    grid->addWidget(new QLabel(QStringLiteral("Fichiers de type :"), this), 4, 0);
    makeFilter(filter);
    grid->addWidget(types_, 4, 1);

    for (const QString& start : {currentFolder(), QDir::homePath(), QStringLiteral("/")}) {
        if (!start.isEmpty()) {
            starts_ << start;
        }
    }
    makeKeys();
    updateOpenButton();
    nameEdit_->setFocus();
    resize(760, 440);
}

// The folder's rows and the views' records of them go with the dialog, and the memory they took
// is given back to the system rather than kept for the program's later use.
FileDialog::~FileDialog() {
    mailbox_->close();
    files_->clear();
    // Once the dialog's widgets have gone too.
    QTimer::singleShot(0, [] { ::malloc_trim(0); });
}

// Nothing asked for: the dialog opens in the first place to start from that can be read.
void FileDialog::showEvent(QShowEvent* event) {
    if (files_->folder().isEmpty() && !starts_.isEmpty()) {
        enter(starts_.takeFirst());
    }
    QDialog::showEvent(event);
}

// The keys of the system's dialogs: Alt+Left, Alt+Right and Alt+Up go back, forward and up,
// Ctrl+L goes to the name box to type a path, Ctrl+H shows or hides the names that begin with a
// dot, F5 reads the folder again.
void FileDialog::makeKeys() {
    const auto onKey = [this](QKeyCombination keys, const std::function<void()>& action) {
        connect(new QShortcut(QKeySequence(keys), this), &QShortcut::activated, this, action);
    };
    onKey(Qt::ALT | Qt::Key_Left, [this] { goBy(-1); });
    onKey(Qt::ALT | Qt::Key_Right, [this] { goBy(1); });
    onKey(Qt::ALT | Qt::Key_Up, [this] { goUp(); });
    onKey(Qt::CTRL | Qt::Key_L, [this] {
        nameEdit_->setFocus(Qt::ShortcutFocusReason);
        nameEdit_->selectAll();
    });
    onKey(Qt::CTRL | Qt::Key_H, [this] {
        files_->setShowHidden(!files_->showsHidden());
        reload();
    });
    onKey(Qt::Key_F5, [this] { reload(); });
}

// The folder box with its ancestors, then back, forward, up, a new folder and the two views.
QLayout* FileDialog::makeTopRow() {
    lookIn_ = new QComboBox(this);
    lookIn_->setObjectName(QStringLiteral("lookInCombo"));
    lookIn_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(lookIn_, &QComboBox::activated, this,
            [this](int index) { enter(lookIn_->itemData(index).toString()); });
    back_ = toolButton(this, "backButton", QStyle::SP_ArrowBack, QStringLiteral("Précédent"));
    forward_ =
        toolButton(this, "forwardButton", QStyle::SP_ArrowForward, QStringLiteral("Suivant"));
    up_ = toolButton(this, "toParentButton", QStyle::SP_FileDialogToParent,
                     QStringLiteral("Dossier parent"));
    newFolder_ = toolButton(this, "newFolderButton", QStyle::SP_FileDialogNewFolder,
                            QStringLiteral("Créer un nouveau dossier"));
    listMode_ = toolButton(this, "listModeButton", QStyle::SP_FileDialogListView,
                           QStringLiteral("Affichage liste"));
    detailMode_ = toolButton(this, "detailModeButton", QStyle::SP_FileDialogDetailedView,
                             QStringLiteral("Affichage détaillé"));
    listMode_->setCheckable(true);
    detailMode_->setCheckable(true);
    detailMode_->setChecked(true);
    connect(back_, &QToolButton::clicked, this, [this] { goBy(-1); });
    connect(forward_, &QToolButton::clicked, this, [this] { goBy(1); });
    connect(up_, &QToolButton::clicked, this, &FileDialog::goUp);
    connect(newFolder_, &QToolButton::clicked, this, &FileDialog::makeFolder);
    connect(listMode_, &QToolButton::clicked, this, [this] { showInDetail(false); });
    connect(detailMode_, &QToolButton::clicked, this, [this] { showInDetail(true); });

    auto* row = new QHBoxLayout;
    row->addWidget(lookIn_);
    for (QToolButton* button : {back_, forward_, up_, newFolder_, listMode_, detailMode_}) {
        button->installEventFilter(this);
        row->addWidget(button);
    }
    return row;
}

// The side bar beside the folder's list, which shows in detail or as a list; both views share
// the current row.
QWidget* FileDialog::makeViews() {
    auto* splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setChildrenCollapsible(false);
    makeSideBar();
    splitter->addWidget(sidebar_);
    // One view shows at a time, in a plain frame: a stacked widget is a "layered pane" that
    // screen readers speak between the side bar and the list.
    auto* views = new QWidget(splitter);
    views->setObjectName(QStringLiteral("views"));
    views_ = new QStackedLayout(views);
    views_->setContentsMargins(0, 0, 0, 0);

    list_ = new QTreeView(views);
    list_->setObjectName(QStringLiteral("treeView"));
    list_->setAccessibleName(QStringLiteral("Fichiers, affichage détaillé"));
    list_->setModel(files_);
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setUniformRowHeights(true);
    list_->setSortingEnabled(true);
    list_->sortByColumn(0, Qt::AscendingOrder);
    // The name column takes the room that the size, type and date leave; those three are as
    // wide as their widest text, header included, among the rows in sight and a few pages more:
    // measuring every row of a large folder each time rows come would hold the window.
    QHeaderView* header = list_->header();
    header->setStretchLastSection(false);
    header->setResizeContentsPrecision(64);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < files_->columnCount(); ++column) {
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    icons_ = new QListView(views);
    icons_->setObjectName(QStringLiteral("listView"));
    icons_->setAccessibleName(QStringLiteral("Fichiers, affichage liste"));
    icons_->setModel(files_);
    icons_->setSelectionModel(list_->selectionModel());
    icons_->setFlow(QListView::TopToBottom);
    icons_->setWrapping(true);
    icons_->setResizeMode(QListView::Adjust);
    icons_->setIconSize(QSize(16, 16));
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(list_), static_cast<QAbstractItemView*>(icons_)}) {
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::EditKeyPressed);
        // A delegate of its own: the shared default one would send each view the other's edits.
        view->setItemDelegate(new QStyledItemDelegate(view));
        view->installEventFilter(this);
        connect(view, &QAbstractItemView::doubleClicked, this, &FileDialog::openEntry);
        views_->addWidget(view);
    }
    views_->setCurrentWidget(list_);
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &FileDialog::pick);
    connect(files_, &FolderModel::renameRequested, this, &FileDialog::renameMadeFolder,
            Qt::QueuedConnection);

    connect(files_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                readable_ = files_->folder();
                showReading();
                selectWanted(first, last);
            });
    // Once the rows are in order, the current one is brought into sight.
    connect(files_, &FolderModel::loaded, this, [this] {
        wanted_.clear();
        readable_ = files_->folder();
        showReading();
        if (list_->currentIndex().isValid()) {
            shownView()->scrollTo(list_->currentIndex());
        }
    });
    connect(files_, &FolderModel::failed, this, &FileDialog::folderFailed);
    connect(files_, &QAbstractItemModel::modelReset, this, &FileDialog::showReading);

    // The side bar is as wide as its widest label.
    splitter->setStretchFactor(1, 1);
    const int sideBarWidth = sidebar_->sizeHintForColumn(0) + 2 * sidebar_->frameWidth() +
                             style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    sidebar_->setMinimumWidth(sideBarWidth);
    splitter->setSizes({sideBarWidth, 760 - sideBarWidth});
    return splitter;
}

// The home folder, the desktop and pictures folders under the names the user's folders give
// them (their own names: "Bureau", "Images", ...) when they are set apart from home, the drive
// folder under the name the programs give it ("C:"), and the root.
void FileDialog::makeSideBar() {
    // Using the drive makes its folder, so that the entry leads somewhere from the start.
    QString driveFolder = paths::driveFolder(QLatin1Char('c'));
    try {
        driveFolder = paths::toNative(QStringLiteral("c:\\"));
    } catch (const Failure&) {
    }
    auto* places = new QStandardItemModel(this);
    for (const Place& entry : sideBarPlaces(driveFolder)) {
        auto* item = new QStandardItem(entry.icon, entry.name);
        item->setData(entry.folder, folderRole);
        item->setToolTip(entry.tip);
        item->setEditable(false);
        places->appendRow(item);
    }
    sidebar_ = new QListView(this);
    sidebar_->setObjectName(QStringLiteral("sidebar"));
    sidebar_->setAccessibleName(QStringLiteral("Emplacements"));
    sidebar_->setModel(places);
    sidebar_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sidebar_->setUniformItemSizes(true);
    // A place opens when it is clicked, when the arrows reach it, or on Enter or Space.
    connect(sidebar_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.data(folderRole).toString() != files_->folder()) {
            enter(index.data(folderRole).toString());
        }
    });
    sidebar_->installEventFilter(this);
}

// "Fichiers Gif|*.gif" offers "Fichiers Gif (*.gif)", which shows the files matching "*.gif".
void FileDialog::makeFilter(const QString& filter) {
    types_ = new QComboBox(this);
    types_->setObjectName(QStringLiteral("fileTypeCombo"));
    types_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
        }
        types_->addItem(parts[i].trimmed() + QStringLiteral(" (") +
                            patterns.join(QLatin1Char(';')) + QLatin1Char(')'),
                        patterns);
    }
    filters_ = types_->count();
    patterns_ = types_->currentData().toStringList();
    if (types_->count() == 0) {
        patterns_ = QStringList{QStringLiteral("*")};
    }
    connect(types_, &QComboBox::currentIndexChanged, this, [this] {
        patterns_ = types_->currentData().toStringList();
        reload();
    });
}

QString FileDialog::directory() const {
    return files_->folder();
}

void FileDialog::setDirectory(const QString& folder) {
    enter(folder);
}

void FileDialog::selectFile(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        remembered_ = path;
        enter(parentOf(path));
    }
    const QString name = path.mid(slash + 1);
    select(name);
    picked_ = name;
    nameEdit_->setText(paths::readableName(name));
}

// The folder's listing replaces the one shown at once, and comes as it is read; the folder joins
// the way back, unless the move goes to a place along it.
void FileDialog::enter(const QString& folder, qsizetype place) {
    const QString clean = QDir::cleanPath(folder);
    before_ = {history_, place_};
    files_->load(clean, patterns_);
    completedFolder_.clear(); // a relative path now leads elsewhere
    // A name picked in the folder left behind no longer names anything here; a whole path still
    // does.
    if (!picked_.isEmpty() && !picked_.startsWith(QLatin1Char('/'))) {
        if (nameEdit_->text() == paths::readableName(picked_)) {
            nameEdit_->clear();
        }
        picked_.clear();
    }
    wanted_.clear();
    if (place >= 0) {
        place_ = place;
    } else if (place_ < 0 || history_[place_] != clean) {
        history_.resize(place_ + 1);
        history_.append(clean);
        place_ = history_.size() - 1;
    }
    if (!watcher_->directories().isEmpty()) {
        watcher_->removePaths(watcher_->directories());
    }
    // The watcher takes names in UTF-8 only; a folder whose name is not stays unwatched.
    if (QFile::encodeName(clean) == paths::encodeName(clean)) {
        watcher_->addPath(clean);
    }
    showPlace();
}

// The folder entered cannot be read: the dialog goes back to the last folder it could read, or
// on to the next place to start from, and says why. When the folder is that of the file chosen
// before, the name box holds the file's whole path instead, so that the file is never taken for
// a name in the folder shown.
void FileDialog::folderFailed(const QString& folder, const QString& description) {
    const bool remembered = !remembered_.isEmpty() && parentOf(remembered_) == folder;
    if (remembered) {
        picked_ = remembered_;
        nameEdit_->setText(paths::readableName(remembered_));
    }
    remembered_.clear();
    history_ = before_.history;
    place_ = before_.place;
    QString back = readable_ != folder ? readable_ : QString();
    while (back.isEmpty() && !starts_.isEmpty()) {
        back = starts_.takeFirst();
        if (back == folder) {
            back.clear();
        }
    }
    if (!back.isEmpty()) {
        const bool along = place_ >= 0 && history_[place_] == back;
        enter(back, along ? place_ : -1);
    }
    if (!remembered && isVisible()) {
        QMessageBox::warning(this, windowTitle(), description);
    }
}

void FileDialog::showReading() {
    const int read = files_->rowCount();
    status_->setText(!files_->reading() ? QString()
                     : read <= 1
                         ? QStringLiteral("Lecture du dossier en cours… %1 élément lu").arg(read)
                         : QStringLiteral("Lecture du dossier en cours… %1 éléments lus")
                               .arg(QLocale(QLocale::French, QLocale::France).toString(read)));
}

// Reads the folder again (its contents or the filter changed), keeping the current row, or the
// one still to be made current.
void FileDialog::reload() {
    const QModelIndex current = list_->currentIndex();
    const QString name = !wanted_.isEmpty()  ? wanted_
                         : current.isValid() ? current.data(FolderModel::nameRole).toString()
                                             : QString();
    // The row comes back as it was; the name box keeps what the user typed.
    const Then then = !wanted_.isEmpty() ? wantedThen_ : Then::keepNameBox;
    files_->load(files_->folder(), patterns_);
    select(name, then);
}

// Makes the entry with this real name the current row, now or as soon as the folder's reading
// lists it.
void FileDialog::select(const QString& name, Then then) {
    wanted_.clear();
    const int row = files_->rowOfName(name);
    if (row >= 0) {
        keepNameBox_ = then == Then::keepNameBox;
        list_->selectionModel()->setCurrentIndex(
            files_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        keepNameBox_ = false;
        if (then == Then::edit) {
            shownView()->edit(list_->currentIndex());
        }
    } else if (files_->reading() && !name.isEmpty()) {
        wanted_ = name;
        wantedThen_ = then;
    }
}

// Rows have come in from the folder's reading: the one wanted becomes current.
void FileDialog::selectWanted(int first, int last) {
    for (int row = first; row <= last && !wanted_.isEmpty(); ++row) {
        if (files_->index(row, 0).data(FolderModel::nameRole).toString() == wanted_) {
            const QString name = wanted_;
            select(name, wantedThen_);
        }
    }
}

// The folder box, the buttons and the side bar follow the folder shown.
void FileDialog::showPlace() {
    const QString folder = files_->folder();
    const QFileIconProvider icons;
    lookIn_->clear();
    for (QString place = folder;; place = parentOf(place)) {
        lookIn_->addItem(icons.icon(QFileIconProvider::Folder), paths::readableName(place), place);
        if (place == QLatin1String("/")) {
            break;
        }
    }
    lookIn_->setCurrentIndex(0);
    back_->setEnabled(place_ > 0);
    forward_->setEnabled(place_ + 1 < history_.size());
    up_->setEnabled(folder != QLatin1String("/"));
    const QAbstractItemModel* places = sidebar_->model();
    sidebar_->clearSelection();
    for (int row = 0; row < places->rowCount(); ++row) {
        const QModelIndex place = places->index(row, 0);
        if (QDir::cleanPath(place.data(folderRole).toString()) == folder) {
            sidebar_->setCurrentIndex(place);
            break;
        }
    }
    updateOpenButton();
}

// A file picked in the list shows its name in the name box; its real name stays behind it.
void FileDialog::pick(const QModelIndex& current) {
    if (current.isValid()) {
        wanted_.clear();
    }
    if (current.isValid() && !files_->isFolder(current.row()) && !keepNameBox_) {
        picked_ = current.data(FolderModel::nameRole).toString();
        // The name already shown keeps its selection: the file chosen last, made current once
        // its row is read, is still replaced by what the user types.
        const QString shown = paths::readableName(picked_);
        if (nameEdit_->text() != shown) {
            nameEdit_->setText(shown);
        }
    }
    updateOpenButton();
}

// A double click, or Enter in the list: a folder is entered, a file chosen.
void FileDialog::openEntry(const QModelIndex& index) {
    if (!index.isValid()) {
        return;
    }
    if (files_->isFolder(index.row())) {
        enter(files_->path(index.row()));
    } else {
        choose(files_->path(index.row()));
    }
}

void FileDialog::goBy(qsizetype steps) {
    const qsizetype target = place_ + steps;
    if (target < 0 || target >= history_.size()) {
        return;
    }
    enter(history_[target], target);
}

void FileDialog::goUp() {
    if (files_->folder() != QLatin1String("/")) {
        enter(parentOf(files_->folder()));
    }
}

void FileDialog::updateOpenButton() {
    const QModelIndex current = list_->currentIndex();
    openButton_->setEnabled(!nameEdit_->text().isEmpty() ||
                            (current.isValid() && files_->isFolder(current.row())));
}

// "Ouvrir", or Enter in the name box. The name box holds the name of the file picked in the
// list (which stands for its real bytes), or a name typed: a file or folder of the folder shown,
// a path from the root or the home folder ("~"), or a pattern with "*" or "?" that becomes the
// filter. A typed name is one name, quotes included. A folder is entered.
void FileDialog::accept() {
    const QString typed = nameEdit_->text();
    const QString folder = files_->folder();
    if (typed.isEmpty()) {
        openEntry(list_->currentIndex());
        return;
    }
    if (!picked_.isEmpty() && typed == paths::readableName(picked_)) {
        choose(picked_.startsWith(QLatin1Char('/')) ? picked_ : paths::joinNative(folder, picked_));
        return;
    }
    // Each part of the path that names nothing stands for the one entry shown so.
    const QString path = meantPath(QDir::cleanPath(absolute(typed)));
    if (isFolder(path)) {
        enter(path);
        nameEdit_->clear();
        return;
    }
    if (!exists(path) && !typed.contains(QLatin1Char('/')) &&
        (typed.contains(QLatin1Char('*')) || typed.contains(QLatin1Char('?')))) {
        filterBy(typed);
        return;
    }
    choose(path);
}

// A typed path from the root: "~" is the home folder, and a relative one starts in the folder
// shown.
QString FileDialog::absolute(const QString& typed) const {
    if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/"))) {
        return QDir::homePath() + typed.mid(1);
    }
    return typed.startsWith(QLatin1Char('/')) ? typed : paths::joinNative(files_->folder(), typed);
}

// A pattern typed in the name box becomes the filter, shown in "Fichiers de type" after the
// program's own; it stays when the dialog goes to another folder.
void FileDialog::filterBy(const QString& pattern) {
    nameEdit_->selectAll(); // what is typed next replaces the pattern
    const QStringList patterns{pattern};
    if (types_->count() == filters_) {
        types_->addItem(pattern, patterns);
    } else {
        types_->setItemText(filters_, pattern);
        types_->setItemData(filters_, patterns);
    }
    if (types_->currentIndex() == filters_) {
        patterns_ = patterns;
        reload();
    } else {
        types_->setCurrentIndex(filters_); // which reads the folder again
    }
}

// Names typed with "/" complete from the names of the folder they lead to, read on a worker
// thread; other names from the folder shown.
void FileDialog::completePath(const QString& text) {
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        completedFolder_.clear();
        if (nameEdit_->completer()->model() != files_) {
            nameEdit_->completer()->setModel(files_);
        }
        return;
    }
    const QString typedFolder = text.left(slash + 1);
    if (typedFolder == completedFolder_) {
        return;
    }
    completedFolder_ = typedFolder;
    startBackgroundWork([dialog = this, mailbox = mailbox_, typedFolder,
                         folder = QDir::cleanPath(absolute(typedFolder)),
                         showHidden = files_->showsHidden()] {
        QStringList offered;
        try {
            files::folderContents(
                meantPath(folder), 4096, [&](std::vector<files::FolderEntry>&& entries) {
                    for (const files::FolderEntry& entry : entries) {
                        if (showHidden || !entry.name.startsWith('.')) {
                            offered << typedFolder + paths::readableName(entry.name) +
                                           (entry.folder ? "/" : "");
                        }
                    }
                    return true;
                });
        } catch (const Failure&) {
        }
        offered.sort(Qt::CaseInsensitive);
        mailbox->post([dialog, typedFolder, offered] { dialog->offer(typedFolder, offered); });
    });
}

void FileDialog::offer(const QString& typedFolder, const QStringList& offered) {
    if (typedFolder != completedFolder_) {
        return;
    }
    pathCompletions_->setStringList(offered);
    QCompleter* completer = nameEdit_->completer();
    if (completer->model() != pathCompletions_) {
        completer->setModel(pathCompletions_);
    }
    if (nameEdit_->hasFocus() && nameEdit_->text().startsWith(typedFolder)) {
        completer->setCompletionPrefix(nameEdit_->text());
        completer->complete();
    }
}

void FileDialog::choose(const QString& path) {
    chosen_ = path;
    QDialog::accept();
}

// Whether a name is being edited in the list: its editor is the one widget shown in a view.
bool FileDialog::editing() const {
    for (const QAbstractItemView* view : {static_cast<const QAbstractItemView*>(list_),
                                          static_cast<const QAbstractItemView*>(icons_)}) {
        const QList<QWidget*> editors =
            view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        if (std::any_of(editors.cbegin(), editors.cend(),
                        [](const QWidget* editor) { return editor->isVisible(); })) {
            return true;
        }
    }
    return false;
}

QAbstractItemView* FileDialog::shownView() const {
    return static_cast<QAbstractItemView*>(views_->currentWidget());
}

void FileDialog::showInDetail(bool detail) {
    views_->setCurrentWidget(detail ? static_cast<QWidget*>(list_) : icons_);
    detailMode_->setChecked(detail);
    listMode_->setChecked(!detail);
}

// "Créer un nouveau dossier": makes "Nouveau dossier" (or "Nouveau dossier 2", ...) in the
// folder shown and opens its name for editing. Only a folder made so may be renamed, and only
// while it is still the one made and no other entry has the new name.
void FileDialog::makeFolder() {
    const QString folder = files_->folder();
    QString name;
    QString path;
    for (int number = 1;; ++number) {
        name = QStringLiteral("Nouveau dossier");
        if (number > 1) {
            name += QLatin1Char(' ') + QString::number(number);
        }
        path = paths::joinNative(folder, name);
        if (::mkdir(paths::encodeName(path).constData(), 0777) == 0) {
            break;
        }
        if (errno != EEXIST) {
            QMessageBox::warning(
                this, windowTitle(),
                Failure::fromErrno(errno, QStringLiteral("Impossible de créer le dossier"),
                                   paths::readableName(path))
                    .description());
            return;
        }
    }
    struct stat info {};
    made_.reset();
    if (::lstat(paths::encodeName(path).constData(), &info) == 0) {
        made_ = MadeFolder{path, info.st_dev, info.st_ino};
        files_->setRenamable(name);
    }
    reload();
    select(name, Then::edit);
}

void FileDialog::renameMadeFolder(const QString& name, const QString& newName) {
    const QString folder = files_->folder();
    const QString from = paths::joinNative(folder, name);
    const QString to = paths::joinNative(folder, newName);
    if (!made_ || made_->path != from || newName == name || newName.isEmpty() ||
        newName.contains(QLatin1Char('/')) || newName == QLatin1String(".") ||
        newName == QLatin1String("..")) {
        return;
    }
    struct stat info {};
    if (::lstat(paths::encodeName(from).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_dev != made_->device || info.st_ino != made_->inode) {
        return;
    }
    if (::renameat2(AT_FDCWD, paths::encodeName(from).constData(), AT_FDCWD,
                    paths::encodeName(to).constData(), RENAME_NOREPLACE) != 0) {
        QMessageBox::warning(this, windowTitle(),
                             Failure::fromErrno(errno,
                                                QStringLiteral("Impossible de renommer le dossier"),
                                                paths::readableName(from))
                                 .description());
        return;
    }
    made_->path = to;
    files_->setRenamable(newName);
    reload();
    select(newName);
}

// In either view, Enter opens the current row (and goes no further, to the default button),
// Backspace goes up, and "/" or "~" starts a path in the name box, as in the system's dialogs.
// Other letters find the next row whose name begins with them (the views' own search).
bool FileDialog::eventFilter(QObject* watched, QEvent* event) {
    const auto* pressed =
        event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
    const bool enterKey =
        pressed != nullptr && (pressed->key() == Qt::Key_Return || pressed->key() == Qt::Key_Enter);
    // Enter presses the tool button that has the focus, not the dialog's default button.
    if (auto* button = qobject_cast<QToolButton*>(watched); button != nullptr && enterKey) {
        button->click();
        return true;
    }
    // In the side bar, the arrows open the place they reach, Enter and Space the current one.
    if (watched == sidebar_ && pressed != nullptr && pressed->modifiers() == Qt::NoModifier) {
        const int last = sidebar_->model()->rowCount() - 1;
        const int row = sidebar_->currentIndex().row();
        int target = -1;
        switch (pressed->key()) {
        case Qt::Key_Up:
            target = std::max(row - 1, 0);
            break;
        case Qt::Key_Down:
            target = std::min(row + 1, last);
            break;
        case Qt::Key_Home:
        case Qt::Key_PageUp:
            target = 0;
            break;
        case Qt::Key_End:
        case Qt::Key_PageDown:
            target = last;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            target = std::max(row, 0);
            break;
        default:
            break;
        }
        if (target >= 0 && last >= 0) {
            const QModelIndex place = sidebar_->model()->index(target, 0);
            sidebar_->setCurrentIndex(place);
            enter(place.data(folderRole).toString());
            return true;
        }
    }
    if ((watched == list_ || watched == icons_) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // From a name's editor, Enter only ends the edit, which the editor's delegate does.
            if (!editing()) {
                openEntry(list_->currentIndex());
            }
            return true;
        }
        if (editing()) {
            return false;
        }
        if (key->key() == Qt::Key_Backspace) {
            goUp();
            return true;
        }
        if (key->text() == QLatin1String("/") || key->text() == QLatin1String("~")) {
            nameEdit_->setFocus(Qt::ShortcutFocusReason);
            nameEdit_->setText(key->text());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace frame
