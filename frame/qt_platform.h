#pragma once

#include "frame/platform.h"

#include <QElapsedTimer>

namespace frame {

// The platform of the real programs, over Qt and the running process.
class QtPlatform : public Platform {
public:
    QtPlatform();

    QString programFolder() override;
    std::optional<QString> chooseFile(QWidget* parent, const QString& filter,
                                      const QString& fileName) override;
    void beep() override;
    using Platform::showError;
    void showError(QWidget* parent, const QString& text, const QString& details) override;
    double seconds() override;
    void pause(int milliseconds) override;
    ScreenMetrics screen() const override;

private:
    QElapsedTimer clock_;
};

} // namespace frame
