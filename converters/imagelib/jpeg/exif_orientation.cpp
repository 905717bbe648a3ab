/*
 * Finds the orientation in an EXIF segment and rearranges an RGB picture's pixels to match. The
 * segment is a short header followed by a TIFF block, whose first directory is searched through
 * TiffReader in the byte order the block declares. Data that is malformed or has no usable value
 * gives 1, which apply_orientation treats as nothing to do.
 */
#include "imagelib/jpeg/exif_orientation.h"

#include <cstring>
#include <utility>
#include <vector>

namespace imagelib {

namespace {

constexpr std::uint16_t orientation_tag = 0x0112;
constexpr std::uint16_t short_type = 3;

// Reads integers in either byte order. word and dword check no bounds, so the caller must first
// make sure that the bytes are there.
class TiffReader {
public:
    TiffReader(const std::uint8_t* data, std::size_t length, bool big_endian)
        : data_(data), length_(length), big_endian_(big_endian) {}

    bool has(std::size_t offset, std::size_t size) const {
        // Written as a subtraction so that a huge offset from the file cannot wrap around, as
        // offset + size could.
        return offset <= length_ && size <= length_ - offset;
    }
    std::uint32_t word(std::size_t offset) const {
        const unsigned first = data_[offset];
        const unsigned second = data_[offset + 1];
        return big_endian_ ? (first << 8 | second) : (second << 8 | first);
    }
    std::uint32_t dword(std::size_t offset) const {
        return big_endian_ ? (word(offset) << 16 | word(offset + 2))
                           : (word(offset + 2) << 16 | word(offset));
    }

private:
    const std::uint8_t* data_;
    std::size_t length_;
    bool big_endian_;
};

} // namespace

namespace {
constexpr std::size_t exif_header = 6; // "Exif\0\0"
}

bool is_exif(const std::uint8_t* segment, std::size_t length) {
    return length >= exif_header && std::memcmp(segment, "Exif\0\0", exif_header) == 0;
}

int exif_orientation(const std::uint8_t* segment, std::size_t length) {
    constexpr std::size_t header = exif_header;
    // The 8 bytes are the TIFF header: byte order, a fixed number and the directory's offset. This
    // test covers the reads up to dword(4).
    if (length < header + 8 || !is_exif(segment, length)) {
        return 1;
    }
    const std::uint8_t* tiff = segment + header;
    const std::size_t tiff_length = length - header;
    const bool big_endian = tiff[0] == 'M' && tiff[1] == 'M';
    if (!big_endian && !(tiff[0] == 'I' && tiff[1] == 'I')) {
        return 1;
    }
    const TiffReader reader(tiff, tiff_length, big_endian);
    const std::size_t directory = reader.dword(4);
    if (!reader.has(directory, 2)) {
        return 1;
    }
    const std::size_t entries = reader.word(directory);
    for (std::size_t entry = 0; entry < entries; ++entry) {
        // A directory is a 2-byte count, then 12-byte entries: with the directory at 8, entry 1
        // starts at 8 + 2 + 12 = 22. The count comes from the file, so each entry is checked
        // before it is read.
        const std::size_t at = directory + 2 + entry * 12;
        if (!reader.has(at, 12)) {
            return 1;
        }
        if (reader.word(at) == orientation_tag && reader.word(at + 2) == short_type) {
            // A lone short sits in the first two bytes of the entry's value field in both byte
            // orders, so word reads it directly. The first matching entry decides, even when its
            // value is out of range.
            const auto value = static_cast<int>(reader.word(at + 8));
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    return 1;
}

void apply_orientation(RgbPicture& picture, int orientation) {
    if (orientation <= 1 || orientation > 8) {
        return;
    }
    const int width = picture.width;
    const int height = picture.height;
    // Orientations 5 to 8 exchange rows and columns, so the result's rows are as long as the
    // source is high.
    const bool swaps = orientation >= 5;
    const int new_width = swaps ? height : width;
    PixelBytes turned(picture.pixels.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int to_x = x;
            int to_y = y;
            // Each case maps a source pixel to its place in the result. With 6, a clockwise
            // quarter turn, a picture 3 wide and 2 high sends (0, 0) to (1, 0) and (2, 0) to (1,
            // 2), in a result 2 wide and 3 high.
            switch (orientation) {
            case 2:
                to_x = width - 1 - x;
                break;
            case 3:
                to_x = width - 1 - x;
                to_y = height - 1 - y;
                break;
            case 4:
                to_y = height - 1 - y;
                break;
            case 5:
                to_x = y;
                to_y = x;
                break;
            case 6:
                to_x = height - 1 - y;
                to_y = x;
                break;
            case 7:
                to_x = height - 1 - y;
                to_y = width - 1 - x;
                break;
            default:
                to_x = y;
                to_y = width - 1 - x;
                break; // 8
            }
            std::memcpy(&turned[(static_cast<std::size_t>(to_y) * new_width + to_x) * 3],
                        &picture.pixels[(static_cast<std::size_t>(y) * width + x) * 3], 3);
        }
    }
    // The mapping is one to one, so the new buffer is completely filled and has the old one's
    // size; only the dimensions remain to be exchanged.
    picture.pixels = std::move(turned);
    if (swaps) {
        std::swap(picture.width, picture.height);
    }
}

} // namespace imagelib
