#include "frame/program.h"

#include "frame/flat_style.h"
#include "frame/launch.h"
#include "frame/paths.h"

#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

namespace frame {

namespace {

// While the display is being opened: the program's name as it was started, Qt's handler, and
// what Qt's platform layer said meanwhile (shown only when the display opens after all).
const char* starting = nullptr;
QtMessageHandler qtHandler = nullptr;
QStringList platformMessages;

void watchOpening(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        // Qt gives up on every display it knows: nothing is shown, and Qt would abort.
        std::fprintf(stderr,
                     "Aucun écran graphique : lancez %s depuis une session de bureau, ou sous "
                     "xvfb-run -a %s\n",
                     starting, starting);
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (context.category != nullptr && qstrncmp(context.category, "qt.qpa", 6) == 0) {
        platformMessages << qFormatLogMessage(type, context, message);
        return;
    }
    qtHandler(type, context, message);
}

} // namespace

std::unique_ptr<QApplication> openDisplay(int& argc, char** argv) {
    if (const QString problem = paths::dataHomeProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        std::exit(1);
    }
    starting = argc > 0 ? argv[0] : "le programme";
    qtHandler = qInstallMessageHandler(&watchOpening);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(qtHandler);
    for (const QString& message : std::as_const(platformMessages)) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    platformMessages.clear();
    return app;
}

void setUpApplication(QApplication& app) {
    // Fusion paints boxes in the colours the programs give them, and buttons flat in theirs.
    QApplication::setStyle(new FlatStyle);

    // The programs name Windows fonts. Liberation Sans and Liberation Serif (fonts-liberation,
    // installed by the scripts) are the narrowest faces at hand whose texts fit every box as the
    // windows lay them out; DejaVu, a third wider, clips them and is only the last resort.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                                QStringLiteral("Noto Sans"), QStringLiteral("Sans Serif")});
    QFont::insertSubstitutions(QStringLiteral("MS Serif"),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif"),
                                QStringLiteral("Noto Serif"), QStringLiteral("Serif")});

    // Qt's own dialogs speak French, like the programs.
    const QLocale french(QLocale::French, QLocale::France);
    QLocale::setDefault(french);
    auto* translator = new QTranslator(&app);
    if (translator->load(french, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(translator);
    }

    // Converters are never waited for; their ends are collected now and then.
    auto* reaper = new QTimer(&app);
    QObject::connect(reaper, &QTimer::timeout, &reapEndedConverters);
    reaper->start(1000);
}

} // namespace frame
