#pragma once

#include "imagelib/picture.h"

namespace imagelib {

// A picture of at most 256 distinct colours, each given an entry of its own, so that every pixel
// keeps its colour exactly; nothing when the picture holds more colours (the search stops at the
// 257th).
std::optional<IndexedPicture> exact_palette(const RgbPicture& picture);

} // namespace imagelib
