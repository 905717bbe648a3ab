#include "imagelib/colour/colour_histogram.h"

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

// The pixels of a cell: how many, and the sum of their offsets within the cell, channel by
// channel. At most 128 million pixels, three levels each, fit in 32 bits.
struct Cell {
    std::uint32_t count = 0;
    std::array<std::uint32_t, 3> offsets{};
};

using CellTable = std::vector<Cell, PictureAllocator<Cell>>;

CellTable count_rows(const RgbPicture& picture, int first, int last) {
    CellTable cells(std::size_t{1} << (3 * cell_bits));
    const std::uint8_t* pixel =
        picture.pixels.data() + static_cast<std::size_t>(first) * picture.width * 3;
    const std::uint8_t* end =
        picture.pixels.data() + static_cast<std::size_t>(last) * picture.width * 3;
    for (; pixel != end; pixel += 3) {
        Cell& cell = cells[static_cast<std::size_t>(pixel[0] >> dropped_bits) << 2 * cell_bits |
                           static_cast<std::size_t>(pixel[1] >> dropped_bits) << cell_bits |
                           static_cast<std::size_t>(pixel[2] >> dropped_bits)];
        ++cell.count;
        for (std::size_t channel = 0; channel < 3; ++channel) {
            cell.offsets[channel] += pixel[channel] & offset_mask;
        }
    }
    return cells;
}

} // namespace

std::vector<liq_histogram_entry> colour_histogram(const RgbPicture& picture) {
    const unsigned parts = std::clamp(oslib::usable_cores(), 1U, most_parts);
    std::vector<CellTable> counted(parts);
    CellTable total;
    const auto row_of = [&](std::size_t part) {
        return static_cast<int>(static_cast<long long>(picture.height) *
                                static_cast<long long>(part) / parts);
    };
    run_parts(
        parts,
        [&](std::size_t part) {
            counted[part] = count_rows(picture, row_of(part), row_of(part + 1));
        },
        [&](std::size_t part) {
            if (part == 0) {
                total = std::move(counted[part]);
                return;
            }
            for (std::size_t index = 0; index < total.size(); ++index) {
                total[index].count += counted[part][index].count;
                for (std::size_t channel = 0; channel < 3; ++channel) {
                    total[index].offsets[channel] += counted[part][index].offsets[channel];
                }
            }
            counted[part] = {};
        });

    std::vector<liq_histogram_entry> histogram;
    for (std::size_t index = 0; index < total.size(); ++index) {
        const Cell& cell = total[index];
        if (cell.count == 0) {
            continue;
        }
        const std::array<std::size_t, 3> corner{index >> 2 * cell_bits,
                                                index >> cell_bits & ((1U << cell_bits) - 1),
                                                index & ((1U << cell_bits) - 1)};
        std::array<std::uint8_t, 3> mean{};
        for (std::size_t channel = 0; channel < 3; ++channel) {
            const std::uint64_t offset =
                (std::uint64_t{cell.offsets[channel]} + cell.count / 2) / cell.count;
            mean[channel] = static_cast<std::uint8_t>((corner[channel] << dropped_bits) + offset);
        }
        histogram.push_back({{mean[0], mean[1], mean[2], 255}, cell.count});
    }
    return histogram;
}

} // namespace imagelib
