#include "frame/program.h"

#include "frame/display_failure.h"
#include "frame/files/paths.h"
#include "frame/launch/launch.h"
#include "frame/window/compositor_states.h"
#include "frame/window/flat_style.h"
#include "frame/window/fonts.h"
#include "frame/x_server.h"
#include "oslib/command_line.h"
#include "oslib/started_name.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#ifndef CONVIMAGES_VERSION
#define CONVIMAGES_VERSION "0"
#endif

namespace frame {

namespace {

// While the display is being opened: the program's name as it was started, the X server's
// answer to the connection held for Qt, and what Qt says meanwhile, its words and its lines as
// its handler would print them (shown only once the display is open).
const char* starting = nullptr;
std::optional<XServerHold::Outcome> xServer;
QStringList openingMessages;
QStringList openingLines;

void watchOpening(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    openingMessages << message;
    if (type == QtFatalMsg) {
        // Qt gives up on every display it was to try: nothing is shown, and Qt would abort.
        DisplayAttempt attempt;
        attempt.qtMessages = openingMessages;
        attempt.xDisplay = qEnvironmentVariable("DISPLAY");
        attempt.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
        attempt.xServer = xServer;
        std::fprintf(stderr, "%s\n",
                     qPrintable(describeDisplayFailure(QString::fromLocal8Bit(starting), attempt)));
        std::fflush(stderr);
        std::_Exit(1);
    }
    openingLines << qFormatLogMessage(type, context, message);
}

void printHelp(const ProgramInfo& program, const std::string& command) {
    std::printf(
        "Utilisation : %s [FICHIER]\n\n"
        "%s\n\n"
        "Sans FICHIER, la fenêtre s'ouvre et attend « Ouvrir ». Avec FICHIER, elle s'ouvre\n"
        "et le convertit comme s'il avait été choisi après « Ouvrir » ; un fichier déposé\n"
        "sur la fenêtre l'est de même.\n\n"
        "Options :\n"
        "  --help     affiche cette aide\n"
        "  --version  affiche la version\n"
        "  --         ce qui suit est un nom de fichier, même s'il commence par -\n",
        command.c_str(), program.about);
}

int usageError(const std::string& command, const std::string& problem) {
    std::fprintf(stderr, "%s : %s (%s --help pour l'aide)\n", command.c_str(), problem.c_str(),
                 command.c_str());
    return 2;
}

} // namespace

CommandLine readCommandLine(const ProgramInfo& program, int argc, char** argv) {
    // In UTF-8 on both systems: Windows' argv holds only what the ANSI code page can write.
    oslib::CommandLine arguments(argc, argv);
    argc = arguments.argc();
    argv = arguments.argv();
    const std::string command = oslib::started_name(argc, argv, program.name);
    std::vector<std::string> files;
    std::string unknown;
    bool help = false;
    bool version = false;
    bool options = true;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (options && argument == "--") {
            options = false;
        } else if (options && argument == "--help") {
            help = true;
        } else if (options && argument == "--version") {
            version = true;
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            if (unknown.empty()) {
                unknown = argument;
            }
        } else if (!argument.empty()) {
            // An empty argument names no file, as in the converters.
            files.push_back(argument);
        }
    }
    CommandLine line;
    if (help) {
        printHelp(program, command);
        line.exitStatus = 0;
    } else if (version) {
        std::printf("%s %s\n", program.name, CONVIMAGES_VERSION);
        line.exitStatus = 0;
    } else if (!unknown.empty()) {
        line.exitStatus = usageError(command, "option inconnue « " + unknown + " »");
    } else if (files.size() > 1) {
        line.exitStatus = usageError(command, "un seul fichier à la fois, et non " +
                                                  std::to_string(files.size()));
    } else if (files.size() == 1) {
        // Relative to the folder the program was started in, by its bytes.
        line.file = paths::absoluteNative(files.front());
    }
    std::fflush(stdout);
    return line;
}

std::unique_ptr<QApplication> openDisplay(int& argc, char** argv) {
    if (const QString problem = paths::dataHomeProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        std::exit(1);
    }
    starting = argc > 0 ? argv[0] : "le programme";
    std::optional<XServerHold> hold;
    if (const QByteArray display = qgetenv("DISPLAY");
        !display.isEmpty() && XServerHold::qtStartsWithX()) {
        hold.emplace(display.toStdString());
        xServer = hold->outcome();
    }
    const QtMessageHandler qtHandler = qInstallMessageHandler(&watchOpening);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(qtHandler);
    // Qt's own connection now keeps the server from resetting.
    hold.reset();
    for (const QString& line : std::as_const(openingLines)) {
        std::fprintf(stderr, "%s\n", qPrintable(line));
    }
    openingMessages.clear();
    openingLines.clear();
    return app;
}

void nameApplication(const ProgramInfo& program) {
    // On X11 the window class is the application's name; a launcher's lower-case name would
    // otherwise give it.
    QCoreApplication::setApplicationName(QString::fromLatin1(program.name));
    QCoreApplication::setApplicationVersion(QStringLiteral(CONVIMAGES_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.convimages.") +
                                        QString::fromLatin1(program.name).toLower());
}

void setUpApplication(QApplication& app) {
    // Fusion paints boxes in the colours the programs give them, and buttons flat in theirs.
    QApplication::setStyle(new FlatStyle);

    provideWindowsFonts();

    // Qt's own dialogs speak French, like the programs.
    const QLocale french(QLocale::French, QLocale::France);
    QLocale::setDefault(french);
    auto* translator = new QTranslator(&app);
    if (translator->load(french, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(translator);
    }

    CompositorStates::follow(app);

    // Converters are never waited for; their ends are collected now and then.
    auto* reaper = new QTimer(&app);
    QObject::connect(reaper, &QTimer::timeout, &reapEndedConverters);
    reaper->start(1000);
}

} // namespace frame
