#pragma once

#include "picture.h"

#include <filesystem>

namespace imagelib {

// Reads the first frame of a GIF (87a or 89a, interlaced or not, with a global or a local
// colour table) as it shows on the logical screen: the frame is placed at its offset on a
// screen-sized canvas, clipped to it, and every pixel that the frame does not cover or that is
// transparent gets the picture's transparent index. The palette is the frame's colour table.
IndexedPicture read_gif_first_frame(const std::filesystem::path& path);

} // namespace imagelib
