#include "imagelib/colour/palette_fit.h"

#include <cstddef>

namespace imagelib {

void PixelSums::add(const PixelSums& other) {
    for (std::size_t index = 0; index < sums.size(); ++index) {
        for (std::size_t slot = 0; slot < 4; ++slot) {
            sums[index][slot] += other.sums[index][slot];
        }
    }
}

void PixelCounter::add_row(const std::uint8_t* pixels, const std::uint8_t* indices,
                           std::size_t count) {
    // The row's last pixel is added alone, so that nothing past it is read.
    std::size_t at = 0;
    for (; at + 3 <= count; at += 2, pixels += 6) {
        sums_[0][indices[at]] += pixel_lanes(pixels, 255);
        sums_[1][indices[at + 1]] += pixel_lanes(pixels + 3, 255);
    }
    for (; at < count; ++at, pixels += 3) {
        sums_[at % 2][indices[at]] += last_pixel_lanes(pixels, 255);
    }
}

void PixelCounter::add_to(PixelSums& total) const {
    for (const std::array<PixelLanes, 256>& part : sums_) {
        for (std::size_t index = 0; index < part.size(); ++index) {
            for (std::size_t slot = 0; slot < 4; ++slot) {
                total.sums[index][slot] += part[index][slot];
            }
        }
    }
}

// Each channel's squared error over an entry's pixels is a parabola in the entry's level, lowest
// at the mean: the whole level nearest the mean is the best whole level.
void move_entries_to_means(const PixelSums& taken, IndexedPicture& target) {
    for (std::size_t index = 0; index < static_cast<std::size_t>(target.colour_count); ++index) {
        const std::array<std::uint64_t, 4>& sum = taken.sums[index];
        const std::uint64_t count = sum[3];
        if (count == 0) {
            continue;
        }
        const auto mean = [&](std::size_t channel) {
            return static_cast<std::uint8_t>((sum[channel] + count / 2) / count);
        };
        target.palette[index] = {mean(0), mean(1), mean(2)};
    }
}

} // namespace imagelib
