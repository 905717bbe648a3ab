#include "picture.h"

#include "failure.h"

#include <string>

namespace imagelib {

namespace {
constexpr long long max_side = 16384;
constexpr long long max_pixels = 128LL * 1000 * 1000;
} // namespace

void check_picture_size(long long width, long long height) {
    if (width <= 0 || height <= 0) {
        throw Failure("image de taille nulle (" + std::to_string(width) + " x " +
                      std::to_string(height) + " pixels)");
    }
    if (width > max_side || height > max_side || width * height > max_pixels) {
        throw Failure("image trop grande (" + std::to_string(width) + " x " +
                      std::to_string(height) +
                      " pixels ; au plus 16384 pixels de côté et 128 millions de pixels)");
    }
}

} // namespace imagelib
