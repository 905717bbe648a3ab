// Feeds each input to the JPEG reader, as Jpg2Gif.exe reads its source, then quantises the
// picture it accepted and writes it as GIF, as Jpg2Gif.exe does, and as JPEG.
#include "gif_writer.h"
#include "harness.h"
#include "jpeg_reader.h"
#include "jpeg_writer.h"
#include "quantiser.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto picture = fuzz::read_accepted(
        data, size, [](const std::string& path) { return imagelib::read_jpeg(path); });
    if (!picture) {
        return 0;
    }
    const imagelib::IndexedPicture indexed = imagelib::quantise(std::move(*picture));
    imagelib::write_gif(indexed, fuzz::null_output());
    imagelib::write_jpeg(indexed, size > 0 ? data[size - 1] % 101 : 75, fuzz::null_output());
    return 0;
}
