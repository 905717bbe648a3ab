#include "oslib/case_folding.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace oslib {

namespace {

// Every step-th code point from first to last folds to itself plus offset.
struct FoldingRun {
    char32_t first;
    char32_t last;
    int step;
    int offset;
};

constexpr FoldingRun runs[] = {
#include "oslib/case_folding_ranges.inc"
};

constexpr bool sorted_and_apart() {
    for (std::size_t k = 1; k < std::size(runs); ++k) {
        if (runs[k - 1].last >= runs[k].first) {
            return false;
        }
    }
    return true;
}
static_assert(sorted_and_apart(), "the search needs the runs in order, none overlapping");

} // namespace

char32_t fold_case(char32_t c) {
    if (c < 0x80) {
        return c >= U'A' && c <= U'Z' ? c + 32 : c;
    }
    // The last run that starts at or before c.
    const auto after =
        std::upper_bound(std::begin(runs), std::end(runs), c,
                         [](char32_t value, const FoldingRun& run) { return value < run.first; });
    if (after == std::begin(runs)) {
        return c;
    }
    const FoldingRun& run = *std::prev(after);
    if (c > run.last || (c - run.first) % static_cast<char32_t>(run.step) != 0) {
        return c;
    }
    return static_cast<char32_t>(static_cast<int>(c) + run.offset);
}

} // namespace oslib
