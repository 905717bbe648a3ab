/*
 * Reduces a picture to a list of weighted colours by sorting its pixels into a grid of cells, four
 * levels wide in each channel. Bands of rows are counted in parallel into separate tables, which
 * are added into one; each occupied cell then yields its mean colour and its pixel count. As the
 * sums are whole numbers, the result does not depend on how many bands were used.
 */
#include "imagelib/colour/colour_histogram.h"

#include "imagelib/colour/pixel_lanes.h"
#include "imagelib/parallel_work.h"
#include "oslib/processor_cores.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace imagelib {

namespace {

constexpr int dropped_bits = 2;
constexpr int cell_bits = 8 - dropped_bits;
constexpr std::uint8_t offset_mask = (1U << dropped_bits) - 1;
// No more parts than this, each with a table of its own.
constexpr unsigned most_parts = 4;

// The pixels of a cell: the sum of their offsets within the cell, channel by channel, and how
// many (pixel_lanes). At most 128 million pixels, three levels each, fit in 32 bits.
using CellTable = std::vector<PixelLanes, PictureAllocator<PixelLanes>>;

// Packs the upper six bits of each channel into an 18-bit index, the first channel highest: (200,
// 100, 50) gives 50, 25, 12, hence 50 * 4096 + 25 * 64 + 12 = 206412.
std::size_t cell_of(const std::uint8_t* pixel) {
    return static_cast<std::size_t>(pixel[0] >> dropped_bits) << 2 * cell_bits |
           static_cast<std::size_t>(pixel[1] >> dropped_bits) << cell_bits |
           static_cast<std::size_t>(pixel[2] >> dropped_bits);
}

// Counts rows from first up to but not including last; an empty band leaves both the loop and the
// last-pixel step unused.
CellTable count_rows(const RgbPicture& picture, int first, int last) {
    CellTable cells(std::size_t{1} << (3 * cell_bits));
    const std::uint8_t* pixel =
        picture.pixels.data() + static_cast<std::size_t>(first) * picture.width * 3;
    const std::uint8_t* end =
        picture.pixels.data() + static_cast<std::size_t>(last) * picture.width * 3;
    // The last pixel is added alone, so that nothing past the picture is read.
    for (; pixel != end && pixel + 3 != end; pixel += 3) {
        cells[cell_of(pixel)] += pixel_lanes(pixel, offset_mask);
    }
    if (pixel != end) {
        cells[cell_of(pixel)] += last_pixel_lanes(pixel, offset_mask);
    }
    return cells;
}

} // namespace

std::vector<liq_histogram_entry> colour_histogram(const RgbPicture& picture) {
    const unsigned parts = std::clamp(oslib::usable_cores(), 1U, most_parts);
    std::vector<CellTable> counted(parts);
    CellTable total;
    const auto row_of = [&](std::size_t part) {
        // Neighbouring bands share a boundary, so no row is missed or counted twice: 10 rows in 4
        // parts start at 0, 2, 5 and 7. The last band ends at the height.
        return static_cast<int>(static_cast<long long>(picture.height) *
                                static_cast<long long>(part) / parts);
    };
    run_parts(
        parts,
        [&](std::size_t part) {
            counted[part] = count_rows(picture, row_of(part), row_of(part + 1));
        },
        [&](std::size_t part) {
            // Part 0 has to arrive first: its table becomes the total, and until then the total
            // has no cells to add to.
            if (part == 0) {
                total = std::move(counted[part]);
                return;
            }
            for (std::size_t index = 0; index < total.size(); ++index) {
                total[index] += counted[part][index];
            }
            counted[part] = {};
        });

    std::vector<liq_histogram_entry> histogram;
    for (std::size_t index = 0; index < total.size(); ++index) {
        const PixelLanes& cell = total[index];
        const std::uint32_t count = cell[3];
        if (count == 0) {
            continue;
        }
        // Undoes the packing of cell_of to recover the cell's lowest level in each channel, before
        // scaling.
        const std::array<std::size_t, 3> corner{index >> 2 * cell_bits,
                                                index >> cell_bits & ((1U << cell_bits) - 1),
                                                index & ((1U << cell_bits) - 1)};
        std::array<std::uint8_t, 3> mean{};
        for (std::size_t channel = 0; channel < 3; ++channel) {
            // Adding half the count rounds to the nearest level: offsets summing to 5 over 2
            // pixels give (5 + 1) / 2 = 3. An offset is at most 3, so the mean stays inside its
            // cell and never exceeds 255.
            const std::uint64_t offset = (std::uint64_t{cell[channel]} + count / 2) / count;
            mean[channel] = static_cast<std::uint8_t>((corner[channel] << dropped_bits) + offset);
        }
        histogram.push_back({{mean[0], mean[1], mean[2], 255}, count});
    }
    return histogram;
}

} // namespace imagelib
