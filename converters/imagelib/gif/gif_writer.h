#pragma once

#include "imagelib/picture.h"

#include <cstdio>

namespace imagelib {

// Writes a simple GIF: one non-interlaced image covering the screen, a global colour table and
// no extension but the graphic control one that transparency needs. GIF87a unless the picture
// has a transparent index, which needs GIF89a.
void write_gif(const IndexedPicture& picture, std::FILE* output);

} // namespace imagelib
