/*
 * Runs dither_to_palette on a synthetic picture and checks how it leaves the palette. The picture
 * and the starting palette come from generators with fixed seeds, so every run sees the same data.
 * The test rebuilds the sums and counts from the returned indices alone, without the library's own
 * counters, and compares each entry with them.
 */
#include "imagelib/colour/palette_dither.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>

namespace converters_test {
namespace {

using imagelib::IndexedPicture;
using imagelib::RgbPicture;

// Red follows x, green follows y and blue a diagonal wave, each with up to 6 levels of grain.
// Levels stay within 32 to 225, inside the 30 to 230 that coarse_palette draws from.
RgbPicture grainy_gradient(int width, int height) {
    RgbPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<std::size_t>(width) * height * 3);
    std::mt19937 random(8);
    std::uniform_int_distribution<int> grain(-6, 6);
    const auto level = [&](double value) {
        return static_cast<std::uint8_t>(
            std::clamp(static_cast<int>(value) + grain(random), 0, 255));
    };
    std::uint8_t* pixel = picture.pixels.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, pixel += 3) {
            pixel[0] = level(40 + 180.0 * x / width);
            pixel[1] = level(200 - 150.0 * y / height);
            pixel[2] = level(128 + 90 * std::sin((x + y) / 17.0));
        }
    }
    return picture;
}

// Entries spread over the colours, a few levels off the picture's.
IndexedPicture coarse_palette(int colour_count) {
    IndexedPicture indexed;
    indexed.colour_count = colour_count;
    std::mt19937 random(3);
    std::uniform_int_distribution<int> level(30, 230);
    for (int index = 0; index < colour_count; ++index) {
        // Braces evaluate their items from left to right, so the three draws always fall to red,
        // green and blue in that order.
        indexed.palette[static_cast<std::size_t>(index)] = {
            static_cast<std::uint8_t>(level(random)), static_cast<std::uint8_t>(level(random)),
            static_cast<std::uint8_t>(level(random))};
    }
    return indexed;
}

// The total needs 64 bits: 78,000 pixels at up to 3 x 255² each could reach about 15 billion.
std::uint64_t squared_error(const RgbPicture& source, const IndexedPicture& indexed) {
    std::uint64_t total = 0;
    for (std::size_t at = 0; at < indexed.pixels.size(); ++at) {
        const imagelib::Rgb& colour = indexed.palette[indexed.pixels[at]];
        const std::array<int, 3> levels{colour.red, colour.green, colour.blue};
        for (std::size_t channel = 0; channel < 3; ++channel) {
            const int difference = source.pixels[at * 3 + channel] - levels[channel];
            total += static_cast<std::uint64_t>(difference * difference);
        }
    }
    return total;
}

// After the diffusion, each entry that some pixel took is the mean of those pixels, rounded: on
// a picture of several bands, each diffused after a lead-in of the rows above it whose pixels
// must not count twice. The picture comes out closer than with the palette it started from.
TEST(DitherToPalette, MovesEachEntryToTheRoundedMeanOfItsPixels) {
    const RgbPicture source = grainy_gradient(60, 1300);
    const IndexedPicture chosen = coarse_palette(40);
    // The starting palette is kept in `chosen`, since the call changes the entries in place.
    IndexedPicture indexed = chosen;
    imagelib::dither_to_palette(source, indexed, 20);
    std::array<std::array<std::uint64_t, 4>, 256> sums{};
    for (std::size_t at = 0; at < indexed.pixels.size(); ++at) {
        std::array<std::uint64_t, 4>& sum = sums[indexed.pixels[at]];
        for (std::size_t channel = 0; channel < 3; ++channel) {
            sum[channel] += source.pixels[at * 3 + channel];
        }
        ++sum[3];
    }
    int taken = 0;
    for (std::size_t index = 0; index < 40; ++index) {
        const std::array<std::uint64_t, 4>& sum = sums[index];
        const imagelib::Rgb& entry = indexed.palette[index];
        if (sum[3] == 0) {
            EXPECT_EQ(entry, chosen.palette[index]) << "entry " << index;
            continue;
        }
        ++taken;
        const std::array<int, 3> levels{entry.red, entry.green, entry.blue};
        for (std::size_t channel = 0; channel < 3; ++channel) {
            const double mean = static_cast<double>(sum[channel]) / static_cast<double>(sum[3]);
            // The bound includes 0.5 because a mean can fall halfway: levels 2 and 3 have mean 2.5
            // and are stored as (5 + 1) / 2 = 3.
            EXPECT_LE(std::abs(levels[channel] - mean), 0.5) << "entry " << index;
        }
    }
    // Entries without pixels skip the mean check, so at least half of the 40 must have been taken
    // for it to count.
    EXPECT_GE(taken, 20);
    // Same indices with the old palette: the difference in error comes from moving the entries
    // alone.
    IndexedPicture unmoved = indexed;
    unmoved.palette = chosen.palette;
    EXPECT_LT(squared_error(source, indexed), squared_error(source, unmoved));
}

} // namespace
} // namespace converters_test
