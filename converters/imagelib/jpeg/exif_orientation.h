#pragma once

#include "imagelib/picture.h"

#include <cstddef>
#include <cstdint>

namespace imagelib {

// Whether an APP1 segment holds EXIF data (other APP1 segments hold XMP and the like).
bool is_exif(const std::uint8_t* segment, std::size_t length);

// The EXIF orientation (1 to 8) that an APP1 segment gives, or 1 when it gives none.
int exif_orientation(const std::uint8_t* segment, std::size_t length);

// Turns and flips the picture so that it shows upright for that orientation.
void apply_orientation(RgbPicture& picture, int orientation);

} // namespace imagelib
