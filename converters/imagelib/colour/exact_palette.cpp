#include "imagelib/colour/exact_palette.h"

#include <cstdint>
#include <vector>

namespace imagelib {

namespace {

// The colours met so far and their entries, in an open-addressed table four times the size of
// the largest palette, so that a look-up seldom goes past its first slot.
class ColourEntries {
public:
    static constexpr int full = -1;

    // The entry of this colour, given the next free one when it is new; `full` when a new colour
    // finds all 256 entries taken.
    int entry_of(std::uint32_t colour) {
        std::uint32_t slot = (colour * 2654435761U) >> (32 - slot_bits);
        while (true) {
            const std::uint32_t held = keys_[slot];
            if (held == (colour | occupied)) {
                return entries_[slot];
            }
            if (held == 0) {
                if (count_ == 256) {
                    return full;
                }
                keys_[slot] = colour | occupied;
                entries_[slot] = static_cast<std::uint8_t>(count_);
                colours_.push_back(colour);
                return count_++;
            }
            slot = (slot + 1) & (slot_count - 1);
        }
    }

    const std::vector<std::uint32_t>& colours() const { return colours_; }

private:
    static constexpr int slot_bits = 10;
    static constexpr std::uint32_t slot_count = 1U << slot_bits;
    static constexpr std::uint32_t occupied = 1U << 24;
    std::vector<std::uint32_t> keys_ = std::vector<std::uint32_t>(slot_count, 0);
    std::vector<std::uint8_t> entries_ = std::vector<std::uint8_t>(slot_count, 0);
    std::vector<std::uint32_t> colours_;
    int count_ = 0;
};

} // namespace

std::optional<IndexedPicture> exact_palette(const RgbPicture& picture) {
    const std::size_t pixel_count = static_cast<std::size_t>(picture.width) * picture.height;
    const std::uint8_t* pixel = picture.pixels.data();
    ColourEntries entries;
    // Counted before anything is allocated for the indices: a photo is given up after a few rows.
    std::uint32_t previous = ~0U;
    for (std::size_t at = 0; at < pixel_count; ++at, pixel += 3) {
        const std::uint32_t colour =
            std::uint32_t{pixel[0]} << 16 | std::uint32_t{pixel[1]} << 8 | pixel[2];
        if (colour != previous) {
            if (entries.entry_of(colour) == ColourEntries::full) {
                return std::nullopt;
            }
            previous = colour;
        }
    }

    IndexedPicture indexed;
    indexed.width = picture.width;
    indexed.height = picture.height;
    indexed.colour_count = static_cast<int>(entries.colours().size());
    for (std::size_t index = 0; index < entries.colours().size(); ++index) {
        const std::uint32_t colour = entries.colours()[index];
        indexed.palette[index] = {static_cast<std::uint8_t>(colour >> 16),
                                  static_cast<std::uint8_t>(colour >> 8),
                                  static_cast<std::uint8_t>(colour)};
    }
    indexed.pixels.resize(pixel_count);
    pixel = picture.pixels.data();
    previous = ~0U;
    std::uint8_t entry = 0;
    for (std::size_t at = 0; at < pixel_count; ++at, pixel += 3) {
        const std::uint32_t colour =
            std::uint32_t{pixel[0]} << 16 | std::uint32_t{pixel[1]} << 8 | pixel[2];
        if (colour != previous) {
            entry = static_cast<std::uint8_t>(entries.entry_of(colour));
            previous = colour;
        }
        indexed.pixels[at] = entry;
    }
    return indexed;
}

} // namespace imagelib
