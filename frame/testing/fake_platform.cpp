#include "frame/testing/fake_platform.h"

#include <gtest/gtest.h>

namespace frame::testing {

std::optional<QString> FakePlatform::chooseFile(QWidget*, const QString& filter,
                                                const QString& fileName) {
    showings_.push_back({filter, fileName});
    if (whileDialogOpen) {
        whileDialogOpen();
    }
    if (answers_.empty()) {
        ADD_FAILURE() << "the dialog was shown without a prepared answer";
        return std::nullopt;
    }
    const bool chosen = answers_.front().has_value();
    const QString path = answers_.front().value_or(QString());
    answers_.pop_front();
    if (!chosen) {
        return std::nullopt;
    }
    return path;
}

void FakePlatform::showError(QWidget*, const QString& text) {
    errors_ << text;
}

void FakePlatform::pause(int milliseconds) {
    now_ += milliseconds / 1000.0;
    if (onPause) {
        onPause();
    }
}

} // namespace frame::testing
