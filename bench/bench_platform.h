#pragma once

#include "frame/qt_platform.h"

#include <QString>
#include <optional>

// What the programs' benchmarks share: the real platform with the dialog answered at once and
// the program folder set.
namespace bench {

class BenchPlatform : public frame::QtPlatform {
public:
    QString folder;
    QString answer;
    QString programFolder() override { return folder; }
    std::optional<QString> chooseFile(QWidget*, const QString&, const QString&) override {
        return answer;
    }
};

} // namespace bench
