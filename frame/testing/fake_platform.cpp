/*
 * Stands in for the user, clock and screen in tests. Each showing of the dialog is recorded, then
 * the hook runs, then the oldest queued answer is taken.
 */
#include "frame/testing/fake_platform.h"

#include "frame/files/paths.h"

#include <gtest/gtest.h>

namespace frame::testing {

std::optional<QString> FakePlatform::chooseFile(QWidget*, const QString& filter,
                                                const QString& fileName) {
    showings_.push_back({filter, fileName});
    if (whileDialogOpen) {
        whileDialogOpen();
    }
    // Checked after the hook, which may therefore still queue the answer; an empty queue fails the
    // test and acts as a cancel.
    if (answers_.empty()) {
        ADD_FAILURE() << "the dialog was shown without a prepared answer";
        return std::nullopt;
    }
    const auto answer = std::move(answers_.front());
    answers_.pop_front();
    return answer();
}

void FakePlatform::answerDialog(const QString& path) {
    answers_.emplace_back([path] { return std::optional<QString>(path); });
}

void FakePlatform::answerDialogNative(const QString& nativePath) {
    // The path is converted when the dialog answers, not when the test queues it.
    answers_.emplace_back(
        [nativePath] { return std::optional<QString>(paths::toWindows(nativePath)); });
}

void FakePlatform::cancelDialog() {
    answers_.emplace_back([] { return std::optional<QString>(); });
}

void FakePlatform::showError(QWidget*, const QString& text, const QString& details) {
    errors_ << text;
    errorDetails_ << details;
}

void FakePlatform::pause(int milliseconds) {
    // Nothing really waits: a pause of 250 moves the clock from 1000.0 to 1000.25.
    now_ += milliseconds / 1000.0;
    if (onPause) {
        onPause();
    }
}

} // namespace frame::testing
