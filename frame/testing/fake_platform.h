#pragma once

#include "frame/platform.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace frame::testing {

// A platform the tests steer: the dialog's answers are queued, the clock moves only when the
// program pauses, and beeps and error messages are counted instead of heard or shown.
class FakePlatform : public Platform {
public:
    struct DialogShowing {
        QString filter;
        QString fileName;
    };

    // The next showing of the dialog chooses this file (Windows form).
    void answerDialog(const QString& path);
    // The next showing of the dialog chooses this native file, turned into the Windows form as
    // the real dialog does (a name that cannot be is refused there).
    void answerDialogNative(const QString& nativePath);
    // The next showing of the dialog is cancelled.
    void cancelDialog();
    // Runs while the dialog is open, before it answers.
    std::function<void()> whileDialogOpen;
    // Runs at every pause, after the clock has moved.
    std::function<void()> onPause;

    const std::vector<DialogShowing>& dialogShowings() const { return showings_; }
    int beeps() const { return beeps_; }
    const QStringList& errors() const { return errors_; }
    // The details shown with each error, in the same order ("" when none).
    const QStringList& errorDetails() const { return errorDetails_; }

    void setProgramFolder(const QString& folder) { programFolder_ = folder; }
    void setScreen(const ScreenMetrics& metrics) { screen_ = metrics; }
    double now() const { return now_; }

    QString programFolder() override { return programFolder_; }
    std::optional<QString> chooseFile(QWidget* parent, const QString& filter,
                                      const QString& fileName) override;
    void beep() override { ++beeps_; }
    using Platform::showError;
    void showError(QWidget* parent, const QString& text, const QString& details) override;
    double seconds() override { return now_; }
    void pause(int milliseconds) override;
    ScreenMetrics screen() const override { return screen_; }

private:
    std::deque<std::function<std::optional<QString>()>> answers_;
    std::vector<DialogShowing> showings_;
    QStringList errors_;
    QStringList errorDetails_;
    int beeps_ = 0;
    QString programFolder_;
    ScreenMetrics screen_{15360, 11520, 15, 15, 8, 30};
    double now_ = 1000.0;
};

} // namespace frame::testing
