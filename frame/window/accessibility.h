#pragma once

#include <QString>
#include <QWidget>

namespace frame {

// Gives the frame's own widgets the roles a screen reader expects of them: a program's window is
// a frame (a window of its own, announced by its title), the failure box an alert, which is
// spoken as soon as it shows, a picture a graphic, and the announcer a notification. Called by
// the widgets that need it; installs once.
void installAccessibleRoles();

// Says a short text to a screen reader without moving the focus: a notification, invisible to
// the eye, that shows anew with each text. Its name keeps the last text, which a screen reader's
// review can read again.
class Announcer : public QWidget {
    Q_OBJECT
public:
    explicit Announcer(QWidget* parent);

    void say(const QString& text);
};

} // namespace frame
