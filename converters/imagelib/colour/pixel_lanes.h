#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace imagelib {

// A pixel's three levels and a count of one, side by side in 32-bit lanes, so that a table of
// sums by colour or by index takes a pixel in one addition.
using PixelLanes = std::uint32_t __attribute__((vector_size(16)));

// The lanes of the pixel at `pixel` (red, green, blue), each level masked by `level_mask`, then 1.
// Four bytes are read, the pixel's and the next one's first: a picture's last pixel is read by
// last_pixel_lanes.
inline PixelLanes pixel_lanes(const std::uint8_t* pixel, std::uint32_t level_mask) {
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    using Words = std::uint16_t __attribute__((vector_size(16)));
    std::uint32_t four = 0;
    std::memcpy(&four, pixel, sizeof four);
    const auto bytes = std::bit_cast<Bytes>(PixelLanes{four, 0, 0, 0});
    const auto words = std::bit_cast<Words>(__builtin_shufflevector(
        bytes, Bytes{}, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
    const auto lanes = std::bit_cast<PixelLanes>(
        __builtin_shufflevector(words, Words{}, 0, 8, 1, 9, 2, 10, 3, 11));
    return (lanes & PixelLanes{level_mask, level_mask, level_mask, 0}) | PixelLanes{0, 0, 0, 1};
}

// The lanes of a pixel that may end its picture, read without going past it.
inline PixelLanes last_pixel_lanes(const std::uint8_t* pixel, std::uint32_t level_mask) {
    const std::array<std::uint8_t, 4> copy{pixel[0], pixel[1], pixel[2], 0};
    return pixel_lanes(copy.data(), level_mask);
}

} // namespace imagelib
