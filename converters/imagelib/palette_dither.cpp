#include "imagelib/palette_dither.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace imagelib {

namespace {

// The nearest palette entry of a colour. The colours are grouped in cells of 8 x 8 x 8 levels;
// for each cell met, the entries that can be nearest to some colour of the cell are listed once
// (those not farther from the cell's centre than the nearest one plus the cell's diameter), and
// each colour is then compared with those few rather than with the whole palette.
class NearestColour {
public:
    explicit NearestColour(const IndexedPicture& picture)
        : palette_(picture.palette), count_(std::max(picture.colour_count, 1)),
          cells_(std::size_t{1} << 15, -1) {}

    int operator()(int red, int green, int blue) {
        const std::size_t cell = static_cast<std::size_t>(red >> 3) << 10 |
                                 static_cast<std::size_t>(green >> 3) << 5 |
                                 static_cast<std::size_t>(blue >> 3);
        if (cells_[cell] < 0) {
            cells_[cell] = list_candidates((red & ~7) + 4, (green & ~7) + 4, (blue & ~7) + 4);
        }
        const std::uint8_t* candidates = candidates_.data() + cells_[cell];
        const int candidate_count = candidates[0] + 1;
        int best = candidates[1];
        int best_distance = distance(best, red, green, blue);
        for (int k = 1; k < candidate_count; ++k) {
            const int d = distance(candidates[k + 1], red, green, blue);
            if (d < best_distance) {
                best_distance = d;
                best = candidates[k + 1];
            }
        }
        return best;
    }

private:
    int distance(int index, int red, int green, int blue) const {
        const Rgb& colour = palette_[static_cast<std::size_t>(index)];
        const int dr = red - colour.red;
        const int dg = green - colour.green;
        const int db = blue - colour.blue;
        return dr * dr + dg * dg + db * db;
    }

    // Lists the candidates of the cell centred on this colour; returns where the list starts:
    // a byte holding their number less one, then their indices.
    std::int32_t list_candidates(int red, int green, int blue) {
        int nearest = 1 << 30;
        for (int index = 0; index < count_; ++index) {
            nearest = std::min(nearest, distance(index, red, green, blue));
        }
        // A colour of the cell lies within 4 x sqrt(3) levels of its centre, so the entry nearest
        // to it lies within the centre's nearest distance plus twice that.
        const double reach = std::sqrt(static_cast<double>(nearest)) + 8.0 * std::sqrt(3.0);
        const auto start = static_cast<std::int32_t>(candidates_.size());
        candidates_.push_back(0);
        for (int index = 0; index < count_; ++index) {
            if (distance(index, red, green, blue) <= reach * reach) {
                candidates_.push_back(static_cast<std::uint8_t>(index));
            }
        }
        candidates_[static_cast<std::size_t>(start)] =
            static_cast<std::uint8_t>(candidates_.size() - static_cast<std::size_t>(start) - 2);
        return start;
    }

    const std::array<Rgb, 256>& palette_;
    int count_;
    std::vector<std::int32_t> cells_;
    std::vector<std::uint8_t> candidates_;
};

} // namespace

void dither_to_palette(const RgbPicture& source, IndexedPicture& target, double palette_mse) {
    const int width = source.width;
    target.width = width;
    target.height = source.height;
    target.pixels.resize(static_cast<std::size_t>(width) * source.height);
    NearestColour nearest(target);

    // The error a pixel inherits is damped by a sixteenth so that small errors do not pile up;
    // it is shrunk when its squared length (in levels) goes beyond what the palette's own
    // closeness explains, and dropped when too small to see, which keeps flat areas flat.
    constexpr float damping = 15.0f / 16.0f;
    const float largest = std::max(16.0f, static_cast<float>(14.4 * palette_mse));
    constexpr float smallest = 2.0f;

    // Errors carried to this row and the next, three channels a pixel, with one spare pixel at
    // each end.
    const std::size_t row_cells = (static_cast<std::size_t>(width) + 2) * 3;
    std::vector<float> current_row(row_cells, 0.0f);
    std::vector<float> next_row(row_cells, 0.0f);
    for (int y = 0; y < source.height; ++y) {
        const std::uint8_t* row = source.pixels.data() + static_cast<std::size_t>(y) * width * 3;
        std::uint8_t* indices = target.pixels.data() + static_cast<std::size_t>(y) * width;
        const bool rightward = y % 2 == 0;
        // The pixel's own cell in the error rows is cell 0; `ahead` is the next pixel's.
        const std::ptrdiff_t ahead = rightward ? 3 : -3;
        for (int step = 0; step < width; ++step) {
            const int x = rightward ? step : width - 1 - step;
            float* current = current_row.data() + (static_cast<std::ptrdiff_t>(x) + 1) * 3;
            float* next = next_row.data() + (static_cast<std::ptrdiff_t>(x) + 1) * 3;
            std::array<float, 3> carried{};
            float length = 0.0f;
            for (std::size_t channel = 0; channel < 3; ++channel) {
                carried[channel] = current[channel] * damping;
                length += carried[channel] * carried[channel];
            }
            const float scale = length > largest ? 0.8f : length < smallest ? 0.0f : 1.0f;
            std::array<float, 3> wanted{};
            std::array<int, 3> level{};
            for (std::size_t channel = 0; channel < 3; ++channel) {
                wanted[channel] = std::clamp(row[static_cast<std::size_t>(x) * 3 + channel] +
                                                 carried[channel] * scale,
                                             0.0f, 255.0f);
                level[channel] = static_cast<int>(wanted[channel] + 0.5f);
            }
            const int index = nearest(level[0], level[1], level[2]);
            indices[x] = static_cast<std::uint8_t>(index);
            const Rgb& chosen = target.palette[static_cast<std::size_t>(index)];
            const std::array<std::uint8_t, 3> got{chosen.red, chosen.green, chosen.blue};
            for (std::size_t channel = 0; channel < 3; ++channel) {
                const float error = (wanted[channel] - got[channel]) / 16.0f;
                const auto c = static_cast<std::ptrdiff_t>(channel);
                current[ahead + c] += error * 7.0f;
                next[-ahead + c] += error * 3.0f;
                next[c] += error * 5.0f;
                next[ahead + c] += error;
            }
        }
        std::swap(current_row, next_row);
        std::fill(next_row.begin(), next_row.end(), 0.0f);
    }
}

} // namespace imagelib
