#pragma once

#include "imagelib/picture.h"

#include <cstdint>
#include <vector>

namespace imagelib {

// A colour of a picture's histogram and the number of pixels it stands for.
struct ColourCount {
    Rgb colour;
    std::uint32_t count = 0;
};

// The colours of a picture, for choosing its palette: the pixels are counted in cells of
// 4 x 4 x 4 levels, each cell standing for its pixels with their mean colour. Counted on every
// core at once; the histogram does not depend on their number.
std::vector<ColourCount> colour_histogram(const RgbPicture& picture);

} // namespace imagelib
