#pragma once

#include <cstdio>

namespace imagelib {

// What a first pass over a frame's LZW data finds before the data is decoded. The pass reads the
// codes with the widths a decoder gives them and follows how many pixels each gives (a string is
// one pixel longer than the one it extends), without building the table itself, so that each code
// costs a few nanoseconds where a decoder spends a microsecond on a clear code.
enum class LzwScan {
    decodable,         // the codes give the frame's pixels, or only decoding can tell
    over_allowance,    // more bytes than the allowance before the frame is complete
    clear_code_flood,  // more clear codes in a row without a pixel than any encoder writes
    end_code_too_soon, // an end code before the frame is complete
    empty_block,       // a zero-length block before the frame is complete
    file_ends,         // the file ends inside the data
};

// Scans the data sub-blocks that follow the LZW minimum code size at the file's position, at most
// `allowance` bytes, until they give `pixels` pixels; the file position is then undefined.
LzwScan scan_lzw_data(std::FILE* file, int minimum_code_size, long long pixels,
                      long long allowance);

} // namespace imagelib
