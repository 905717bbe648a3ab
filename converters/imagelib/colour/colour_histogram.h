#pragma once

#include "imagelib/picture.h"

#include <libimagequant.h>
#include <vector>

namespace imagelib {

// The colours of a picture, as libimagequant takes them for choosing a palette: the pixels are
// counted in cells of 4 x 4 x 4 levels, each cell standing for its pixels with their mean
// colour. Counted on every core at once; the histogram does not depend on their number.
std::vector<liq_histogram_entry> colour_histogram(const RgbPicture& picture);

} // namespace imagelib
