#include "imagelib/picture.h"

#include "imagelib/failure.h"

#include <algorithm>
#include <cstring>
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

std::pair<int, int> drawn_columns(const IndexedPicture& picture, int y) {
    if (!picture.drawn_area) {
        return {0, picture.width};
    }
    const Area& area = *picture.drawn_area;
    if (y < area.top || y >= area.top + area.height) {
        return {0, 0};
    }
    return {area.left, area.left + area.width};
}

void expand_rows(const IndexedPicture& picture, int first, int count, const ColourTable& table,
                 std::uint8_t* target) {
    const std::size_t width = static_cast<std::size_t>(picture.width);
    for (int y = first; y < first + count; ++y) {
        const std::uint8_t* indices = picture.pixels.data() + static_cast<std::size_t>(y) * width;
        const auto [from, to] = drawn_columns(picture, y);
        std::memset(target, 255, static_cast<std::size_t>(from) * 3);
        for (int x = from; x < to; ++x) {
            const std::uint8_t* colour = &table[indices[x] * 3u];
            std::uint8_t* pixel = target + static_cast<std::size_t>(x) * 3;
            pixel[0] = colour[0];
            pixel[1] = colour[1];
            pixel[2] = colour[2];
        }
        const int right = std::max(from, to);
        std::memset(target + static_cast<std::size_t>(right) * 3, 255,
                    static_cast<std::size_t>(picture.width - right) * 3);
        target += width * 3;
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
