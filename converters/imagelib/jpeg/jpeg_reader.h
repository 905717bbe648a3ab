#pragma once

#include "imagelib/picture.h"

#include <filesystem>

namespace imagelib {

// Reads a JPEG (baseline or progressive; colour, greyscale or CMYK) as an opaque true-colour
// picture, turned as its EXIF orientation says.
RgbPicture read_jpeg(const std::filesystem::path& path);

} // namespace imagelib
