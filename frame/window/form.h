#pragma once

#include "frame/dialog/common_dialog.h"
#include "frame/failure.h"
#include "frame/launch/launch.h"
#include "frame/platform.h"
#include "frame/window/controls.h"

#include <QList>
#include <QScopedValueRollback>
#include <QUrl>
#include <QWidget>
#include <exception>
#include <functional>
#include <initializer_list>
#include <vector>

class QAbstractButton;
class QPushButton;

namespace frame {

class Announcer;

// The main window of a program: fixed size, a close box and no minimise or maximise button,
// places in twips. A program's Form1 derives from it, builds its controls in its constructor
// and overrides load() and unload(). start() runs the Load step and shows the window; Quit and
// the close box both unload it, which runs the Unload step once.
class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(Platform& platform);

    // Runs the Load step, then shows the window with the focus on the first control of the
    // focus order. A Load step that unloads the window (a program that refuses to run) leaves
    // it unshown.
    void start();

    // Unloads the window: runs the Unload step and closes it; the program then ends.
    void quit();

    // Centres the window on the screen by its outer size; a window larger than the screen gets
    // a negative place.
    void centre();

    // Places and sizes in twips, read back from the pixels they became.
    Place placeOf(const QWidget* widget) const;
    void setPlace(QWidget* widget, const Place& place);

    // The outer (framed) size in twips, which centring uses.
    double outerWidth() const;
    double outerHeight() const;

    bool isUnloaded() const { return unloaded_; }

    // Opens a file given to the program (native absolute path), on its command line or dropped
    // on the window, as the open button does when that file is chosen in the dialog. A file the
    // dialog could not have given is refused with a message, and so is any file while the
    // button is not opening files (a folder batch runs) or while a click is being handled.
    void openGivenFile(const QString& nativePath);

protected:
    virtual void load() {}
    virtual void unload() {}

    Platform& platform() { return platform_; }

    // The window itself.
    void setClientArea(const Place& area);
    void setBackColour(QRgb colour);
    void setWindowFont(const FontSpec& wanted);
    // The window's icon, from XPM pictures of its sizes (Qt resources).
    void setIcon(std::initializer_list<const char*> pictures);

    // Creates a control of type W, named as the program names it, in the container (the window
    // or a frame), at its place in twips and with its look.
    template <class W, class... Arguments>
    W* add(QWidget* container, const char* name, const Place& place, const Look& look,
           Arguments&&... arguments) {
        W* widget = new W(container, std::forward<Arguments>(arguments)...);
        dress(widget, name, place, look);
        return widget;
    }

    // The button that opens a file through this dialog, while it shows the caption it has now.
    // A given file presses it, the dialog answering with that file; the window then takes a
    // file dropped on it.
    void setOpenButton(QAbstractButton* button, CommonDialog& dialog);
    // Asked just before the open button is pressed with a given file (Windows form): whether
    // the program takes it. A program may set itself up for that file here, or refuse it.
    virtual bool takesGivenFile(const QString& /*chosen*/) { return true; }

    void setFocusOrder(std::initializer_list<QWidget*> order);
    // A screen reader is told this box's text, without the focus moving, whenever the program
    // shows the box or changes its text: a status or a result that comes on its own.
    void announceChanges(TextBox* box);
    // Tells a screen reader this text at once, without the focus moving.
    void announce(const QString& text);
    // Enter presses this button when the focus is on a control that is not a button; on a
    // button, Enter presses that button.
    void setDefaultButton(QPushButton* button);

    // Runs handler on each click. A failure that the handler leaves unhandled is shown to the
    // user in a message box, and the window goes on working.
    template <class Handler> void onClick(QAbstractButton* button, Handler handler) {
        connectClick(button, [this, handler] { guarded(handler); });
    }

    // The program folder, Windows form, without a trailing backslash.
    QString programFolder() { return platform_.programFolder(); }
    // Where the program keeps its working files: the program folder when it may be written,
    // else a folder of this user's named after the program. Windows form, no trailing backslash.
    QString workingFolder(const QString& program);

    // Tells the user of a failure that the program goes on from, in the message box that an
    // unhandled one gets.
    void showFailure(const Failure& failure) {
        showUnhandled(failure.description(), failure.number());
    }

    // Starts a converter of the program folder.
    Converter launch(const QString& converter, const QStringList& arguments, WindowMode mode,
                     LastPath lastPath = LastPath::Found);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void dress(QWidget* widget, const char* name, const Place& place, const Look& look);
    void connectClick(QAbstractButton* button, std::function<void()> slot);
    void showUnhandled(const QString& description, int number);
    void openDropped(const QList<QUrl>& files);

    template <class Step> void guarded(Step&& step) {
        const QScopedValueRollback<int> running(stepsRunning_, stepsRunning_ + 1);
        try {
            step();
        } catch (const Failure& failure) {
            showUnhandled(failure.description(), failure.number());
        } catch (const std::exception& error) {
            showUnhandled(QString::fromLocal8Bit(error.what()), 0);
        }
    }

    int toPixels(double twips, int twipsPerPixel) const;

    Platform& platform_;
    Announcer* announcer_ = nullptr;
    std::vector<QWidget*> focusOrder_;
    QPushButton* defaultButton_ = nullptr;
    QAbstractButton* openButton_ = nullptr;
    CommonDialog* openDialog_ = nullptr;
    QString openCaption_;
    // Steps and click handlers under way: a given file waits for none of them.
    int stepsRunning_ = 0;
    bool unloaded_ = false;
};

} // namespace frame
