#include "imagelib/colour/nearest_colour.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <string>

namespace converters_test {
namespace {

using imagelib::NearestColour;
using imagelib::Rgb;

struct PaletteCase {
    const char* name;
    std::array<Rgb, 256> palette;
    int colour_count;
};

void PrintTo(const PaletteCase& test, std::ostream* out) {
    *out << test.name;
}

// The answer by comparing with every entry: the nearest, the lowest index among equals.
std::size_t nearest_by_every_entry(const PaletteCase& test, int red, int green, int blue) {
    std::size_t best = 0;
    int best_distance = -1;
    for (std::size_t index = 0; index < static_cast<std::size_t>(std::max(test.colour_count, 1));
         ++index) {
        const Rgb& entry = test.palette[index];
        const int distance = (red - entry.red) * (red - entry.red) +
                             (green - entry.green) * (green - entry.green) +
                             (blue - entry.blue) * (blue - entry.blue);
        if (best_distance < 0 || distance < best_distance) {
            best = index;
            best_distance = distance;
        }
    }
    return best;
}

// 256 entries of random levels from `lowest` to `highest`, of which `colour_count` are in use.
PaletteCase random_palette(const char* name, int lowest, int highest, int colour_count) {
    PaletteCase test{name, {}, colour_count};
    std::mt19937 random(21);
    std::uniform_int_distribution<int> level(lowest, highest);
    for (Rgb& entry : test.palette) {
        entry = {static_cast<std::uint8_t>(level(random)), static_cast<std::uint8_t>(level(random)),
                 static_cast<std::uint8_t>(level(random))};
    }
    return test;
}

// Entries 32 levels apart, so that the colours tried halfway between them (at 16 k + 7) are as
// near to two, four or eight entries; then copies of the first ones, which must never be chosen.
PaletteCase lattice_palette() {
    PaletteCase test{"lattice_with_ties", {}, 256};
    std::size_t index = 0;
    for (int red = 7; red < 192; red += 32) {
        for (int green = 7; green < 192; green += 32) {
            for (int blue = 7; blue < 192; blue += 32) {
                test.palette[index++] = {static_cast<std::uint8_t>(red),
                                         static_cast<std::uint8_t>(green),
                                         static_cast<std::uint8_t>(blue)};
            }
        }
    }
    for (std::size_t copy = 0; index < 256; ++copy) {
        test.palette[index++] = test.palette[copy];
    }
    return test;
}

// Two colours in use; the unused entries are nearer to most colours and must be ignored.
PaletteCase black_and_white() {
    PaletteCase test = random_palette("black_and_white", 0, 255, 2);
    test.palette[0] = {0, 0, 0};
    test.palette[1] = {255, 255, 255};
    return test;
}

PaletteCase greys() {
    PaletteCase test{"greys", {}, 256};
    for (std::size_t index = 0; index < 256; ++index) {
        const auto level = static_cast<std::uint8_t>(index);
        test.palette[index] = {level, level, level};
    }
    return test;
}

PaletteCase one_colour() {
    PaletteCase test{"one_colour", {}, 1};
    test.palette.fill({200, 10, 10});
    test.palette[0] = {30, 60, 90};
    return test;
}

PaletteCase same_colour_everywhere() {
    PaletteCase test{"same_colour_everywhere", {}, 256};
    test.palette.fill({128, 128, 128});
    return test;
}

class NearestColourSearch : public testing::TestWithParam<PaletteCase> {};

// Colours at the edges and in the middle of every cell of the search, in every channel.
TEST_P(NearestColourSearch, FindsTheNearestEntryOfLowestIndex) {
    const PaletteCase& test = GetParam();
    NearestColour search(test.palette, test.colour_count);
    std::vector<int> levels;
    for (int start = 0; start < 256; start += 16) {
        levels.insert(levels.end(), {start, start + 7, start + 15});
    }
    for (const int red : levels) {
        for (const int green : levels) {
            for (const int blue : levels) {
                const std::size_t expected = nearest_by_every_entry(test, red, green, blue);
                const NearestColour::Entry found = search(red, green, blue);
                ASSERT_EQ(found.index, expected) << red << "," << green << "," << blue;
                ASSERT_EQ((Rgb{found.red, found.green, found.blue}), test.palette[expected]);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Palettes, NearestColourSearch,
                         testing::Values(random_palette("random", 0, 255, 256), lattice_palette(),
                                         // In one small cube: the cells around it list many
                                         // candidates.
                                         random_palette("cluster", 100, 119, 256),
                                         black_and_white(), greys(), one_colour(),
                                         same_colour_everywhere()),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace converters_test
