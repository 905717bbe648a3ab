#include "frame/file_dialog.h"

#include "frame/failure.h"
#include "frame/paths.h"

#include <QAbstractItemModel>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QTreeView>
#include <QUrl>

namespace frame {

namespace {

// "*.gif" becomes "*.[gG][iI][fF]", so that the dialog matches names without regard to case.
QString caseFreePattern(const QString& pattern) {
    QString result;
    for (const QChar c : pattern) {
        if (c.isLetter() && c.toLower() != c.toUpper()) {
            result += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        } else {
            result += c;
        }
    }
    return result;
}

// "Fichiers Gif|*.gif" becomes the dialog's "Fichiers Gif (*.gif)" filters.
QStringList qtFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = caseFreePattern(pattern.trimmed());
        }
        filters << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters;
}

// The file list's columns in French: Qt's model writes sizes and dates in the system's language
// and names folders in English.
class FrenchColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr || index.column() == 0) {
            return QIdentityProxyModel::data(index, role);
        }
        const QModelIndex source = mapToSource(index);
        const bool folder = files->isDir(source);
        switch (index.column()) {
        case 1:
            return folder ? QString() : french_.formattedDataSize(files->size(source));
        case 2:
            return folder ? QStringLiteral("Dossier") : QIdentityProxyModel::data(index, role);
        case 3:
            return french_.toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

private:
    QLocale french_{QLocale::French, QLocale::France};
};

// The side bar's model keeps these roles beside its display text.
constexpr int urlRole = Qt::UserRole + 1;
constexpr int enabledRole = Qt::UserRole + 2;

} // namespace

FileDialog::FileDialog(QWidget* parent, const QString& filter) : QFileDialog(parent) {
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::HideNameFilterDetails);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::AnyFile);
    setViewMode(QFileDialog::Detail);
    setProxyModel(new FrenchColumns(this));
    setNameFilters(qtFilters(filter));
    nameEdit_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    offerDrive();
    resize(760, 440);
}

QString FileDialog::chosenFile() const {
    return typed_.isEmpty() ? selectedFiles().value(0) : typed_;
}

// Qt reads a typed name that holds a double quote as a list of quoted names and keeps the
// pieces between the quotes; here a name is always one name.
void FileDialog::accept() {
    const QString typed = nameEdit_ != nullptr ? nameEdit_->text() : QString();
    if (!typed.contains(QLatin1Char('"'))) {
        QFileDialog::accept();
        return;
    }
    const QString path = directory().absoluteFilePath(typed);
    if (QFileInfo(path).isDir()) {
        setDirectory(path);
        nameEdit_->clear();
        return;
    }
    typed_ = path;
    QDialog::accept();
}

void FileDialog::showEvent(QShowEvent* event) {
    QFileDialog::showEvent(event);
    fitColumns();
}

// The drive folder appears in the side bar under the name the programs give it: "C:". The side
// bar names its entries after their folders and greys those it has not found, and does both
// again whenever a folder changes, so the name and the state are put back each time.
void FileDialog::offerDrive() {
    // Using the drive makes its folder, so that the entry leads somewhere from the start; a
    // drive that cannot be made is still offered, greyed.
    QString driveFolder = paths::driveFolder(QLatin1Char('c'));
    try {
        driveFolder = paths::toNative(QStringLiteral("c:\\"));
    } catch (const Failure&) {
    }
    const QUrl drive = QUrl::fromLocalFile(driveFolder);
    setSidebarUrls({QUrl::fromLocalFile(QDir::homePath()), drive, QUrl::fromLocalFile("/")});
    auto* sidebar = findChild<QListView*>(QStringLiteral("sidebar"));
    if (sidebar == nullptr || sidebar->model() == nullptr) {
        return;
    }
    QAbstractItemModel* model = sidebar->model();
    const QString name = QStringLiteral("C:");
    auto restore = [model, drive, name] {
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (model->data(index, urlRole).toUrl() != drive) {
                continue;
            }
            if (model->data(index, Qt::DisplayRole).toString() != name) {
                model->setData(index, name, Qt::DisplayRole);
            }
            if (!model->data(index, enabledRole).toBool()) {
                model->setData(index, true, enabledRole);
            }
        }
    };
    restore();
    connect(model, &QAbstractItemModel::dataChanged, this, restore);
}

// The name column takes the room that the size, type and date leave; those three are as wide
// as their widest text, header included, and follow the folder's contents as they load.
void FileDialog::fitColumns() {
    auto* list = findChild<QTreeView*>(QStringLiteral("treeView"));
    if (list == nullptr) {
        return;
    }
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column) {
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

} // namespace frame
