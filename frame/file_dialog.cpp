#include "frame/file_dialog.h"

#include "frame/failure.h"
#include "frame/folder_model.h"
#include "frame/native_name.h"
#include "frame/paths.h"

#include <QComboBox>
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
#include <QSplitter>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace frame {

namespace {

// The side bar's entries keep their folder beside their display text.
constexpr int folderRole = Qt::UserRole + 1;

QString parentOf(const QString& folder) {
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : folder.left(slash);
}

QString join(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool isFolder(const QString& path) {
    struct stat info {};
    return ::stat(paths::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const QString& path) {
    struct stat info {};
    return ::lstat(paths::encodeName(path).constData(), &info) == 0;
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
    button->setAutoRaise(true);
    return button;
}

} // namespace

FileDialog::FileDialog(QWidget* parent, const QString& filter) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Ouvrir"));
    setSizeGripEnabled(true);
    files_ = new FolderModel(this);
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &FileDialog::reload);

    auto* grid = new QGridLayout(this);
    auto* lookInLabel = new QLabel(QStringLiteral("Voir dans :"), this);
    grid->addWidget(lookInLabel, 0, 0);
    grid->addLayout(makeTopRow(), 0, 1, 1, 2);

    auto* splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setChildrenCollapsible(false);
    makeSideBar();
    splitter->addWidget(sidebar_);
    list_ = new QTreeView(splitter);
    list_->setObjectName(QStringLiteral("treeView"));
    list_->setModel(files_);
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSortingEnabled(true);
    list_->sortByColumn(0, Qt::AscendingOrder);
    list_->installEventFilter(this);
    // The name column takes the room that the size, type and date leave; those three are as
    // wide as their widest text, header included.
    QHeaderView* header = list_->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < files_->columnCount(); ++column) {
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({70, 620});
    grid->addWidget(splitter, 1, 0, 1, 3);
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &FileDialog::pick);
    connect(list_, &QAbstractItemView::doubleClicked, this, &FileDialog::open);

    auto* nameLabel = new QLabel(QStringLiteral("&Nom de fichier :"), this);
    nameEdit_ = new QLineEdit(this);
    nameEdit_->setObjectName(QStringLiteral("fileNameEdit"));
    nameLabel->setBuddy(nameEdit_);
    grid->addWidget(nameLabel, 2, 0);
    grid->addWidget(nameEdit_, 2, 1);
    connect(nameEdit_, &QLineEdit::textChanged, this, &FileDialog::updateOpenButton);

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, Qt::Vertical, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    openButton_ = buttons->button(QDialogButtonBox::Open);
    openButton_->setText(QStringLiteral("&Ouvrir"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    connect(buttons, &QDialogButtonBox::accepted, this, &FileDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FileDialog::reject);
    grid->addWidget(buttons, 2, 2, 2, 1);

    grid->addWidget(new QLabel(QStringLiteral("Fichiers de type :"), this), 3, 0);
    makeFilter(filter);
    grid->addWidget(types_, 3, 1);

    for (const QString& start : {currentFolder(), QDir::homePath(), QStringLiteral("/")}) {
        if (!start.isEmpty() && enter(start)) {
            break;
        }
    }
    updateOpenButton();
    nameEdit_->setFocus();
    resize(760, 440);
}

// The folder box with its ancestors, then back, forward and up.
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
    connect(back_, &QToolButton::clicked, this, [this] { goBy(-1); });
    connect(forward_, &QToolButton::clicked, this, [this] { goBy(1); });
    connect(up_, &QToolButton::clicked, this, &FileDialog::goUp);

    auto* row = new QHBoxLayout;
    row->addWidget(lookIn_);
    row->addWidget(back_);
    row->addWidget(forward_);
    row->addWidget(up_);
    return row;
}

// The home folder, the drive folder under the name the programs give it ("C:"), and the root.
void FileDialog::makeSideBar() {
    // Using the drive makes its folder, so that the entry leads somewhere from the start.
    QString driveFolder = paths::driveFolder(QLatin1Char('c'));
    try {
        driveFolder = paths::toNative(QStringLiteral("c:\\"));
    } catch (const Failure&) {
    }
    const QFileIconProvider icons;
    auto* places = new QStandardItemModel(this);
    const QString home = QDir::homePath();
    const struct {
        QString name;
        QString folder;
        QIcon icon;
    } entries[] = {
        {paths::readableName(QDir(home).dirName()), home, icons.icon(QFileIconProvider::Folder)},
        {QStringLiteral("C:"), driveFolder, icons.icon(QFileIconProvider::Folder)},
        {QStringLiteral("/"), QStringLiteral("/"), icons.icon(QFileIconProvider::Drive)},
    };
    for (const auto& entry : entries) {
        auto* item = new QStandardItem(entry.icon, entry.name);
        item->setData(entry.folder, folderRole);
        item->setEditable(false);
        places->appendRow(item);
    }
    sidebar_ = new QListView(this);
    sidebar_->setObjectName(QStringLiteral("sidebar"));
    sidebar_->setModel(places);
    sidebar_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sidebar_->setUniformItemSizes(true);
    connect(sidebar_, &QListView::clicked, this,
            [this](const QModelIndex& index) { enter(index.data(folderRole).toString()); });
}

// "Fichiers Gif|*.gif" offers "Fichiers Gif", which shows the files matching "*.gif".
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
        types_->addItem(parts[i].trimmed(), patterns);
    }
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
        enter(parentOf(path));
    }
    const QString name = path.mid(slash + 1);
    const int row = files_->rowOfName(name);
    if (row >= 0) {
        list_->setCurrentIndex(files_->index(row, 0));
    }
    picked_ = name;
    nameEdit_->setText(paths::readableName(name));
}

// The folder's listing replaces the one shown; the folder joins the way back unless the move
// goes along it.
bool FileDialog::enter(const QString& folder, bool remember) {
    const QString clean = QDir::cleanPath(folder);
    try {
        files_->load(clean, patterns_);
    } catch (const Failure& failure) {
        if (isVisible()) {
            QMessageBox::warning(this, windowTitle(), failure.description());
        }
        return false;
    }
    // A name picked in the folder left behind no longer names anything here.
    if (!picked_.isEmpty() && nameEdit_->text() == paths::readableName(picked_)) {
        nameEdit_->clear();
    }
    picked_.clear();
    if (remember && (place_ < 0 || history_[place_] != clean)) {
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
    return true;
}

// Reads the folder again (its contents or the filter changed), keeping the current row.
void FileDialog::reload() {
    const QModelIndex current = list_->currentIndex();
    const QString name = current.isValid() ? current.data(FolderModel::nameRole).toString() : "";
    try {
        files_->load(files_->folder(), patterns_);
    } catch (const Failure&) {
        return;
    }
    const int row = files_->rowOfName(name);
    if (row >= 0) {
        list_->selectionModel()->setCurrentIndex(
            files_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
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
    if (current.isValid() && !files_->isFolder(current.row())) {
        picked_ = current.data(FolderModel::nameRole).toString();
        nameEdit_->setText(paths::readableName(picked_));
    }
    updateOpenButton();
}

// A double click, or Enter in the list: a folder is entered, a file chosen.
void FileDialog::open(const QModelIndex& index) {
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
    const qsizetype from = place_;
    const qsizetype target = place_ + steps;
    if (target < 0 || target >= history_.size()) {
        return;
    }
    place_ = target;
    if (!enter(history_[target], false)) {
        place_ = from;
    }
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
        open(list_->currentIndex());
        return;
    }
    if (!picked_.isEmpty() && typed == paths::readableName(picked_)) {
        choose(join(folder, picked_));
        return;
    }
    QString path = typed;
    if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/"))) {
        path = QDir::homePath() + typed.mid(1);
    } else if (!typed.startsWith(QLatin1Char('/'))) {
        path = join(folder, typed);
    }
    path = QDir::cleanPath(path);
    if (isFolder(path)) {
        if (enter(path)) {
            nameEdit_->clear();
        }
        return;
    }
    if (!exists(path) && !typed.contains(QLatin1Char('/'))) {
        if (typed.contains(QLatin1Char('*')) || typed.contains(QLatin1Char('?'))) {
            patterns_ = QStringList{typed};
            reload();
            return;
        }
        // A name typed as the list shows it stands for the one file shown so.
        const int row = files_->rowOfShownName(typed);
        if (row >= 0 && !files_->isFolder(row)) {
            path = files_->path(row);
        }
    }
    choose(path);
}

void FileDialog::choose(const QString& path) {
    chosen_ = path;
    QDialog::accept();
}

// In the list, Enter opens the current row (and goes no further, to the default button) and
// Backspace goes up, as in the system's dialogs.
bool FileDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            open(list_->currentIndex());
            return true;
        }
        if (key->key() == Qt::Key_Backspace) {
            goUp();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace frame
