#pragma once

#include <QObject>

class QApplication;
class QWindow;

namespace frame {

// On Wayland, Qt draws the title bar itself, with maximise and minimise buttons whatever the
// window asks for, and a compositor may then demand that a window of fixed size fill the screen:
// a window that keeps its own size is a protocol error there, which ends the program. While such
// a window is maximised or full screen, its fixed size is lifted so that it fills what it is
// given, its controls in their places and its background around them; once the compositor has
// given it back its own size, the size is fixed again.
class CompositorStates : public QObject {
    Q_OBJECT
public:
    // Follows every window of the application when it runs on Wayland; nothing elsewhere.
    static void follow(QApplication& app);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CompositorStates(QObject* parent);
    void stateChanged(Qt::WindowState state);
    void refix(QWindow* window);
};

} // namespace frame
