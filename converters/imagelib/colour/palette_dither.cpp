#include "imagelib/colour/palette_dither.h"

#include "imagelib/colour/nearest_colour.h"
#include "imagelib/colour/palette_fit.h"
#include "imagelib/parallel_work.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace imagelib {

namespace {

// The picture is diffused in bands of this many rows, each on its own, so that the cores share
// the work; the bands do not depend on the number of cores, so neither does the result. A band
// first diffuses the rows just above it without keeping them, so that it starts with errors
// like those the rows above would hand down, and no seam shows.
constexpr int band_rows = 256;
constexpr int lead_in_rows = 8;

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
    // What the previous pixel of the row left, of which this one takes seven sixteenths; kept
    // apart from what the row above handed down so that it stays out of memory.
    std::array<std::int32_t, 3> carried;
};

// How much of the error it inherits a pixel takes on, in 4096ths of (inherited x 32 + carried x
// 7), by how much its source differs from its neighbours on the left and above (the sum of the
// levels' differences, channel by channel). Where the picture is smooth, the steps between
// palette colours would show as bands, and the pixel takes three quarters of fifteen sixteenths
// of the error (180 in 4096ths of the sum above, nine steps of 20); texture and edges hide the
// steps, and diffusing there would only add noise, so the share falls to nothing as the
// difference grows from 3 to 12 levels.
constexpr int smooth_difference = 3;
constexpr int textured_difference = 12;
constexpr int share_step = 20;

// Sixteen levels side by side, worked on at once.
using Levels = std::uint8_t __attribute__((vector_size(16)));

Levels load_levels(const std::uint8_t* from) {
    Levels levels;
    std::memcpy(&levels, from, sizeof levels);
    return levels;
}

void store_levels(std::uint8_t* to, Levels levels) {
    std::memcpy(to, &levels, sizeof levels);
}

// The levels' differences, no more than textured_difference, for a level or sixteen.
template <typename Level> Level capped_difference(Level one, Level other) {
    const Level difference = one > other ? one - other : other - one;
    const Level cap = Level{} + textured_difference;
    return difference < cap ? difference : cap;
}

// The share of a pixel whose levels differ by `difference`, for one pixel or sixteen.
template <typename Level> Level share_of(Level difference) {
    const Level textured = Level{} + textured_difference;
    const Level steps = Level{} + (textured_difference - smooth_difference);
    const Level smoothness = textured - (difference < textured ? difference : textured);
    return static_cast<Level>((smoothness < steps ? smoothness : steps) * share_step);
}

// The shares of row y's pixels, into `shares` at each pixel's first channel; `differences` is
// room for a level a channel. The pixels on the left edge have no left neighbour, and those of
// the first row none above: they are compared with themselves there. Differences capped at
// textured_difference give the same shares as the whole ones. Sixteen levels at a time, then
// one at a time for the rest of the row.
void row_shares(const RgbPicture& source, int y, std::vector<std::uint8_t>& differences,
                std::vector<std::uint8_t>& shares) {
    const std::size_t levels = static_cast<std::size_t>(source.width) * 3;
    const std::uint8_t* row = source.pixels.data() + static_cast<std::size_t>(y) * levels;
    const std::uint8_t* above = y == 0 ? row : row - levels;
    std::uint8_t* difference = differences.data();
    for (std::size_t at = 0; at < 3; ++at) {
        difference[at] = capped_difference(row[at], above[at]);
    }
    std::size_t at = 3;
    for (; at + 16 <= levels; at += 16) {
        const Levels level = load_levels(row + at);
        store_levels(difference + at, capped_difference(level, load_levels(row + at - 3)) +
                                          capped_difference(level, load_levels(above + at)));
    }
    for (; at < levels; ++at) {
        difference[at] = static_cast<std::uint8_t>(capped_difference(row[at], row[at - 3]) +
                                                   capped_difference(row[at], above[at]));
    }
    // Sums of three neighbouring levels: those that start at a pixel's first channel are used.
    for (at = 0; at + 18 <= levels; at += 16) {
        store_levels(shares.data() + at,
                     share_of(load_levels(difference + at) + load_levels(difference + at + 1) +
                              load_levels(difference + at + 2)));
    }
    for (at -= at % 3; at < levels; at += 3) {
        shares[at] = static_cast<std::uint8_t>(
            share_of(difference[at] + difference[at + 1] + difference[at + 2]));
    }
}

// Diffuses the cursor's pixel onto the palette and moves on to the next. Always inlined, so
// that the cursors of two rows diffused side by side stay in registers.
//
// The error a pixel inherits is damped by a sixteenth so that small errors do not pile up, and
// further where the picture is not smooth (`share_of`); it is shrunk when its squared length
// goes beyond what the palette's own closeness explains
// (`largest`, in sixteenths of a level, squared), and dropped when too small to see, which keeps
// flat areas flat. Errors are whole numbers: in 128ths of a level in the rows (never beyond 144
// levels: nine sixteenths of the largest), and in 256ths as left along the row and once
// inherited.
[[gnu::always_inline]] inline void diffuse_pixel(RowCursor& at, NearestColour& nearest,
                                                 std::int32_t largest) {
    constexpr std::int32_t smallest = 2 * 256;
    std::array<std::int32_t, 3> error{};
    // The row above's share (in 128ths) and seven sixteenths of the previous pixel's (in
    // 256ths), in 256ths: (inherited x 32 + carried x 7) / 16, of which the pixel takes share /
    // 256; multiplied out so that what the previous pixel left goes through one multiplication.
    // Until the pixel's index is written, its place holds its share (see start_row).
    const std::int32_t share = *at.index;
    const std::int32_t carried_share = share * 7;
    std::int32_t length = 0;
    each_channel([&](int c) {
        error[c] = (at.inherited[c] * 32 * share + at.carried[c] * carried_share) >> 12;
        const std::int32_t sixteenths = error[c] >> 4;
        length += sixteenths * sixteenths;
    });
    std::array<std::int32_t, 3> wanted{};
    each_channel([&](int c) {
        std::int32_t kept = length > largest ? (error[c] * 205) >> 8 : error[c];
        kept = length < smallest ? 0 : kept;
        wanted[c] = std::clamp((std::int32_t{at.pixel[c]} << 8) + kept, 0, 255 << 8);
    });
    const NearestColour::Entry chosen =
        nearest((wanted[0] + 128) >> 8, (wanted[1] + 128) >> 8, (wanted[2] + 128) >> 8);
    *at.index = chosen.index;
    const std::array<std::int32_t, 3> got{chosen.red, chosen.green, chosen.blue};
    each_channel([&](int c) {
        // What the chosen colour leaves, in 256ths of a level.
        const std::int32_t left = wanted[c] - got[c] * 256;
        const auto add_below = [&](std::ptrdiff_t cell, std::int32_t sixteenths) {
            at.below[cell] = static_cast<std::int16_t>(at.below[cell] + ((left * sixteenths) >> 5));
        };
        at.carried[c] = left;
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
          current_(row_cells(source), 0), next_(row_cells(source), 0),
          differences_(static_cast<std::size_t>(source.width) * 3),
          shares_(static_cast<std::size_t>(source.width) * 3) {}

    bool done() const { return y_ == last_; }
    const PixelCounter& taken() const { return taken_; }
    std::int32_t largest() const { return largest_; }

    RowCursor start_row() {
        const int width = source_.width;
        const bool rightward = y_ % 2 == 0;
        const std::ptrdiff_t first_x = rightward ? 0 : width - 1;
        // The lead-in rows' indices go to the band's first row, which is written again after.
        std::uint8_t* indices =
            target_.pixels.data() + static_cast<std::size_t>(std::max(y_, first_)) * width;
        // Each pixel's place among the indices holds its share until the pixel is diffused.
        row_shares(source_, y_, differences_, shares_);
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
            indices[x] = shares_[x * 3];
        }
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
        if (y_ >= first_) {
            const auto row = static_cast<std::size_t>(y_) * source_.width;
            taken_.add_row(source_.pixels.data() + row * 3, target_.pixels.data() + row,
                           static_cast<std::size_t>(source_.width));
        }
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
    std::vector<std::uint8_t> differences_;
    std::vector<std::uint8_t> shares_;
    // The band's pixels by index, each row counted once diffused; the lead-in rows are not.
    PixelCounter taken_;
};

// Diffuses bands 2 x pair and 2 x pair + 1 (when there is one) side by side, and counts their
// pixels into `taken`. Each pixel waits for the error of the one before it, so a core would spend
// most of a pixel waiting; with a pixel of one band then a pixel of the other, it works on one
// while the other waits.
void diffuse_pair(const RgbPicture& source, IndexedPicture& target, double palette_mse,
                  NearestColour& nearest, int pair, PixelSums& taken) {
    BandDiffusion first(source, target, palette_mse, 2 * pair);
    if ((2 * pair + 1) * band_rows >= source.height) {
        first.finish(nearest);
        first.taken().add_to(taken);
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
    first.taken().add_to(taken);
    second.taken().add_to(taken);
}

} // namespace

void dither_to_palette(const RgbPicture& source, IndexedPicture& target, double palette_mse) {
    target.width = source.width;
    target.height = source.height;
    target.pixels.resize(static_cast<std::size_t>(source.width) * source.height);
    const auto pairs =
        (static_cast<std::size_t>(source.height) + 2 * band_rows - 1) / (2 * band_rows);
    std::vector<PixelSums> taken(pairs);
    PixelSums total;
    NearestColour nearest(target.palette, target.colour_count);
    run_parts(
        pairs,
        [&](std::size_t pair) {
            diffuse_pair(source, target, palette_mse, nearest, static_cast<int>(pair), taken[pair]);
        },
        [&](std::size_t pair) { total.add(taken[pair]); });
    move_entries_to_means(total, target);
}

} // namespace imagelib
