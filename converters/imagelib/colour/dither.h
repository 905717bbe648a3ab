#pragma once

#include "imagelib/picture.h"

#include <cstdint>
#include <vector>

namespace imagelib {

// A black-and-white picture: rows of (width + 7) / 8 bytes, the leftmost pixel in the high bit,
// a set bit for white.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bits;

    std::size_t row_bytes() const { return (static_cast<std::size_t>(width) + 7) / 8; }
};

// Turns the picture into black and white by Floyd–Steinberg error diffusion on its luminance
// (transparent pixels count as white).
Bitmap dither_to_black_and_white(const IndexedPicture& picture);

} // namespace imagelib
