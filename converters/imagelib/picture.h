#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace imagelib {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb white{255, 255, 255};

// A picture of at most 256 colours: one byte per pixel, rows top to bottom, no padding.
// Indices below colour_count are valid; transparent_index is -1 when no pixel is transparent.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    std::array<Rgb, 256> palette{};
    int colour_count = 0;
    int transparent_index = -1;

    // The colour a pixel of this index shows on a target without transparency.
    Rgb opaque_colour(int index) const {
        return index == transparent_index ? white : palette[static_cast<std::size_t>(index)];
    }
};

// An opaque true-colour picture: three bytes per pixel (red, green, blue), rows top to bottom.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// The opaque colour of every index as three bytes in the given order, for expanding rows.
using ColourTable = std::array<std::uint8_t, 256 * 3>;
enum class ChannelOrder { red_green_blue, blue_green_red };
ColourTable colour_table(const IndexedPicture& picture, ChannelOrder order);

// Writes the three bytes of each of `count` indexed pixels.
void expand_pixels(const std::uint8_t* indices, std::size_t count, const ColourTable& table,
                   std::uint8_t* target);

// Refuses, before anything is allocated, a picture whose size is zero or beyond what the
// converters accept: 16384 pixels on a side, 128 million pixels in all.
void check_picture_size(long long width, long long height);

} // namespace imagelib
