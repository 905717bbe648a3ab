// The windows on a Wayland compositor that checks its clients strictly (Weston): the title bar
// that Qt draws there offers maximise on every window, and a window of fixed size must then fill
// what the compositor gives it, or the compositor ends the program. Run by tests/wayland, which
// starts the compositor.
#include "frame/program.h"
#include "frame/qt_platform.h"
#include "frame/window/failure_box.h"
#include "morvath/form1.h"

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Asks for the state as the title bar's button does, repaints the window (the commit that a
// compositor checks), and says whether the window then has the size it expects.
bool reachesSize(QWidget& window, Qt::WindowStates state, const std::function<bool()>& sized) {
    window.windowHandle()->setWindowStates(state);
    const bool reached = QTest::qWaitFor(sized, 30000);
    window.update();
    QTest::qWait(300);
    return reached;
}

void survivesTheCompositorsStates(QWidget& window) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    const QSize own = window.size();
    ASSERT_EQ(window.minimumSize(), window.maximumSize());
    for (const Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
        EXPECT_TRUE(reachesSize(
            window, state,
            [&] { return window.width() > own.width() && window.height() > own.height(); }))
            << "state " << state << ": " << window.width() << " x " << window.height();
        EXPECT_TRUE(reachesSize(window, Qt::WindowNoState, [&] { return window.size() == own; }))
            << "state " << state << ", back: " << window.width() << " x " << window.height();
        // Fixed again, for the compositor too.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return window.windowHandle()->maximumSize() == own; }, 30000));
        EXPECT_TRUE(window.isVisible());
    }
}

TEST(Wayland, TheProgramsWindowFillsWhatTheCompositorGivesAndComesBack) {
    frame::QtPlatform platform;
    Form1 form(platform);
    form.start();
    survivesTheCompositorsStates(form);
}

TEST(Wayland, AMessageBoxFillsWhatTheCompositorGivesAndComesBack) {
    frame::FailureBox box(nullptr, QStringLiteral("Essai"), QStringLiteral("Un message."),
                          QString());
    box.show();
    survivesTheCompositorsStates(box);
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        std::fprintf(stderr, "Qt's Wayland plugin is not in use (%s)\n",
                     qPrintable(QGuiApplication::platformName()));
        return 1;
    }
    frame::setUpApplication(app);
    return RUN_ALL_TESTS();
}
