/*
 * Frees one palette index and gives it to the pixels outside the drawn area. A first pass counts
 * how often the drawn pixels use each index, the cheapest index to merge is then chosen from those
 * counts and the palette, and a second pass rewrites the pixels before the palette entry changes.
 * The palette must hold 256 entries, since all are read whatever the colour count.
 */
#include "imagelib/colour/backdrop.h"

#include <array>
#include <cstddef>
#include <limits>

namespace imagelib {

namespace {

long long squared_distance(const Rgb& first, const Rgb& second) {
    const long long red = first.red - second.red;
    const long long green = first.green - second.green;
    const long long blue = first.blue - second.blue;
    return red * red + green * green + blue * blue;
}

// The other index whose colour is nearest to that of `index`.
int nearest_other(const IndexedPicture& picture, int index) {
    // Starts on an index other than the given one, so the result differs from it even when the
    // palette has a single colour.
    int nearest = index == 0 ? 1 : 0;
    long long best = std::numeric_limits<long long>::max();
    for (int other = 0; other < picture.colour_count; ++other) {
        const long long distance =
            squared_distance(picture.palette[static_cast<std::size_t>(index)],
                             picture.palette[static_cast<std::size_t>(other)]);
        if (other != index && distance < best) {
            best = distance;
            nearest = other;
        }
    }
    return nearest;
}

} // namespace

void make_backdrop_transparent(IndexedPicture& picture) {
    if (!picture.drawn_area) {
        return;
    }
    std::array<long long, 256> uses{};
    for (int y = 0; y < picture.height; ++y) {
        const auto [from, to] = drawn_columns(picture, y);
        const std::uint8_t* row =
            picture.pixels.data() + static_cast<std::size_t>(y) * picture.width;
        for (int x = from; x < to; ++x) {
            ++uses[row[x]];
        }
    }
    // The index to free, and the one that takes its pixels.
    int freed = 0;
    int heir = nearest_other(picture, 0);
    long long least_cost = std::numeric_limits<long long>::max();
    // An unused index or an exact duplicate costs 0, and the lowest such index wins. Otherwise 10
    // pixels at squared distance 12 (120) lose to one pixel at 100, which is freed.
    for (int index = 0; index < 256; ++index) {
        const int nearest = nearest_other(picture, index);
        const long long cost = uses[static_cast<std::size_t>(index)] *
                               squared_distance(picture.palette[static_cast<std::size_t>(index)],
                                                picture.palette[static_cast<std::size_t>(nearest)]);
        if (cost < least_cost) {
            least_cost = cost;
            freed = index;
            heir = nearest;
        }
    }
    for (int y = 0; y < picture.height; ++y) {
        const auto [from, to] = drawn_columns(picture, y);
        std::uint8_t* row = picture.pixels.data() + static_cast<std::size_t>(y) * picture.width;
        for (int x = 0; x < picture.width; ++x) {
            if (x < from || x >= to) {
                row[x] = static_cast<std::uint8_t>(freed);
            } else if (row[x] == freed) {
                // The heir is never the freed index, so no drawn pixel turns transparent.
                row[x] = static_cast<std::uint8_t>(heir);
            }
        }
    }
    picture.palette[static_cast<std::size_t>(freed)] = white;
    // The freed index may lie past the old count, so the count is raised to cover it.
    picture.colour_count = 256;
    picture.transparent_index = freed;
    // With the area gone, a second call returns at once and frees no further colour.
    picture.drawn_area.reset();
}

} // namespace imagelib
