#include "frame/failure.h"
#include "frame/testing/fake_platform.h"
#include "frame/window/form.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

using frame::testing::FakePlatform;

// A window with an Open button, a Quit button and a one-line text box.
class TestForm : public frame::Form {
public:
    explicit TestForm(frame::Platform& platform, bool withDefault = true) : frame::Form(platform) {
        setClientArea({1000, 1000, 3000, 1500});
        open = add<QPushButton>(this, "Command1", {120, 120, 1000, 350}, {});
        quitButton = add<QPushButton>(this, "Command2", {120, 600, 1000, 350}, {});
        text = add<frame::TextBox>(this, "Text1", {1200, 120, 1500, 350}, {},
                                   frame::TextLines::Single);
        setFocusOrder({open, quitButton, text});
        if (withDefault) {
            setDefaultButton(open);
        }
        onClick(open, [this] { onOpen(); });
        onClick(quitButton, [this] { quit(); });
    }

    std::function<void()> onLoad = [] {};
    std::function<void()> onOpen = [] {};
    int unloads = 0;
    QPushButton* open;
    QPushButton* quitButton;
    frame::TextBox* text;

protected:
    void load() override { onLoad(); }
    void unload() override { ++unloads; }
};

TEST(Form, QuitAndCloseBoxRunTheUnloadStepOnce) {
    FakePlatform platform;
    for (const bool byCloseBox : {false, true}) {
        TestForm form(platform);
        form.start();
        if (byCloseBox) {
            form.close();
        } else {
            form.quitButton->click();
        }
        EXPECT_EQ(form.unloads, 1);
        EXPECT_FALSE(form.isVisible());
        form.close();
        EXPECT_EQ(form.unloads, 1);
    }
}

TEST(Form, UnhandledFailureIsShownAndTheWindowGoesOn) {
    FakePlatform platform;
    TestForm form(platform);
    form.onLoad = [] { throw frame::Failure(2, "Le dossier est introuvable"); };
    form.start();
    EXPECT_TRUE(form.isVisible());

    int presses = 0;
    form.onOpen = [&] {
        ++presses;
        throw frame::Failure(13, "Accès refusé");
    };
    form.open->click();
    form.open->click();
    EXPECT_EQ(presses, 2);
    ASSERT_EQ(platform.errors().size(), 3);
    EXPECT_TRUE(platform.errors()[0].contains("Le dossier est introuvable"));
    EXPECT_TRUE(platform.errors()[1].contains("Accès refusé"));
    EXPECT_TRUE(platform.errors()[1].contains("13"));
    EXPECT_TRUE(form.isVisible());
}

TEST(Form, CentringUsesTheOuterSizeAndIsNotClamped) {
    FakePlatform platform;
    TestForm form(platform);
    // Before the window is shown its frame is estimated: 8 pixels across and 30 down here.
    form.onLoad = [&] { form.centre(); };
    form.start();
    EXPECT_EQ(form.pos(), QPoint((1024 - 208) / 2, (768 - 130) / 2));

    // Once shown, the window's own frame counts.
    platform.setScreen({1500, 750, 15, 15, 8, 30});
    form.centre();
    const QSize outer = form.frameGeometry().size();
    EXPECT_EQ(form.pos(), QPoint(static_cast<int>(std::lround((100 - outer.width()) / 2.0)),
                                 static_cast<int>(std::lround((50 - outer.height()) / 2.0))));
    EXPECT_LT(form.pos().x(), 0);
    EXPECT_LT(form.pos().y(), 0);
}

TEST(Form, PlacesAreInTwips) {
    FakePlatform platform;
    platform.setScreen({15360, 11520, 12, 12, 0, 0}); // 120 dpi
    TestForm form(platform);
    EXPECT_EQ(form.size(), QSize(250, 125));
    EXPECT_EQ(form.quitButton->geometry(), QRect(10, 50, 83, 29));
    const frame::Place place = form.placeOf(form.quitButton);
    EXPECT_EQ(place.top, 600);
    EXPECT_EQ(place.width, 996); // read back from whole pixels
}

// Enter presses the focused button; from a control that is not a button it presses the default
// button, if the window has one.
TEST(Form, EnterPressesTheFocusedButtonElseTheDefaultOne) {
    struct Case {
        bool withDefault;
        const char* focus;
        int opens;
        int quits;
    };
    const Case cases[] = {
        {true, "Text1", 1, 0},  {true, "Command1", 1, 0},  {true, "Command2", 0, 1},
        {false, "Text1", 0, 0}, {false, "Command1", 1, 0}, {false, "Command2", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.focus) + (c.withDefault ? " with a default" : " without"));
        FakePlatform platform;
        TestForm form(platform, c.withDefault);
        form.start();
        int opens = 0;
        form.onOpen = [&] { ++opens; };
        auto* focus = form.findChild<QWidget*>(c.focus);
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_EQ(opens, c.opens);
        EXPECT_EQ(form.unloads, c.quits);
        EXPECT_EQ(form.text->text(), "");
    }
}

// The default mark goes with Enter: the focused button has it, and the default button once
// more when the focus leaves the buttons.
TEST(Form, TheButtonThatEnterPressesIsMarkedAsDefault) {
    FakePlatform platform;
    TestForm form(platform);
    form.start();
    form.activateWindow(); // focus moves only in the active window
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const struct {
        QWidget* focus;
        bool openMarked;
        bool quitMarked;
    } steps[] = {
        {form.open, true, false},       {form.quitButton, false, true}, {form.text, true, false},
        {form.quitButton, false, true}, {form.open, true, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.focus->objectName().toStdString());
        step.focus->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(form.open->isDefault(), step.openMarked);
        EXPECT_EQ(form.quitButton->isDefault(), step.quitMarked);
    }
}

} // namespace
