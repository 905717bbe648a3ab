#pragma once

#include "frame/background_work.h"
#include "frame/qt_platform.h"

#include <QApplication>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

namespace frame {

// What a program says of itself: its name, the binary's, which the window system and the
// desktop know it by ("Ravelin"), and in French what it does, for --help.
struct ProgramInfo {
    const char* name;
    const char* about;
};

// A program's command line: nothing, or one file (a native path, made absolute from the current
// folder, its bytes kept), which the window opens once shown. --help and --version are answered
// on standard output and a usage error in one line on standard error; then the program ends
// with exitStatus and shows no window.
struct CommandLine {
    std::optional<QString> file;
    std::optional<int> exitStatus;
};
CommandLine readCommandLine(const ProgramInfo& program, int argc, char** argv);

// What every program and the tests set up once: the style that honours the controls' colours,
// French texts in Qt's own dialogs, windows of fixed size that a Wayland compositor may still
// maximise, and the reaping of ended converters.
void setUpApplication(QApplication& app);

// The program's names for the desktop: the window class of its windows, its desktop entry
// (zone.convimages.<name in lower case>.desktop) and its version.
void nameApplication(const ProgramInfo& program);

// Makes the program's QApplication, holding a connection to the X server meanwhile so that a
// server that resets between two programs cannot drop Qt's. Where no display can be opened, or
// neither XDG_DATA_HOME nor HOME names a folder, the program says so in one French line (for a
// display: which one or which plugin, and why, then Qt's own words) and ends with status 1,
// instead of Qt's abort or a drive folder at the root of the file system.
std::unique_ptr<QApplication> openDisplay(int& argc, char** argv);

// Starts a program: reads its command line, creates its main window, runs the Load step, shows
// the window, opens the file given on the command line, and dispatches events until the window
// is unloaded; then gives the dialog's workers a moment to end.
template <class MainWindow> int runProgram(const ProgramInfo& program, int argc, char** argv) {
    const CommandLine line = readCommandLine(program, argc, argv);
    if (line.exitStatus) {
        return *line.exitStatus;
    }
    // Qt sees the program's name alone: no file name is ever taken for one of Qt's options.
    int qtArguments = argc > 0 ? 1 : 0;
    const std::unique_ptr<QApplication> app = openDisplay(qtArguments, argv);
    setUpApplication(*app);
    nameApplication(program);
    QtPlatform platform;
    MainWindow window(platform);
    window.start();
    // A program whose Load step refused to run ends without showing its window.
    if (window.isUnloaded()) {
        return 1;
    }
    if (line.file) {
        QTimer::singleShot(0, &window, [&window, &line] { window.openGivenFile(*line.file); });
    }
    return settleBackgroundWork(QApplication::exec());
}

} // namespace frame
