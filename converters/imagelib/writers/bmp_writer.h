#pragma once

#include "imagelib/picture.h"

#include <cstdint>
#include <cstdio>

namespace imagelib {

// Writes a 24-bit uncompressed bottom-up BMP (BITMAPINFOHEADER), the form every BMP reader
// knows. Transparent pixels are white. When the file would be shorter than minimum_size bytes it
// is padded with zeros after the pixels, which readers ignore.
void write_bmp(const IndexedPicture& picture, std::FILE* output, std::uint64_t minimum_size = 0);

} // namespace imagelib
