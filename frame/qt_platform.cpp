#include "frame/qt_platform.h"

#include "frame/dialog/choose_file.h"
#include "frame/files/paths.h"
#include "frame/window/failure_box.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <cmath>

namespace frame {

QtPlatform::QtPlatform() {
    clock_.start();
}

QString QtPlatform::programFolder() {
    return paths::toWindows(QCoreApplication::applicationDirPath());
}

std::optional<QString> QtPlatform::chooseFile(QWidget* parent, const QString& filter,
                                              const QString& fileName) {
    return chooseFileInDialog(parent, filter, fileName);
}

void QtPlatform::beep() {
    QApplication::beep();
}

void QtPlatform::showError(QWidget* parent, const QString& text, const QString& details) {
    const QString title = parent != nullptr ? parent->window()->windowTitle().trimmed() : QString();
    FailureBox box(parent, title, text, details);
    box.exec();
}

double QtPlatform::seconds() {
    return static_cast<double>(clock_.nsecsElapsed()) / 1e9;
}

void QtPlatform::pause(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

ScreenMetrics QtPlatform::screen() const {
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
