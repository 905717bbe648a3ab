#pragma once

#include <algorithm>
#include <vector>

namespace bench {

// The median of a run's timings (the upper one of an even count).
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace bench
