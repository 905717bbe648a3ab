#include "imagelib/quantiser.h"

#include "imagelib/exact_palette.h"
#include "imagelib/failure.h"
#include "imagelib/palette_dither.h"

#include <libimagequant.h>
#include <memory>

namespace imagelib {

namespace {

struct AttributesDeleter {
    void operator()(liq_attr* attributes) const { liq_attr_destroy(attributes); }
};
struct ImageDeleter {
    void operator()(liq_image* image) const { liq_image_destroy(image); }
};
struct ResultDeleter {
    void operator()(liq_result* result) const { liq_result_destroy(result); }
};

// Speed 1 (slowest) to 10: the fastest setting still gives a closer picture than the usual
// tools' 256-colour reduction (see bench/README.md), in a fraction of the default's time.
constexpr int quantiser_speed = 10;

void check(liq_error error) {
    if (error == LIQ_OUT_OF_MEMORY) {
        throw Failure("mémoire insuffisante");
    }
    if (error != LIQ_OK) {
        throw Failure("réduction des couleurs impossible (erreur libimagequant " +
                      std::to_string(static_cast<int>(error)) + ")");
    }
}

// Gives libimagequant one row as RGBA, made from the three-byte pixels when it asks: the
// picture is never held twice.
extern "C" void rgba_row(liq_color row[], int y, int width, void* user_data) {
    const auto& picture = *static_cast<const RgbPicture*>(user_data);
    const std::uint8_t* pixel =
        picture.pixels.data() + static_cast<std::size_t>(y) * picture.width * 3;
    for (int x = 0; x < width; ++x, pixel += 3) {
        row[x] = {pixel[0], pixel[1], pixel[2], 255};
    }
}

} // namespace

IndexedPicture quantise(RgbPicture&& picture) {
    if (std::optional<IndexedPicture> exact = exact_palette(picture)) {
        picture.pixels = {};
        return std::move(*exact);
    }
    std::unique_ptr<liq_attr, AttributesDeleter> attributes(liq_attr_create());
    if (!attributes) {
        throw Failure("mémoire insuffisante");
    }
    check(liq_set_max_colors(attributes.get(), 256));
    check(liq_set_speed(attributes.get(), quantiser_speed));
    std::unique_ptr<liq_image, ImageDeleter> image(liq_image_create_custom(
        attributes.get(), rgba_row, &picture, picture.width, picture.height, 0));
    if (!image) {
        throw Failure("réduction des couleurs impossible");
    }
    liq_result* raw_result = nullptr;
    check(liq_image_quantize(image.get(), attributes.get(), &raw_result));
    std::unique_ptr<liq_result, ResultDeleter> result(raw_result);

    // libimagequant chooses the palette; the pixels are diffused onto it here, which takes a
    // fraction of the time of libimagequant's own dithered remapping.
    IndexedPicture indexed;
    const liq_palette* palette = liq_get_palette(result.get());
    indexed.colour_count = static_cast<int>(palette->count);
    for (unsigned index = 0; index < palette->count; ++index) {
        const liq_color& colour = palette->entries[index];
        indexed.palette[index] = {colour.r, colour.g, colour.b};
    }
    const double palette_mse = liq_get_quantization_error(result.get());
    // Nothing of libimagequant's is held while the pixels are diffused.
    image.reset();
    result.reset();
    attributes.reset();
    dither_to_palette(picture, indexed, palette_mse);
    picture.pixels = {};
    return indexed;
}

} // namespace imagelib
