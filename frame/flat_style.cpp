#include "frame/flat_style.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace frame {

FlatStyle::FlatStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void FlatStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                              QPainter* painter, const QWidget* widget) const {
    if (element != PE_PanelButtonCommand) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QRect r = option->rect;
    const QPalette& palette = option->palette;
    painter->save();
    painter->fillRect(r, palette.button());
    const bool sunken = (option->state & (State_Sunken | State_On)) != 0;
    // Outer edge, then inner edge: light above and left, shadow below and right; reversed
    // while the button is held down.
    const QColor outerLight = sunken ? palette.shadow().color() : palette.light().color();
    const QColor outerShadow = sunken ? palette.light().color() : palette.shadow().color();
    const QColor innerLight = sunken ? palette.dark().color() : palette.midlight().color();
    const QColor innerShadow = sunken ? palette.midlight().color() : palette.dark().color();
    auto bevel = [painter](const QRect& edge, const QColor& light, const QColor& shadow) {
        painter->setPen(light);
        painter->drawLine(edge.topLeft(), edge.topRight());
        painter->drawLine(edge.topLeft(), edge.bottomLeft());
        painter->setPen(shadow);
        painter->drawLine(edge.bottomLeft(), edge.bottomRight());
        painter->drawLine(edge.topRight(), edge.bottomRight());
    };
    bevel(r, outerLight, outerShadow);
    bevel(r.adjusted(1, 1, -1, -1), innerLight, innerShadow);
    painter->restore();
}

} // namespace frame
