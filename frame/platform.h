#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace frame {

// The screen as the programs measure it: its size in twips and the twips per pixel.
struct ScreenMetrics {
    int widthTwips = 0;
    int heightTwips = 0;
    int twipsPerPixelX = 15;
    int twipsPerPixelY = 15;
    // What the window's border and title bar add to its inner size, in pixels, before the
    // window manager has framed it.
    int frameWidthPixels = 0;
    int frameHeightPixels = 0;
};

// What the programs take from the platform beyond files and processes. QtPlatform serves the
// real programs; the tests steer a FakePlatform.
class Platform {
public:
    virtual ~Platform() = default;

    // The running program's folder in the Windows form, without a trailing backslash.
    virtual QString programFolder() = 0;

    // Shows the modal open-file dialog. filter is "description|pattern"; fileName is the name
    // the dialog starts on (Windows form, may be empty). Gives the chosen file's full path in
    // the Windows form, or nothing when the user cancels.
    virtual std::optional<QString> chooseFile(QWidget* parent, const QString& filter,
                                              const QString& fileName) = 0;

    virtual void beep() = 0;

    // Tells the user something went wrong, in a modal message box that fits the screen; the
    // details (a converter's lines, one a line) show below the text in an area that scrolls.
    virtual void showError(QWidget* parent, const QString& text, const QString& details) = 0;
    void showError(QWidget* parent, const QString& text) { showError(parent, text, QString()); }

    // Seconds on a monotonic clock: differences are elapsed time, also across midnight.
    virtual double seconds() = 0;

    // Lets about this many milliseconds pass while the windows repaint; user input waits.
    virtual void pause(int milliseconds) = 0;

    virtual ScreenMetrics screen() const = 0;
};

} // namespace frame
