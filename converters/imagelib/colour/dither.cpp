/*
 * Reduces each palette entry to one luminance, then visits the pixels left to right and top to
 * bottom, setting a bit where the wanted level reaches the threshold. What each choice leaves over
 * goes to pixels not yet visited, through two row buffers that change places after each row.
 */
#include "imagelib/colour/dither.h"

#include <array>
#include <utility>

namespace imagelib {

namespace {

// Luminance in 1/16 of a level (0 to 4080), so that the diffused sixteenths stay whole.
std::array<int, 256> luminance_table(const IndexedPicture& picture) {
    std::array<int, 256> table{};
    for (int index = 0; index < 256; ++index) {
        const Rgb colour = picture.opaque_colour(index);
        // The weights add up to 1000, so pure white gives exactly 4080, the white level, and
        // leaves no error.
        table[static_cast<std::size_t>(index)] =
            (299 * colour.red + 587 * colour.green + 114 * colour.blue) * 16 / 1000;
    }
    return table;
}

} // namespace

Bitmap dither_to_black_and_white(const IndexedPicture& picture) {
    constexpr int white_level = 255 * 16;
    constexpr int threshold = 128 * 16;
    Bitmap bitmap;
    bitmap.width = picture.width;
    bitmap.height = picture.height;
    bitmap.bits.assign(bitmap.row_bytes() * picture.height, 0);
    const std::array<int, 256> luminance = luminance_table(picture);

    // Errors carried to this row and the next, with one spare cell at each end.
    std::vector<int> current(static_cast<std::size_t>(picture.width) + 2, 0);
    std::vector<int> next(current.size(), 0);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* source =
            picture.pixels.data() + static_cast<std::size_t>(y) * picture.width;
        std::uint8_t* target = bitmap.bits.data() + bitmap.row_bytes() * y;
        const auto [from, to] = drawn_columns(picture, y);
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t cell = static_cast<std::size_t>(x) + 1;
            const int shown = x >= from && x < to ? luminance[source[x]] : white_level;
            // The cells hold sums of error times weight, divided by 16 only here: level 100 (1600)
            // turns black, and its right neighbour gains 1600 * 7 / 16 = 700.
            const int wanted = shown + current[cell] / 16;
            const bool is_white = wanted >= threshold;
            if (is_white) {
                target[x / 8] = static_cast<std::uint8_t>(target[x / 8] | (0x80 >> (x % 8)));
            }
            const int error = wanted - (is_white ? white_level : 0);
            current[cell + 1] += error * 7;
            next[cell - 1] += error * 3;
            next[cell] += error * 5;
            next[cell + 1] += error;
        }
        std::swap(current, next);
        // The old row's errors are spent; left in place, they would be added again two rows down.
        std::fill(next.begin(), next.end(), 0);
    }
    return bitmap;
}

} // namespace imagelib
