#pragma once

#include "imagelib/picture.h"

namespace imagelib {

// Reduces a true-colour picture to at most 256 colours. A picture that holds no more keeps its
// colours exactly; otherwise libimagequant chooses the palette, and the pixels are dithered onto
// it.
// The true-colour pixels are released as soon as the indexed ones are made.
IndexedPicture quantise(RgbPicture&& picture);

} // namespace imagelib
