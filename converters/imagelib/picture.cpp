#include "picture.h"

#include "failure.h"

#include <string>

namespace imagelib {

namespace {
constexpr long long max_side = 16384;
constexpr long long max_pixels = 128LL * 1000 * 1000;
} // namespace

ColourTable colour_table(const IndexedPicture& picture, ChannelOrder order) {
    ColourTable table{};
    const bool reversed = order == ChannelOrder::blue_green_red;
    for (std::size_t index = 0; index < 256; ++index) {
        const Rgb colour = picture.opaque_colour(static_cast<int>(index));
        table[index * 3] = reversed ? colour.blue : colour.red;
        table[index * 3 + 1] = colour.green;
        table[index * 3 + 2] = reversed ? colour.red : colour.blue;
    }
    return table;
}

void expand_pixels(const std::uint8_t* indices, std::size_t count, const ColourTable& table,
                   std::uint8_t* target) {
    for (std::size_t pixel = 0; pixel < count; ++pixel, target += 3) {
        const std::uint8_t* colour = &table[indices[pixel] * 3u];
        target[0] = colour[0];
        target[1] = colour[1];
        target[2] = colour[2];
    }
}

void check_picture_size(long long width, long long height) {
    if (width <= 0 || height <= 0) {
        throw Failure("image de taille nulle (" + std::to_string(width) + " x " +
                      std::to_string(height) + " pixels)");
    }
    if (width > max_side || height > max_side || width * height > max_pixels) {
        throw Failure("image trop grande (" + std::to_string(width) + " x " +
                      std::to_string(height) +
                      " pixels ; au plus 16384 pixels de côté et 128 millions de pixels)");
    }
}

} // namespace imagelib
