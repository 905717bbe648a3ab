#pragma once

#include "imagelib/large_allocation.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace imagelib {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb white{255, 255, 255};

// A rectangle of a picture, in pixels.
struct Area {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The allocator of picture-sized buffers (large_allocation.h).
template <typename T> struct PictureAllocator : std::allocator<T> {
    template <typename U> struct rebind { using other = PictureAllocator<U>; };
    PictureAllocator() = default;
    template <typename U> PictureAllocator(const PictureAllocator<U>&) noexcept {}
    T* allocate(std::size_t count) { return static_cast<T*>(allocate_large(count * sizeof(T))); }
    void deallocate(T* place, std::size_t count) noexcept {
        release_large(place, count * sizeof(T));
    }
};

// One whose containers leave new bytes as they are instead of zeroing them: a large buffer then
// costs memory only as its rows are written, so that a file which announces a huge picture and
// fails early is refused at once.
template <typename T> struct UninitialisedAllocator : PictureAllocator<T> {
    template <typename U> struct rebind { using other = UninitialisedAllocator<U>; };
    UninitialisedAllocator() = default;
    template <typename U> UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <typename U> void construct(U* place) noexcept { ::new (static_cast<void*>(place)) U; }
    template <typename U, typename... Arguments>
    void construct(U* place, Arguments&&... arguments) {
        ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }
};

// A picture of at most 256 colours: one byte per pixel, rows top to bottom, no padding.
// Indices below colour_count are valid; transparent_index is -1 when no pixel is transparent.
// When drawn_area is set, only that rectangle shows its pixels' colours and the rest of the
// picture shows white, as transparent pixels do: the way to say "nothing is drawn here" when all
// 256 indices are taken by colours.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t, PictureAllocator<std::uint8_t>> pixels;
    std::array<Rgb, 256> palette{};
    int colour_count = 0;
    int transparent_index = -1;
    std::optional<Area> drawn_area;

    // The colour a pixel of this index shows on a target without transparency.
    Rgb opaque_colour(int index) const {
        return index == transparent_index ? white : palette[static_cast<std::size_t>(index)];
    }
};

using PixelBytes = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

// An opaque true-colour picture: three bytes per pixel (red, green, blue), rows top to bottom.
// Its bytes start undefined: whoever sizes it writes every one.
struct RgbPicture {
    int width = 0;
    int height = 0;
    PixelBytes pixels;
};

// The opaque colour of every index as three bytes in the given order, for expanding rows.
using ColourTable = std::array<std::uint8_t, 256 * 3>;
enum class ChannelOrder { red_green_blue, blue_green_red };
ColourTable colour_table(const IndexedPicture& picture, ChannelOrder order);

// The columns [first, second) of row y that show their pixels' colours; the others show white.
std::pair<int, int> drawn_columns(const IndexedPicture& picture, int y);

// Writes the three bytes of each pixel of `count` rows from row `first`, in the table's colours
// and white outside the drawn area.
void expand_rows(const IndexedPicture& picture, int first, int count, const ColourTable& table,
                 std::uint8_t* target);

// Refuses, before anything is allocated, a picture whose size is zero or beyond what the
// converters accept: 16384 pixels on a side, 128 million pixels in all.
void check_picture_size(long long width, long long height);

} // namespace imagelib
