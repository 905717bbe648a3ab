#include "imagelib/colour/nearest_colour.h"

#include <algorithm>

namespace imagelib {

namespace {

// Lists are made in blocks of this many eights.
constexpr std::size_t block_eights = 1024;

} // namespace

NearestColour::NearestColour(const std::array<Rgb, 256>& palette, int colour_count)
    : count_(std::clamp(colour_count, 1, 256)), cells_(std::size_t{1} << (3 * side_bits)) {
    for (std::size_t index = 0; index < 256; ++index) {
        const Rgb& colour = palette[index];
        levels_[0][index] = colour.red;
        levels_[1][index] = colour.green;
        levels_[2][index] = colour.blue;
        entries_[index] = {colour.red, colour.green, colour.blue, static_cast<std::uint8_t>(index)};
    }
}

// Lists the candidates of a cell and returns the list as kept in `cells_`. Listed are the
// entries whose nearest colour of the cell is no farther than some entry's farthest, for no other
// can be nearest to any colour of the cell; then, of those, the ones that no other beats on the
// whole cell.
std::uintptr_t NearestColour::list_candidates(std::size_t cell) {
    const std::lock_guard lock(mutex_);
    if (const std::uintptr_t listed = cells_[cell].load(std::memory_order_relaxed);
        listed != unlisted) {
        return listed;
    }
    constexpr std::size_t side_mask = (std::size_t{1} << side_bits) - 1;
    const std::array<int, 3> low{static_cast<int>(cell >> 2 * side_bits << cell_bits),
                                 static_cast<int>((cell >> side_bits & side_mask) << cell_bits),
                                 static_cast<int>((cell & side_mask) << cell_bits)};
    // The squared distances from each entry to the nearest and the farthest colour of the cell,
    // channel by channel, in loops that the compiler turns into vector instructions.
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
        length +=
            std::any_of(near.begin(), near.begin() + near_count,
                        [&](std::uint8_t rival) { return beaten(near[candidate], rival, low); })
                ? 0
                : 1;
    }
    // The nearest entry to a colour is never beaten, so the list is never empty. The last eight
    // is filled with copies of the last candidate, which change no minimum.
    const std::size_t eights = (length + 7) / 8;
    Eight* list = new_eights(eights);
    for (std::size_t place = 0; place < 8 * eights; ++place) {
        const std::size_t index = listed[std::min(place, length - 1)];
        Eight& eight = list[place / 8];
        eight.red_green[place % 8] = entries_[index].red;
        eight.red_green[8 + place % 8] = entries_[index].green;
        eight.blue_index[place % 8] = entries_[index].blue;
        eight.blue_index[8 + place % 8] = entries_[index].index;
    }
    const std::uintptr_t made = reinterpret_cast<std::uintptr_t>(list) | (eights - 1);
    cells_[cell].store(made, std::memory_order_release);
    return made;
}

// Whether `rival` is nearer than `entry` to every colour of the cell whose lowest levels are
// `low` (or as near, with a lower index), so that `entry` is never the answer there. Where the
// rival is nearer is a half-space, so the test is at the cell's corner worst for the rival:
// |x - rival|^2 - |x - entry|^2 = |rival|^2 - |entry|^2 - 2 x.(rival - entry) is largest where
// each level of x is lowest when (rival - entry) is positive there and highest otherwise.
bool NearestColour::beaten(std::size_t entry, std::size_t rival,
                           const std::array<int, 3>& low) const {
    int margin = 0;
    for (std::size_t channel = 0; channel < 3; ++channel) {
        const int own = levels_[channel][entry];
        const int other = levels_[channel][rival];
        const int toward = other - own;
        const int corner = toward > 0 ? low[channel] : low[channel] + cell_width - 1;
        margin += other * other - own * own - 2 * corner * toward;
    }
    return rival != entry && (margin < 0 || (margin == 0 && rival < entry));
}

// Room for a list of this many eights, under the mutex.
NearestColour::Eight* NearestColour::new_eights(std::size_t eights) {
    if (blocks_.empty() || block_used_ + eights > block_eights) {
        blocks_.push_back(std::make_unique<Eight[]>(block_eights));
        block_used_ = 0;
    }
    Eight* room = blocks_.back().get() + block_used_;
    block_used_ += eights;
    return room;
}

} // namespace imagelib
