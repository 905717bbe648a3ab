#include "imagelib/palette_dither.h"

#include "imagelib/batch.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

namespace imagelib {

namespace {

// Numbers side by side, worked on at once: vector instructions where the processor has them.
using Bytes = std::uint8_t __attribute__((vector_size(16)));
using Words = std::uint16_t __attribute__((vector_size(16)));
using Ints = std::int32_t __attribute__((vector_size(16)));
using Floats = float __attribute__((vector_size(16)));

// The first (or last) eight bytes as words.
Words low_bytes(Bytes bytes) {
    return std::bit_cast<Words>(__builtin_shufflevector(bytes, Bytes{}, 0, 16, 1, 17, 2, 18, 3, 19,
                                                        4, 20, 5, 21, 6, 22, 7, 23));
}
Words high_bytes(Bytes bytes) {
    return std::bit_cast<Words>(__builtin_shufflevector(bytes, Bytes{}, 8, 24, 9, 25, 10, 26, 11,
                                                        27, 12, 28, 13, 29, 14, 30, 15, 31));
}

// The first (or last) four words as whole numbers.
Ints low_words(Words words) {
    return std::bit_cast<Ints>(__builtin_shufflevector(words, Words{}, 0, 8, 1, 9, 2, 10, 3, 11));
}
Ints high_words(Words words) {
    return std::bit_cast<Ints>(__builtin_shufflevector(words, Words{}, 4, 12, 5, 13, 6, 14, 7, 15));
}

// The nearest palette entry of a colour, for every thread at once. The colours are grouped in
// cells of 16 x 16 x 16 levels; for each cell met, the entries that can be nearest to some
// colour of the cell are listed once, and each colour is then compared with those few rather
// than with the whole palette, eight at a time.
class NearestColour {
public:
    explicit NearestColour(const IndexedPicture& picture)
        : count_(std::max(picture.colour_count, 1)), cells_(std::size_t{1} << (3 * side_bits)) {
        for (std::size_t index = 0; index < 256; ++index) {
            const Rgb& colour = picture.palette[index];
            levels_[0][index] = colour.red;
            levels_[1][index] = colour.green;
            levels_[2][index] = colour.blue;
            entries_[index] = {colour.red, colour.green, colour.blue,
                               static_cast<std::uint8_t>(index)};
        }
    }

    // An entry of the palette: its colour and its index.
    struct Entry {
        std::uint8_t red;
        std::uint8_t green;
        std::uint8_t blue;
        std::uint8_t index;
    };

    // The nearest entry, the one of lowest index among equally near ones.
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
    static constexpr int cell_bits = 4;
    static constexpr int side_bits = 8 - cell_bits; // cells a side, as a power of two
    static constexpr std::size_t side_mask = (std::size_t{1} << side_bits) - 1;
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
    // Lists are made in blocks of this many eights; no list moves once made.
    static constexpr std::size_t block_eights = 1024;
    // A candidate's distance to a colour times 256, plus its index raised by 2^23, is a whole
    // number whose bits, read as a float, are a normal positive number; such numbers compare as
    // their bits do, so that one float minimum gives the nearest candidate, of lowest index on
    // ties.
    static constexpr std::int32_t key_base = 1 << 23;

    static Words spread(int level) {
        const auto value = static_cast<std::uint16_t>(level);
        return Words{value, value, value, value, value, value, value, value};
    }

    // The keys of eight candidates, the smaller of each pair. Squared differences fit in words;
    // their sums are made in whole numbers.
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

    // Lists the candidates of a cell and returns the list as kept in `cells_`. Listed are the
    // entries whose nearest colour of the cell is no farther than some entry's farthest, for no
    // other can be nearest to any colour of the cell; then, of those, the ones that no other
    // beats on the whole cell.
    std::uintptr_t list_candidates(std::size_t cell) {
        const std::lock_guard lock(mutex_);
        if (const std::uintptr_t listed = cells_[cell].load(std::memory_order_relaxed);
            listed != unlisted) {
            return listed;
        }
        const std::array<int, 3> low{static_cast<int>(cell >> 2 * side_bits << cell_bits),
                                     static_cast<int>((cell >> side_bits & side_mask) << cell_bits),
                                     static_cast<int>((cell & side_mask) << cell_bits)};
        // The squared distances from each entry to the nearest and the farthest colour of the
        // cell, channel by channel, in loops that the compiler turns into vector instructions.
        std::array<int, 256> nearest{};
        std::array<int, 256> farthest{};
        for (std::size_t channel = 0; channel < 3; ++channel) {
            const int lowest = low[channel];
            const int highest = lowest + cell_width - 1;
            for (std::size_t index = 0; index < 256; ++index) {
                const int level = levels_[channel][index];
                const int below = lowest - level;
                const int above = level - highest;
                const int inside = below > 0 ? below : above > 0 ? above : 0;
                const int outside = above > below ? level - lowest : highest - level;
                nearest[index] += inside * inside;
                farthest[index] += outside * outside;
            }
        }
        const int bound = *std::min_element(farthest.begin(), farthest.begin() + count_);
        std::array<std::uint8_t, 256> near;
        std::size_t near_count = 0;
        for (std::size_t index = 0; index < static_cast<std::size_t>(count_); ++index) {
            near[near_count] = static_cast<std::uint8_t>(index);
            near_count += nearest[index] <= bound ? 1 : 0;
        }
        std::array<std::uint8_t, 256> listed;
        std::size_t length = 0;
        for (std::size_t candidate = 0; candidate < near_count; ++candidate) {
            listed[length] = near[candidate];
            length += beaten(near[candidate], {near.data(), near_count}, low) ? 0 : 1;
        }
        // The nearest entry to any colour is never beaten, so the list is never empty. The last
        // eight is filled with copies of the last candidate, which change no minimum.
        const std::size_t eights = (length + 7) / 8;
        Eight* list = new_eights(eights);
        for (std::size_t place = 0; place < 8 * eights; ++place) {
            const std::size_t index = listed[std::min(place, length - 1)];
            Eight& eight = list[place / 8];
            eight.red_green[place % 8] = static_cast<std::uint8_t>(levels_[0][index]);
            eight.red_green[8 + place % 8] = static_cast<std::uint8_t>(levels_[1][index]);
            eight.blue_index[place % 8] = static_cast<std::uint8_t>(levels_[2][index]);
            eight.blue_index[8 + place % 8] = static_cast<std::uint8_t>(index);
        }
        const std::uintptr_t made = reinterpret_cast<std::uintptr_t>(list) | (eights - 1);
        cells_[cell].store(made, std::memory_order_release);
        return made;
    }

    // Whether another of `rivals` is nearer than `entry` to every colour of the cell whose
    // lowest levels are `low` (or as near, with a lower index), so that `entry` is never the
    // answer there. Being nearer is a half-space, so the test is at the cell's corner that is
    // worst for the rival.
    bool beaten(std::uint8_t entry, std::span<const std::uint8_t> rivals,
                const std::array<int, 3>& low) const {
        for (const std::uint8_t rival : rivals) {
            // |x - rival|^2 - |x - entry|^2 = |rival|^2 - |entry|^2 - 2 x.(rival - entry),
            // largest at the corner x where each channel is lowest when (rival - entry) is
            // positive there and highest otherwise.
            int margin = 0;
            for (std::size_t channel = 0; channel < 3; ++channel) {
                const int own = levels_[channel][entry];
                const int other = levels_[channel][rival];
                const int toward = other - own;
                const int corner = toward > 0 ? low[channel] : low[channel] + cell_width - 1;
                margin += other * other - own * own - 2 * corner * toward;
            }
            if (rival != entry && (margin < 0 || (margin == 0 && rival < entry))) {
                return true;
            }
        }
        return false;
    }

    // Room for a list of this many eights, under the mutex.
    Eight* new_eights(std::size_t eights) {
        if (blocks_.empty() || block_used_ + eights > block_eights) {
            blocks_.push_back(std::make_unique<Eight[]>(block_eights));
            block_used_ = 0;
        }
        Eight* room = blocks_.back().get() + block_used_;
        block_used_ += eights;
        return room;
    }

    int count_;
    std::array<Entry, 256> entries_{};
    // The same, channel by channel.
    std::array<std::array<int, 256>, 3> levels_{};
    // Each cell's list, or `unlisted`.
    std::vector<std::atomic<std::uintptr_t>> cells_;
    std::vector<std::unique_ptr<Eight[]>> blocks_;
    std::size_t block_used_ = 0;
    std::mutex mutex_;
};

// The picture is diffused in bands of this many rows, each on its own, so that the cores share
// the work; the bands do not depend on the number of cores, so neither does the result. A band
// first diffuses the rows just above it without keeping them, so that it starts with errors
// like those the rows above would hand down, and no seam shows.
constexpr int band_rows = 256;
constexpr int lead_in_rows = 16;

// Calls `work` for each channel: red (0), green (1) and blue (2).
template <typename Work> void each_channel(Work&& work) {
    work(0);
    work(1);
    work(2);
}

// Where a row's diffusion stands: its next pixel, where that pixel's index goes, the errors the
// row above handed down to it and those it hands down to the row below. Held by the loop over
// the row, so that it stays in registers.
struct RowCursor {
    std::ptrdiff_t ahead; // 3 channels rightward, -3 leftward
    const std::uint8_t* pixel;
    std::uint8_t* index;
    const std::int16_t* inherited;
    std::int16_t* below;
    // The error handed to the next pixel of the row, kept apart from what the row above handed
    // down so that it stays out of memory.
    std::array<std::int32_t, 3> carried;
};

// Diffuses the cursor's pixel onto the palette and moves on to the next. Always inlined, so
// that the cursors of two rows diffused side by side stay in registers.
//
// The error a pixel inherits is damped by a sixteenth so that small errors do not pile up; it is
// shrunk when its squared length goes beyond what the palette's own closeness explains
// (`largest`, in sixteenths of a level, squared), and dropped when too small to see, which keeps
// flat areas flat. Errors are whole numbers: in 128ths of a level in the rows (never beyond 144
// levels: nine sixteenths of the largest), in 4096ths as handed on along the row and in 256ths
// once inherited.
[[gnu::always_inline]] inline void diffuse_pixel(RowCursor& at, NearestColour& nearest,
                                                 std::int32_t largest) {
    constexpr std::int32_t smallest = 2 * 256;
    std::array<std::int32_t, 3> error{};
    std::int32_t length = 0;
    each_channel([&](int c) {
        error[c] = ((at.inherited[c] * 32 + at.carried[c]) * 15) >> 8;
        const std::int32_t sixteenths = error[c] >> 4;
        length += sixteenths * sixteenths;
    });
    // In 256ths: a factor rather than a choice between products, so that no branch depends on
    // the pixels.
    const std::int32_t kept = length < smallest ? 0 : length > largest ? 205 : 256;
    std::array<std::int32_t, 3> wanted{};
    each_channel([&](int c) {
        wanted[c] =
            std::clamp((std::int32_t{at.pixel[c]} << 8) + ((error[c] * kept) >> 8), 0, 255 << 8);
    });
    const NearestColour::Entry chosen =
        nearest((wanted[0] + 128) >> 8, (wanted[1] + 128) >> 8, (wanted[2] + 128) >> 8);
    *at.index = chosen.index;
    const std::array<std::int32_t, 3> got{chosen.red, chosen.green, chosen.blue};
    each_channel([&](int c) {
        // What the chosen colour leaves, in 256ths of a level; a sixteenth of it in 256ths is
        // the same number in 4096ths.
        const std::int32_t left = wanted[c] - got[c] * 256;
        const auto add_below = [&](std::ptrdiff_t cell, std::int32_t sixteenths) {
            at.below[cell] = static_cast<std::int16_t>(at.below[cell] + ((left * sixteenths) >> 5));
        };
        at.carried[c] = left * 7;
        add_below(-at.ahead + c, 3);
        add_below(c, 5);
        at.below[at.ahead + c] = static_cast<std::int16_t>(left >> 5);
    });
    at.pixel += at.ahead;
    at.index += at.ahead / 3;
    at.inherited += at.ahead;
    at.below += at.ahead;
}

// The diffusion of one band, row by row, by serpentine Floyd–Steinberg: even rows rightward,
// odd ones leftward.
class BandDiffusion {
public:
    BandDiffusion(const RgbPicture& source, IndexedPicture& target, double palette_mse, int band)
        : source_(source), target_(target), first_(band * band_rows),
          last_(std::min(source.height, first_ + band_rows)),
          y_(std::max(0, first_ - lead_in_rows)),
          largest_(static_cast<std::int32_t>(std::max(16.0, 14.4 * palette_mse) * 256.0)),
          current_(row_cells(source), 0), next_(row_cells(source), 0) {}

    bool done() const { return y_ == last_; }
    std::int32_t largest() const { return largest_; }

    RowCursor start_row() {
        const int width = source_.width;
        const bool rightward = y_ % 2 == 0;
        const std::ptrdiff_t first_x = rightward ? 0 : width - 1;
        // The lead-in rows' indices go to the band's first row, which is written again after.
        std::uint8_t* indices =
            target_.pixels.data() + static_cast<std::size_t>(std::max(y_, first_)) * width;
        RowCursor cursor{rightward ? 3 : -3,
                         source_.pixels.data() +
                             (static_cast<std::size_t>(y_) * width + first_x) * 3,
                         indices + first_x,
                         current_.data() + (first_x + 1) * 3,
                         next_.data() + (first_x + 1) * 3,
                         {0, 0, 0}};
        // The cell ahead of a pixel in the next row's errors is first written by that pixel, so
        // only the first pixel's own cell needs clearing.
        std::fill(cursor.below, cursor.below + 3, 0);
        return cursor;
    }

    void end_row() {
        std::swap(current_, next_);
        ++y_;
    }

    // Diffuses the rows left, alone.
    void finish(NearestColour& nearest) {
        while (!done()) {
            RowCursor cursor = start_row();
            for (int x = 0; x < source_.width; ++x) {
                diffuse_pixel(cursor, nearest, largest_);
            }
            end_row();
        }
    }

private:
    // Errors for each pixel of a row, with a spare pixel at each end.
    static std::size_t row_cells(const RgbPicture& source) {
        return (static_cast<std::size_t>(source.width) + 2) * 3;
    }

    const RgbPicture& source_;
    IndexedPicture& target_;
    int first_;
    int last_;
    int y_;
    std::int32_t largest_;
    std::vector<std::int16_t> current_;
    std::vector<std::int16_t> next_;
};

// Diffuses bands 2 x pair and 2 x pair + 1 (when there is one) side by side. Each pixel waits
// for the error of the one before it, so a core would spend most of a pixel waiting; with a
// pixel of one band then a pixel of the other, it works on one while the other waits.
void diffuse_pair(const RgbPicture& source, IndexedPicture& target, double palette_mse,
                  NearestColour& nearest, int pair) {
    BandDiffusion first(source, target, palette_mse, 2 * pair);
    if ((2 * pair + 1) * band_rows >= source.height) {
        first.finish(nearest);
        return;
    }
    BandDiffusion second(source, target, palette_mse, 2 * pair + 1);
    const std::int32_t largest = first.largest();
    while (!first.done() && !second.done()) {
        RowCursor one = first.start_row();
        RowCursor other = second.start_row();
        for (int x = 0; x < source.width; ++x) {
            diffuse_pixel(one, nearest, largest);
            diffuse_pixel(other, nearest, largest);
        }
        first.end_row();
        second.end_row();
    }
    first.finish(nearest);
    second.finish(nearest);
}

} // namespace

void dither_to_palette(const RgbPicture& source, IndexedPicture& target, double palette_mse) {
    target.width = source.width;
    target.height = source.height;
    target.pixels.resize(static_cast<std::size_t>(source.width) * source.height);
    const auto pairs =
        (static_cast<std::size_t>(source.height) + 2 * band_rows - 1) / (2 * band_rows);
    NearestColour nearest(target);
    std::vector<std::exception_ptr> failures(pairs);
    run_batch(
        pairs,
        [&](std::size_t pair) {
            try {
                diffuse_pair(source, target, palette_mse, nearest, static_cast<int>(pair));
            } catch (...) {
                failures[pair] = std::current_exception();
            }
        },
        [](std::size_t) {});
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
}

} // namespace imagelib
