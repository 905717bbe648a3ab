/*
 * Lifts a window's maximum size while the compositor dictates its size, and puts it back
 * afterwards. On Wayland, an application-wide event filter connects to each window as it shows;
 * the state signal then lifts the limit, and a later state change or resize restores it. The size
 * waits meanwhile in a dynamic property of the window.
 */
#include "frame/window/compositor_states.h"

#include <QApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace frame {

namespace {

// The fixed size a window had before it was lifted.
const char* const fixedSize = "convimages-fixed-size";

} // namespace

CompositorStates::CompositorStates(QObject* parent) : QObject(parent) {}

void CompositorStates::follow(QApplication& app) {
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        app.installEventFilter(new CompositorStates(&app));
    }
}

bool CompositorStates::eventFilter(QObject* watched, QEvent* event) {
    // True for a QWindow but not for a QWidget, which makes the cast valid.
    if (watched->isWindowType()) {
        auto* window = static_cast<QWindow*>(watched);
        if (event->type() == QEvent::Show) {
            // The title bar's buttons ask for the new state through the window itself, before
            // the compositor answers with the size that comes with it.
            connect(window, &QWindow::windowStateChanged, this, &CompositorStates::stateChanged,
                    Qt::UniqueConnection);
        } else if (event->type() == QEvent::Resize) {
            refix(window);
        }
    }
    return QObject::eventFilter(watched, event);
}

void CompositorStates::stateChanged(Qt::WindowState state) {
    auto* window = qobject_cast<QWindow*>(sender());
    if (window == nullptr) {
        return;
    }
    const bool sizedByCompositor = state == Qt::WindowMaximized || state == Qt::WindowFullScreen;
    // Only the maximum is raised, so the two then differ: going from maximised to full screen does
    // not enter here again, and the stored size survives.
    if (sizedByCompositor && window->minimumSize() == window->maximumSize()) {
        window->setProperty(fixedSize, window->maximumSize());
        window->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    } else if (!sizedByCompositor) {
        refix(window);
    }
}

void CompositorStates::refix(QWindow* window) {
    const QVariant fixed = window->property(fixedSize);
    // A 400 by 300 window still at 1920 by 1080 when its state returns to normal is left alone
    // until the resize event brings its own size back.
    if (!fixed.isValid() ||
        (window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)) ||
        window->size() != fixed.toSize()) {
        return;
    }
    window->setMaximumSize(fixed.toSize());
    window->setProperty(fixedSize, QVariant());
}

} // namespace frame
