#include "frame/program.h"

#include "frame/flat_style.h"
#include "frame/launch.h"

#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

namespace frame {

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
