#pragma once

#include "frame/qt_platform.h"

#include <QApplication>
#include <memory>

namespace frame {

// What every program and the tests set up once: the style that honours the controls' colours,
// French texts in Qt's own dialogs, and the reaping of ended converters.
void setUpApplication(QApplication& app);

// Makes the program's QApplication. Where no display can be opened, or neither XDG_DATA_HOME nor
// HOME names a folder, the program says so in one French line and ends with status 1, instead
// of Qt's abort or a drive folder at the root of the file system.
std::unique_ptr<QApplication> openDisplay(int& argc, char** argv);

// Starts a program: creates its main window, runs the Load step, shows the window and
// dispatches events until the window is unloaded. The programs take no arguments of their own.
template <class MainWindow> int runProgram(int argc, char** argv) {
    const std::unique_ptr<QApplication> app = openDisplay(argc, argv);
    setUpApplication(*app);
    QtPlatform platform;
    MainWindow window(platform);
    window.start();
    // A program whose Load step refused to run ends without showing its window.
    return window.isUnloaded() ? 1 : QApplication::exec();
}

} // namespace frame
