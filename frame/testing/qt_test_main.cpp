#include "frame/background_work.h"
#include "frame/program.h"

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

// Tests run the widgets without a display and with the programs' own application setup.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Where the offscreen platform reads its fonts from one folder (on Windows), it is the
    // system's own; fontconfig, elsewhere, ignores it.
    qputenv("QT_QPA_FONTDIR",
            QStandardPaths::writableLocation(QStandardPaths::FontsLocation).toUtf8());
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    frame::setUpApplication(app);
    return frame::settleBackgroundWork(RUN_ALL_TESTS());
}
