#include "frame/background_work.h"
#include "frame/program.h"

#include <QApplication>
#include <gtest/gtest.h>

// Tests run the widgets without a display and with the programs' own application setup.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    frame::setUpApplication(app);
    return frame::settleBackgroundWork(RUN_ALL_TESTS());
}
