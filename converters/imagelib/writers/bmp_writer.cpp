/*
 * Writes the headers, then the rows from the last to the first, then any zeros needed to reach the
 * minimum size. The sizes are worked out first because the header, which goes out before the
 * pixels, states them. One row buffer serves both the pixels and the padding, and a short write
 * ends in a Failure.
 */
#include "imagelib/writers/bmp_writer.h"

#include "imagelib/failure.h"
#include "imagelib/little_endian.h"
#include "oslib/error_texts.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

namespace imagelib {

namespace {

constexpr std::uint32_t headers_size = 14 + 40;
constexpr std::uint32_t pixels_per_metre = 2835; // 72 dots per inch

void write_bytes(std::FILE* output, const std::uint8_t* data, std::size_t size) {
    if (std::fwrite(data, 1, size, output) != size) {
        throw Failure("écriture impossible : " + oslib::describe_error(errno));
    }
}

} // namespace

void write_bmp(const IndexedPicture& picture, std::FILE* output, std::uint64_t minimum_size) {
    // Rows are rounded up to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
    const std::size_t row_size = (static_cast<std::size_t>(picture.width) * 3 + 3) / 4 * 4;
    const std::uint64_t pixels_size = static_cast<std::uint64_t>(row_size) * picture.height;
    const std::uint64_t file_size =
        std::max<std::uint64_t>(headers_size + pixels_size, minimum_size);

    LittleEndianBytes header;
    header.byte('B');
    header.byte('M');
    header.dword(static_cast<std::uint32_t>(file_size));
    header.dword(0);
    header.dword(headers_size);
    header.dword(40);
    header.dword(static_cast<std::uint32_t>(picture.width));
    header.dword(static_cast<std::uint32_t>(picture.height)); // positive: bottom-up rows
    header.word(1);
    header.word(24);
    header.dword(0); // BI_RGB
    header.dword(static_cast<std::uint32_t>(pixels_size));
    header.dword(pixels_per_metre);
    header.dword(pixels_per_metre);
    header.dword(0);
    header.dword(0);
    write_bytes(output, header.bytes().data(), header.bytes().size());

    const ColourTable table = colour_table(picture, ChannelOrder::blue_green_red);
    // The bytes after the last pixel are zeroed here once and stay so, since expand_rows writes
    // three bytes per pixel and no more.
    std::vector<std::uint8_t> row(row_size, 0);
    for (int y = picture.height - 1; y >= 0; --y) {
        expand_rows(picture, y, 1, table, row.data());
        write_bytes(output, row.data(), row.size());
    }
    // The buffer still holds the picture's top row, so it is cleared before it serves as padding.
    std::fill(row.begin(), row.end(), 0);
    for (std::uint64_t left = file_size - headers_size - pixels_size; left > 0;) {
        const std::size_t part =
            static_cast<std::size_t>(std::min<std::uint64_t>(left, row.size()));
        write_bytes(output, row.data(), part);
        left -= part;
    }
}

} // namespace imagelib
