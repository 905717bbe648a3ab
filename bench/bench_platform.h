#pragma once

#include "frame/qt_platform.h"

#include <QString>
#include <algorithm>
#include <optional>
#include <vector>

// What the programs' benchmarks share: the real platform with the dialog answered at once and
// the program folder set, and the median of a run's timings.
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

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace bench
