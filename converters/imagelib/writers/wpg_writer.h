#pragma once

#include "imagelib/colour/dither.h"

#include <cstdio>

namespace imagelib {

// Writes a WPG 1.0 file holding one black-and-white bitmap: the 16-byte file header, the start
// record, a two-entry colour map (black, white), a type 1 bitmap record with run-length encoded
// rows, and the end record.
void write_wpg(const Bitmap& bitmap, std::FILE* output);

} // namespace imagelib
