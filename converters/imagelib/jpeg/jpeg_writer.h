#pragma once

#include "imagelib/picture.h"

#include <cstdio>

namespace imagelib {

// Writes the picture as a baseline JPEG at the given quality (0 to 100; libjpeg reads 0 as 1).
// Transparent pixels are white. From quality 90 up the colour is kept at full resolution.
void write_jpeg(const IndexedPicture& picture, int quality, std::FILE* output);

} // namespace imagelib
