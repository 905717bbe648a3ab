#pragma once

#include "imagelib/picture.h"

namespace imagelib {

// Reduces a true-colour picture to at most 256 colours. A picture that holds no more keeps its
// colours exactly; otherwise libimagequant chooses the palette, the pixels are dithered onto it,
// and each entry is then moved to the mean of the pixels that took it.
// The true-colour pixels are released as soon as the indexed ones are made.
IndexedPicture quantise(RgbPicture&& picture);

} // namespace imagelib
