#include "frame/qt_platform.h"

#include "frame/paths.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QListView>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <cmath>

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
QStringList nameFilters(const QString& filter) {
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

// The drive folder appears in the side bar under the name the programs give it: "C:". The side
// bar names its entries after their folders and does so again whenever a folder changes, so the
// name is put back each time.
void offerDrive(QFileDialog& dialog) {
    const QUrl drive = QUrl::fromLocalFile(paths::driveFolder(QLatin1Char('c')));
    dialog.setSidebarUrls({QUrl::fromLocalFile(QDir::homePath()), drive, QUrl::fromLocalFile("/")});
    auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    if (sidebar == nullptr || sidebar->model() == nullptr) {
        return;
    }
    QAbstractItemModel* model = sidebar->model();
    const QString name = QStringLiteral("C:");
    auto rename = [model, drive, name] {
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (model->data(index, Qt::UserRole + 1).toUrl() == drive &&
                model->data(index, Qt::DisplayRole).toString() != name) {
                model->setData(index, name, Qt::DisplayRole);
            }
        }
    };
    rename();
    QObject::connect(model, &QAbstractItemModel::dataChanged, &dialog, rename);
}

} // namespace

QtPlatform::QtPlatform() {
    clock_.start();
}

QString QtPlatform::programFolder() {
    return paths::toWindows(QCoreApplication::applicationDirPath());
}

std::optional<QString> QtPlatform::chooseFile(QWidget* parent, const QString& filter,
                                              const QString& fileName) {
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(nameFilters(filter));
    offerDrive(dialog);
    if (!fileName.isEmpty()) {
        dialog.selectFile(paths::toNative(fileName));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return paths::toWindows(dialog.selectedFiles().constFirst());
}

void QtPlatform::beep() {
    QApplication::beep();
}

void QtPlatform::showError(QWidget* parent, const QString& text) {
    const QString title = parent != nullptr ? parent->window()->windowTitle().trimmed() : QString();
    QMessageBox::critical(parent, title, text);
}

double QtPlatform::seconds() {
    return static_cast<double>(clock_.nsecsElapsed()) / 1e9;
}

void QtPlatform::pause(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

ScreenMetrics QtPlatform::screen() {
    ScreenMetrics metrics;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return metrics;
    }
    metrics.twipsPerPixelX =
        std::max(1, static_cast<int>(std::lround(1440.0 / screen->logicalDotsPerInchX())));
    metrics.twipsPerPixelY =
        std::max(1, static_cast<int>(std::lround(1440.0 / screen->logicalDotsPerInchY())));
    metrics.widthTwips = screen->geometry().width() * metrics.twipsPerPixelX;
    metrics.heightTwips = screen->geometry().height() * metrics.twipsPerPixelY;
    const QStyle* style = QApplication::style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    metrics.frameWidthPixels = 2 * border;
    metrics.frameHeightPixels = style->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * border;
    return metrics;
}

} // namespace frame
