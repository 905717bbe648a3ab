#pragma once

#include "imagelib/picture.h"

#include <filesystem>

namespace imagelib {

// Reads the first frame of a GIF (87a or 89a, interlaced or not, with a global or a local
// colour table) as it shows on the logical screen: the frame is placed at its offset on a
// screen-sized canvas, clipped to it, and every pixel that the frame does not cover or that is
// transparent gets the picture's transparent index. When the frame uses all 256 indices for
// colours, none is left for the uncovered part: the picture's drawn_area is then the frame's
// part of the screen. An empty screen (0 pixels wide or high) is taken as the frame's extent.
// The palette is the frame's colour table. Compressed data far longer than the frame's pixels
// can need is refused as soon as the excess is read.
IndexedPicture read_gif_first_frame(const std::filesystem::path& path);

} // namespace imagelib
