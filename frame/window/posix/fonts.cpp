#include "frame/window/fonts.h"

#include <QFont>

namespace frame {

void provideWindowsFonts() {
    // Liberation Sans and Liberation Serif (fonts-liberation, installed by the scripts) are the
    // narrowest faces at hand whose texts fit every box as the windows lay them out; DejaVu, a
    // third wider, clips them and is only the last resort.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                                QStringLiteral("Noto Sans"), QStringLiteral("Sans Serif")});
    QFont::insertSubstitutions(QStringLiteral("MS Serif"),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif"),
                                QStringLiteral("Noto Serif"), QStringLiteral("Serif")});
}

} // namespace frame
