/*
 * Paints push buttons, check boxes, option buttons, combo boxes and sliders with FlatStyle into
 * images in memory and checks the pixels, with no widget or window involved. Each test draws a
 * control twice with a single flag changed, the focus or the default mark, so that the pixels that
 * differ are the mark under test. The two push button tests share one drawing function and run
 * over the same list of colours. The last test draws the other controls itself, with a palette of
 * its own.
 */
#include "frame/window/flat_style.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionSlider>
#include <gtest/gtest.h>

namespace {

// The name serves only to tell in a failure which colours were in use; the face and text go into
// the palette that the button is drawn with.
struct Colours {
    const char* program;
    QColor face;
    QColor text;
};

// A push button as the style draws it, 100 x 30 pixels, with no caption.
QImage drawn(const Colours& colours, bool focused, bool isDefault) {
    // Built on the first call, so while a test runs and not during static initialisation, then
    // reused for later images.
    static const frame::FlatStyle style;
    QStyleOptionButton option;
    option.rect = QRect(0, 0, 100, 30);
    option.palette = QApplication::palette();
    // Only the face and caption roles are replaced; the other roles stay the application's,
    // whatever the face.
    option.palette.setColor(QPalette::Button, colours.face);
    option.palette.setColor(QPalette::ButtonText, colours.text);
    option.state = QStyle::State_Enabled | QStyle::State_Raised;
    if (focused) {
        option.state |= QStyle::State_HasFocus;
    }
    // Set in all the images, as Form::dress does for its push buttons, so that a plain and a
    // default button differ by the DefaultButton flag alone.
    option.features = QStyleOptionButton::AutoDefaultButton;
    if (isDefault) {
        option.features |= QStyleOptionButton::DefaultButton;
    }
    QImage image(option.rect.size(), QImage::Format_RGB32);
    // A new QImage is uninitialised; with the fill, a pixel that the style leaves unpainted has a
    // known colour in both images compared.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    style.drawControl(QStyle::CE_PushButton, &option, &painter);
    return image;
}

// The colours of the programs' buttons: the system's (Ravelin, Quorlen, Morvath) and Tassock's.
std::vector<Colours> programColours() {
    const QPalette system = QApplication::palette();
    return {{"system", system.color(QPalette::Button), system.color(QPalette::ButtonText)},
            {"Tassock Command1", QColor(0x00FF00), system.color(QPalette::ButtonText)},
            {"Tassock Command2", QColor(0xFF0000), system.color(QPalette::ButtonText)}};
}

// Keyboard users see where the focus is: a dotted rectangle in the text colour inside the
// focused button, its dots alternating with the face, away from the bevel.
TEST(FlatStyle, TheFocusedButtonHasADottedRectangleInside) {
    for (const Colours& colours : programColours()) {
        SCOPED_TRACE(colours.program);
        // Both forms are tried because the default button's frame pushes the dotted rectangle one
        // pixel further in.
        for (const bool isDefault : {false, true}) {
            const QImage plain = drawn(colours, false, isDefault);
            const QImage focused = drawn(colours, true, isDefault);
            int changed = 0;
            for (int y = 0; y < plain.height(); ++y) {
                for (int x = 0; x < plain.width(); ++x) {
                    if (plain.pixel(x, y) != focused.pixel(x, y)) {
                        ++changed;
                        // The outer three pixels on each side belong to the bevel and frame: on
                        // 100 x 30, the mark must stay in columns 3 to 96 and rows 3 to 26.
                        EXPECT_TRUE(x >= 3 && x < 97 && y >= 3 && y < 27) << x << "," << y;
                        // Exact equality, so a dot blended with the face fails.
                        EXPECT_EQ(QColor(focused.pixel(x, y)), colours.text) << x << "," << y;
                        EXPECT_EQ(QColor(plain.pixel(x, y)), colours.face) << x << "," << y;
                    }
                }
            }
            // The top and bottom edges give about 40 dots each between columns 10 and 89; the
            // corners and sides bring the total above 80.
            EXPECT_GT(changed, 80) << "a rectangle around the caption";
            // Dotted: along its top edge, one pixel in two is the face.
            const int top = isDefault ? 5 : 4;
            int dots = 0;
            // Columns 10 to 89 keep clear of the corners. Being 80, an even number, they hold 40
            // dots whether the pattern starts on a dot or a gap; a solid line would give 80, a
            // line on another row far fewer.
            for (int x = 10; x < 90; ++x) {
                dots += plain.pixel(x, top) != focused.pixel(x, top) ? 1 : 0;
            }
            EXPECT_EQ(dots, 40);
        }
    }
}

// The default button, which Enter presses, is framed by a line darker than its face all round.
TEST(FlatStyle, TheDefaultButtonHasADarkerOuterFrame) {
    for (const Colours& colours : programColours()) {
        SCOPED_TRACE(colours.program);
        const QImage plain = drawn(colours, false, false);
        const QImage framed = drawn(colours, false, true);
        EXPECT_NE(plain, framed);
        // The outermost pixels at the middle of the top, left, bottom and right edges.
        for (const QPoint at : {QPoint(50, 0), QPoint(0, 15), QPoint(50, 29), QPoint(99, 15)}) {
            const QColor edge(framed.pixel(at));
            EXPECT_LT(edge.lightness(), colours.face.lightness()) << at.x() << "," << at.y();
            // Equality is allowed here because the bottom and right edges of a plain button are
            // already in shadow.
            EXPECT_LE(edge.lightness(), QColor(plain.pixel(at)).lightness())
                << at.x() << "," << at.y();
        }
        // The top and left edges, light on a plain button, are what tells them apart.
        EXPECT_NE(plain.pixel(50, 0), framed.pixel(50, 0));
        EXPECT_NE(plain.pixel(0, 15), framed.pixel(0, 15));
    }
}

// Check boxes, option buttons, combo boxes and sliders mark their focus as buttons do: a dotted
// rectangle in their text colour, and nothing else of Fusion's own faint tint.
TEST(FlatStyle, OtherControlsShowTheSameDottedFocus) {
    static const frame::FlatStyle style;
    QPalette palette = QApplication::palette();
    // Two colours unlike each other, so that a control marking its focus with the wrong role's
    // colour is caught.
    palette.setColor(QPalette::WindowText, QColor(0x10, 0x20, 0x90));
    palette.setColor(QPalette::ButtonText, QColor(0x90, 0x20, 0x10));
    const auto draw = [&](const char* control, bool focused) {
        QImage image(160, 26, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        const QStyle::State state = QStyle::State_Enabled | QStyle::State_Active |
                                    (focused ? QStyle::State_HasFocus : QStyle::State_None);
        // QLatin1String compares the characters; == on the bare pointers would compare addresses.
        if (QLatin1String(control) == QLatin1String("combo box")) {
            QStyleOptionComboBox option;
            option.rect = image.rect();
            option.palette = palette;
            option.state = state;
            option.subControls = QStyle::SC_All;
            style.drawComplexControl(QStyle::CC_ComboBox, &option, &painter);
        } else if (QLatin1String(control) == QLatin1String("slider")) {
            QStyleOptionSlider option;
            option.rect = image.rect();
            option.palette = palette;
            option.state = state | QStyle::State_Horizontal;
            option.orientation = Qt::Horizontal;
            option.maximum = 100;
            // Halfway along the range, which starts at 0 by default.
            option.sliderPosition = option.sliderValue = 50;
            option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
            style.drawComplexControl(QStyle::CC_Slider, &option, &painter);
        } else {
            QStyleOptionButton option;
            option.rect = image.rect();
            option.palette = palette;
            option.state = state | QStyle::State_Off;
            option.text = QStringLiteral("Oui");
            style.drawControl(QLatin1String(control) == QLatin1String("check box")
                                  ? QStyle::CE_CheckBox
                                  : QStyle::CE_RadioButton,
                              &option, &painter);
        }
        return image;
    };
    // The combo box is expected to use the button text colour, the others the window text colour.
    const struct {
        const char* control;
        QColor mark;
    } cases[] = {
        {"check box", palette.color(QPalette::WindowText)},
        {"option button", palette.color(QPalette::WindowText)},
        {"combo box", palette.color(QPalette::ButtonText)},
        {"slider", palette.color(QPalette::WindowText)},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.control);
        const QImage plain = draw(test.control, false);
        const QImage focused = draw(test.control, true);
        int changed = 0;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                if (plain.pixel(x, y) != focused.pixel(x, y)) {
                    ++changed;
                    EXPECT_EQ(QColor(focused.pixel(x, y)), test.mark) << x << "," << y;
                }
            }
        }
        // Without this lower bound, a control that showed no focus at all would pass, the loop
        // having found nothing to check.
        EXPECT_GT(changed, 20) << "a rectangle around the control's text or groove";
    }
}

} // namespace
