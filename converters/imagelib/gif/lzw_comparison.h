#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace imagelib {

// For the tests and the fuzz harness: decodes the LZW data of the first frame of the GIF at
// `path` with giflib and with decode_lzw, and says how the two differ. Nothing when both give the
// same pixels, or both refuse, or the file has no frame to decode. Nothing either when only
// decode_lzw refuses, with the same pixels as giflib up to where it stops, and for one of these
// reasons: a code beyond the table or a minimum code size of 9 to 11 bits (giflib makes up
// pixels for the first and cuts the second's codes to 8 bits), a flood of clear codes or data far
// longer than the frame (refused by design, where giflib spends its time).
std::optional<std::string> lzw_difference(const std::filesystem::path& path);

} // namespace imagelib
