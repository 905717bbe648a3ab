#pragma once

#include "imagelib/picture.h"

namespace imagelib {

// Gives each pixel of `source` the index of a colour of `target`'s palette by Floyd–Steinberg
// error diffusion, row by row in alternate directions, in bands of rows shared among the cores
// (the result does not depend on their number). `target` holds the palette (colour_count
// entries) and is given the source's size and pixels. `palette_mse` is the mean squared error
// (in levels) that the palette leaves on the picture, or a negative number when unknown; the
// diffused errors are kept within what it explains. The palette was chosen for the picture's
// colours, the indices by the diffusion: each entry that some pixel took is then moved to the
// mean of those pixels, which brings the picture closer to its source.
void dither_to_palette(const RgbPicture& source, IndexedPicture& target, double palette_mse);

} // namespace imagelib
