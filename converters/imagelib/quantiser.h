#pragma once

#include "picture.h"

namespace imagelib {

// Reduces a true-colour picture to at most 256 colours with libimagequant, dithered.
// The true-colour pixels are released as soon as the indexed ones are made.
IndexedPicture quantise(RgbPicture&& picture);

} // namespace imagelib
