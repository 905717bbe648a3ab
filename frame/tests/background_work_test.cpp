#include "frame/background_work.h"

#include <QMimeDatabase>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The work a folder reader does for each entry: it takes the lock of Qt's global type database,
// which the end of the process destroys.
void lookUpTypes(const std::atomic<bool>& stop) {
    const QMimeDatabase types;
    while (!stop) {
        types.mimeTypeForFile(QStringLiteral("x.gif"), QMimeDatabase::MatchExtension);
    }
}

// The process ends as main would end it, with the work still running or just stopped.
[[noreturn]] void endAsMainDoes(bool stopWork) {
    static std::atomic<bool> stop{false};
    frame::startBackgroundWork([] { lookUpTypes(stop); });
    std::this_thread::sleep_for(50ms);
    stop = stopWork;
    std::exit(frame::settleBackgroundWork(3));
}

TEST(BackgroundWorkDeathTest, WorkThatEndsIsWaitedForAndTheProgramEndsWithItsStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(endAsMainDoes(true), testing::ExitedWithCode(3), "");
}

TEST(BackgroundWorkDeathTest, WorkStillHeldNeverMeetsTheGlobalsDestroyedAtTheEnd) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int round = 0; round < 3; ++round) {
        EXPECT_EXIT(endAsMainDoes(false), testing::ExitedWithCode(3), "");
    }
}

} // namespace
