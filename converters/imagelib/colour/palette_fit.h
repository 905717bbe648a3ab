#pragma once

#include "imagelib/colour/pixel_lanes.h"
#include "imagelib/picture.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace imagelib {

// The pixels that took each index of a palette: the sums of their levels, channel by channel,
// and their number. Whole numbers, so that the sums do not depend on the order of the adding.
struct PixelSums {
    std::array<std::array<std::uint64_t, 4>, 256> sums{};

    void add(const PixelSums& other);
};

// Counts rows of pixels by the index each took, up to 16,843,009 pixels (255 times that fits in
// 32 bits).
class PixelCounter {
public:
    void add_row(const std::uint8_t* pixels, const std::uint8_t* indices, std::size_t count);
    void add_to(PixelSums& total) const;

private:
    // Even and odd pixels apart, so that neighbours of one index do not wait on each other.
    std::array<std::array<PixelLanes, 256>, 2> sums_{};
};

// Moves each entry of `target`'s palette that some pixel took to the mean of those pixels,
// rounded to whole levels. With the indices as they are, no colours are closer to the source:
// the squared error of the picture against it only falls or stays.
void move_entries_to_means(const PixelSums& taken, IndexedPicture& target);

} // namespace imagelib
