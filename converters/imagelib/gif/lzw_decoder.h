#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace imagelib {

// Why the decoding of a frame's LZW data stopped.
enum class LzwStop {
    complete,          // every pixel decoded, and the data's sub-blocks read to their end
    over_allowance,    // more bytes than the allowance before the data ends
    clear_code_flood,  // more clear codes in a row without a pixel than any encoder writes
    end_code_too_soon, // an end code before the frame is complete
    empty_block,       // the data's end (a zero-length block) before the frame is complete
    file_ends,         // the file ends inside the data
    invalid_code,      // a code beyond the table, or a string code with no string before it
    bad_code_size,     // a minimum code size above 8 bits
};

struct LzwResult {
    LzwStop stop;
    std::size_t decoded; // pixels written, from the first
};

// The most data a frame of this many pixels can need: each pixel coded on its own after two clear
// codes, all three of at most 12 bits, with the length byte of every 255-byte block, and room for
// the end of the data.
long long lzw_data_allowance(long long pixels);

// Decodes the data sub-blocks that follow a frame's LZW minimum code size at the file's
// position into `pixels`, `count` indices in the order of the data; at most `allowance` bytes of
// sub-blocks (length bytes included) are read. Once the pixels are complete, the rest of the
// sub-blocks is passed over to their end, as a reader of the next block needs; the codes past the
// last pixel are not decoded. The code widths and the table follow giflib's decoder, so that the
// two give the same pixels wherever giflib's are defined.
LzwResult decode_lzw(std::FILE* file, int minimum_code_size, std::uint8_t* pixels,
                     std::size_t count, long long allowance);

} // namespace imagelib
