#pragma once

#include <QProxyStyle>

namespace frame {

// The programs' style: Fusion, with push buttons painted flat in their face colour inside a
// raised bevel of the system's light and shadow colours, sunken while pressed; the default button
// framed in a darker line, the focused one marked by a dotted rectangle inside. Check boxes,
// option buttons, combo boxes and sliders show their focus with the same dotted rectangle, in
// their text colour.
class FlatStyle : public QProxyStyle {
    Q_OBJECT
public:
    FlatStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
};

} // namespace frame
