#include "imagelib/colour/quantiser.h"

#include "imagelib/colour/colour_histogram.h"
#include "imagelib/colour/exact_palette.h"
#include "imagelib/colour/palette_dither.h"
#include "imagelib/failure.h"
#include "oslib/memory.h"

#include <algorithm>
#include <cmath>
#include <libimagequant.h>
#include <memory>
#include <vector>

namespace imagelib {

namespace {

struct AttributesDeleter {
    void operator()(liq_attr* attributes) const { liq_attr_destroy(attributes); }
};
struct HistogramDeleter {
    void operator()(liq_histogram* histogram) const { liq_histogram_destroy(histogram); }
};
struct ResultDeleter {
    void operator()(liq_result* result) const { liq_result_destroy(result); }
};

// Speed 1 (slowest) to 10, for a histogram of cells (colour_histogram.h): 6 gives a closer
// palette than the faster settings on every kind of picture tried (see bench/README.md), in
// about as much time as the pixels take to count.
constexpr int quantiser_speed = 6;

// libimagequant runs its loops on OpenMP threads (libgomp), which spin on a core while they wait
// for the next loop: over the many short loops of a palette search that costs more core time
// than the loops save. They run on the calling thread alone once it asks for one thread; the
// OpenMP runtime's own header is left out, since the function is all that is needed of it.
extern "C" void omp_set_num_threads(int threads);

void check(liq_error error) {
    if (error == LIQ_OUT_OF_MEMORY) {
        throw Failure("mémoire insuffisante");
    }
    if (error != LIQ_OK) {
        throw Failure("réduction des couleurs impossible (erreur libimagequant " +
                      std::to_string(static_cast<int>(error)) + ")");
    }
}

// Gives the histogram's cells to libimagequant. At the first call that adds colours it sizes its
// colour table for a picture of (entries in that call)² pixels: for the 30,000 cells of a photo,
// 1.2 GB of address space, committed memory on Windows, and past 46,340 cells the product
// overflows. A first call with a share of the cells sizes the table for about as many colours as
// the histogram holds, in the number of buckets that libimagequant takes from 200,000 colours on
// (as it did for any histogram of more than 1,096 cells), so that the palette stays the same.
void add_colours(liq_histogram* histogram, liq_attr* attributes,
                 const std::vector<liq_histogram_entry>& entries) {
    const auto add = [&](std::size_t start, std::size_t count) {
        check(liq_histogram_add_colors(histogram, attributes, entries.data() + start,
                                       static_cast<int>(count), 0));
    };
    constexpr std::size_t most_buckets = 1096; // the table is sized for 1096² / 6 > 200,000
    const auto sizing =
        static_cast<std::size_t>(std::ceil(std::sqrt(6.0 * static_cast<double>(entries.size()))));
    const std::size_t first = std::min(entries.size(), std::max(most_buckets, sizing));
    add(0, first);
    if (first < entries.size()) {
        add(first, entries.size() - first);
    }
}

} // namespace

IndexedPicture quantise(RgbPicture&& picture) {
    if (std::optional<IndexedPicture> exact = exact_palette(picture)) {
        picture.pixels = PixelBytes{};
        return std::move(*exact);
    }
    std::unique_ptr<liq_attr, AttributesDeleter> attributes(liq_attr_create());
    if (!attributes) {
        throw Failure("mémoire insuffisante");
    }
    omp_set_num_threads(1);
    check(liq_set_max_colors(attributes.get(), 256));
    check(liq_set_speed(attributes.get(), quantiser_speed));
    std::unique_ptr<liq_histogram, HistogramDeleter> histogram(
        liq_histogram_create(attributes.get()));
    if (!histogram) {
        throw Failure("mémoire insuffisante");
    }
    add_colours(histogram.get(), attributes.get(), colour_histogram(picture));
    liq_result* raw_result = nullptr;
    check(liq_histogram_quantize(histogram.get(), attributes.get(), &raw_result));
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
    // Nothing of libimagequant's is held while the pixels are diffused, and the memory it freed
    // goes back to the system rather than staying with the process beside the indexed picture.
    histogram.reset();
    result.reset();
    attributes.reset();
    oslib::return_free_memory();
    dither_to_palette(picture, indexed, palette_mse);
    picture.pixels = PixelBytes{};
    return indexed;
}

} // namespace imagelib
