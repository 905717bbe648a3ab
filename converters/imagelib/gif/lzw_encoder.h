#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace imagelib {

// Compresses an image's pixels into GIF's LZW code stream: variable-width codes packed from the
// lowest bit, opened by a clear code and closed by the end code, without the sub-block lengths.
// `code_size` (2 to 8) is the minimum code size written before the stream; a pixel's bits above
// it are ignored. The stream is handed to `output` in order, piece by piece.
//
// A large picture is compressed in stretches of a fixed number of pixels on every core at once.
// A stretch whose string table fills up opens with a clear code of its own; any other carries on
// the table of the stream before it, as a single encoder would. The stream does not depend on
// the number of cores.
void compress_lzw(std::span<const std::uint8_t> pixels, int code_size,
                  const std::function<void(std::span<const std::uint8_t>)>& output);

} // namespace imagelib
