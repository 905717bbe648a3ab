#include "frame/window/flat_style.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace frame {

namespace {

// A button's face in its colour inside a raised bevel of the system's light and shadow colours:
// outer edge, then inner edge, light above and left, shadow below and right; reversed while the
// button is held down.
void drawBevel(QPainter* painter, const QRect& r, const QPalette& palette, bool sunken) {
    painter->fillRect(r, palette.button());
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
}

// The outline of a rectangle one pixel wide, on its own pixels.
void drawOutline(QPainter* painter, const QRect& r) {
    painter->drawRect(r.adjusted(0, 0, -1, -1));
}

// The outline of a rectangle in dots one pixel of the window wide, one pixel apart, at any
// scale of the screen.
void drawDottedOutline(QPainter* painter, const QRect& r, const QColor& colour) {
    for (int x = r.left(); x <= r.right(); x += 2) {
        painter->fillRect(x, r.top(), 1, 1, colour);
        painter->fillRect(x, r.bottom(), 1, 1, colour);
    }
    for (int y = r.top(); y <= r.bottom(); y += 2) {
        painter->fillRect(r.left(), y, 1, 1, colour);
        painter->fillRect(r.right(), y, 1, 1, colour);
    }
}

} // namespace

FlatStyle::FlatStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void FlatStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                              QPainter* painter, const QWidget* widget) const {
    // The focus of a check box or an option button, around its caption.
    if (element == PE_FrameFocusRect) {
        drawDottedOutline(painter, option->rect, option->palette.color(QPalette::WindowText));
        return;
    }
    if (element != PE_PanelButtonCommand) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    painter->save();
    drawBevel(painter, option->rect, option->palette,
              (option->state & (State_Sunken | State_On)) != 0);
    painter->restore();
}

// A push button as the programs' users know it: the button that Enter presses (the focused
// one, else the window's default) framed around its bevel in a shade darker than the bevel's
// own shadow, and the focused one marked by a dotted rectangle inside, in its text colour,
// which the program chose to stand out on its face.
void FlatStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButton || button == nullptr) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QPalette& palette = button->palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    QRect face = button->rect;
    if (button->features & QStyleOptionButton::DefaultButton) {
        painter->setPen(palette.shadow().color().darker(250));
        painter->setBrush(Qt::NoBrush);
        drawOutline(painter, face);
        face.adjust(1, 1, -1, -1);
    }
    drawBevel(painter, face, palette, (button->state & (State_Sunken | State_On)) != 0);
    painter->restore();

    QStyleOptionButton label = *button;
    label.rect = subElementRect(SE_PushButtonContents, button, widget);
    proxy()->drawControl(CE_PushButtonLabel, &label, painter, widget);

    if (button->state & State_HasFocus) {
        drawDottedOutline(painter, face.adjusted(4, 4, -4, -4), palette.buttonText().color());
    }
}

// A combo box marks its focus inside the box where its text shows, a slider around its groove
// and handle; Fusion's own marks, a faint tint, are left out.
void FlatStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                   QPainter* painter, const QWidget* widget) const {
    if ((control != CC_ComboBox && control != CC_Slider) || !(option->state & State_HasFocus)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    QRect mark;
    QColor colour;
    if (const auto* box = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
        QStyleOptionComboBox plain = *box;
        plain.state &= ~State_HasFocus;
        QProxyStyle::drawComplexControl(control, &plain, painter, widget);
        mark = subControlRect(CC_ComboBox, box, SC_ComboBoxEditField, widget).adjusted(0, 1, 0, -1);
        colour = box->palette.color(QPalette::ButtonText);
    } else if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
        QStyleOptionSlider plain = *slider;
        plain.state &= ~State_HasFocus;
        QProxyStyle::drawComplexControl(control, &plain, painter, widget);
        mark = slider->rect;
        colour = slider->palette.color(QPalette::WindowText);
    } else {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    drawDottedOutline(painter, mark, colour);
}

} // namespace frame
