#pragma once

#include "imagelib/picture.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace imagelib {

// The nearest entry of a palette to a colour, for every thread at once. The colours are grouped
// in cells of 16 x 16 x 16 levels; for each cell met, the entries that can be nearest to some
// colour of the cell are listed once, and each colour is then compared with those few rather
// than with the whole palette, eight at a time with vector instructions.
class NearestColour {
public:
    // The first `colour_count` entries of `palette` (at least one is used).
    NearestColour(const std::array<Rgb, 256>& palette, int colour_count);

    // An entry of the palette: its colour and its index.
    struct Entry {
        std::uint8_t red;
        std::uint8_t green;
        std::uint8_t blue;
        std::uint8_t index;
    };

    // The nearest entry to a colour of levels 0 to 255 by squared distance, the one of lowest
    // index among equally near ones. Always inlined, so that the callers' loops keep their state
    // in registers.
    [[gnu::always_inline]] Entry operator()(int red, int green, int blue) {
        const std::size_t cell = static_cast<std::size_t>(red >> cell_bits) << 2 * side_bits |
                                 static_cast<std::size_t>(green >> cell_bits) << side_bits |
                                 static_cast<std::size_t>(blue >> cell_bits);
        std::uintptr_t listed = cells_[cell].load(std::memory_order_acquire);
        if (listed == unlisted) {
            listed = list_candidates(cell);
        }
        const auto* eight = reinterpret_cast<const Eight*>(listed & ~more_eights);
        const Eight* end = eight + 1 + (listed & more_eights);
        const std::array<Words, 3> colour{spread(red), spread(green), spread(blue)};
        Floats best = keys(*eight, colour);
        for (++eight; eight != end; ++eight) {
            best = smaller(best, keys(*eight, colour));
        }
        best = smaller(best, __builtin_shufflevector(best, best, 2, 3, 0, 1));
        best = smaller(best, __builtin_shufflevector(best, best, 1, 0, 3, 2));
        return entries_[std::bit_cast<std::uint32_t>(best[0]) & 255];
    }

private:
    // Numbers side by side, worked on at once.
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    using Words = std::uint16_t __attribute__((vector_size(16)));
    using Ints = std::int32_t __attribute__((vector_size(16)));
    using Floats = float __attribute__((vector_size(16)));

    static constexpr int cell_bits = 4;
    static constexpr int side_bits = 8 - cell_bits; // cells a side, as a power of two
    static constexpr int cell_width = 1 << cell_bits;
    static constexpr std::uintptr_t unlisted = 0;

    // Eight candidates of a cell, their levels and indices byte by byte: red then green, blue
    // then index.
    struct alignas(32) Eight {
        Bytes red_green;
        Bytes blue_index;
    };
    // A cell's list is the address of its first eight (aligned on 32 bytes) plus the number of
    // eights that follow (fewer than 32).
    static constexpr std::uintptr_t more_eights = 31;
    // A candidate's squared distance to a colour times 256, plus its index raised by 2^23, is a
    // whole number whose bits, read as a float, are a normal positive number; such numbers
    // compare as their bits do, so that one float minimum gives the nearest candidate, of lowest
    // index on ties.
    static constexpr std::int32_t key_base = 1 << 23;

    static Words spread(int level) {
        const auto value = static_cast<std::uint16_t>(level);
        return Words{value, value, value, value, value, value, value, value};
    }

    // The first or last eight bytes as words, and the first or last four words as whole numbers.
    static Words low_bytes(Bytes bytes) {
        return std::bit_cast<Words>(__builtin_shufflevector(bytes, Bytes{}, 0, 16, 1, 17, 2, 18, 3,
                                                            19, 4, 20, 5, 21, 6, 22, 7, 23));
    }
    static Words high_bytes(Bytes bytes) {
        return std::bit_cast<Words>(__builtin_shufflevector(
            bytes, Bytes{}, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
    }
    static Ints low_words(Words words) {
        return std::bit_cast<Ints>(
            __builtin_shufflevector(words, Words{}, 0, 8, 1, 9, 2, 10, 3, 11));
    }
    static Ints high_words(Words words) {
        return std::bit_cast<Ints>(
            __builtin_shufflevector(words, Words{}, 4, 12, 5, 13, 6, 14, 7, 15));
    }

    // The keys of eight candidates, the smaller of each pair. A squared difference of levels
    // fits in a word; the sums are made in whole numbers.
    static Floats keys(const Eight& eight, const std::array<Words, 3>& colour) {
        const Words red = colour[0] - low_bytes(eight.red_green);
        const Words green = colour[1] - high_bytes(eight.red_green);
        const Words blue = colour[2] - low_bytes(eight.blue_index);
        const Words red_squared = red * red;
        const Words green_squared = green * green;
        const Words blue_squared = blue * blue;
        const Words indices = high_bytes(eight.blue_index);
        const Ints low =
            ((low_words(red_squared) + low_words(green_squared) + low_words(blue_squared)) << 8) +
            (low_words(indices) + key_base);
        const Ints high =
            ((high_words(red_squared) + high_words(green_squared) + high_words(blue_squared))
             << 8) +
            (high_words(indices) + key_base);
        return smaller(std::bit_cast<Floats>(low), std::bit_cast<Floats>(high));
    }

    static Floats smaller(Floats one, Floats other) { return one < other ? one : other; }

    std::uintptr_t list_candidates(std::size_t cell);
    bool beaten(std::size_t entry, std::size_t rival, const std::array<int, 3>& low) const;
    Eight* new_eights(std::size_t eights);

    int count_;
    std::array<Entry, 256> entries_{};
    // The same, channel by channel.
    std::array<std::array<int, 256>, 3> levels_{};
    // Each cell's list, or `unlisted`.
    std::vector<std::atomic<std::uintptr_t>> cells_;
    // The lists, in blocks that never move, made under the mutex.
    std::vector<std::unique_ptr<Eight[]>> blocks_;
    std::size_t block_used_ = 0;
    std::mutex mutex_;
};

} // namespace imagelib
