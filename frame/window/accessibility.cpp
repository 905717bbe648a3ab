/*
 * Tells a screen reader what the frame's widgets are and passes it short texts. A factory
 * registered with Qt is handed a class name and an object, and answers with an interface of the
 * fitting role. The announcer speaks by changing its accessible name between hiding and showing
 * itself.
 */
#include "frame/window/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace frame {

namespace {

// A null answer leaves the object to Qt's other factories; a subclass matches through its base
// class's name, which Qt tries next.
QAccessibleInterface* frameRoles(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) {
        return nullptr;
    }
    if (className == QLatin1String("frame::Form")) {
        return new QAccessibleWidget(widget, QAccessible::Window);
    }
    if (className == QLatin1String("frame::FailureBox")) {
        return new QAccessibleWidget(widget, QAccessible::AlertMessage);
    }
    if (className == QLatin1String("frame::Image")) {
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    }
    if (className == QLatin1String("frame::Announcer")) {
        return new QAccessibleWidget(widget, QAccessible::Notification);
    }
    return nullptr;
}

} // namespace

void installAccessibleRoles() {
    static const bool installed = [] {
        QAccessible::installFactory(frameRoles);
        return true;
    }();
    Q_UNUSED(installed);
}

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("announcer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 1, 1);
    hide();
}

void Announcer::say(const QString& text) {
    // Blank text returns before the hide, so the last text stays as the name.
    const QString spoken = text.simplified();
    if (spoken.isEmpty()) {
        return;
    }
    // A screen reader speaks a notification when it comes into view: hidden first, it shows
    // again with each text, the same one included.
    hide();
    setAccessibleName(spoken);
    show();
}

} // namespace frame
