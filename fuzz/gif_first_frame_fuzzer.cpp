// Feeds each input to the GIF reader, as Gif2bmp.exe, simplgif.exe, Gif2Jpg.exe and Gif2wpg.exe
// read their source, then gives the picture it accepted to each of their writers. The simple
// GIF, whose undrawn part simplgif.exe makes transparent first, is read back and must show the
// same colours.
#include "harness.h"
#include "imagelib/colour/backdrop.h"
#include "imagelib/colour/dither.h"
#include "imagelib/gif/gif_reader.h"
#include "imagelib/gif/gif_writer.h"
#include "imagelib/gif/lzw_comparison.h"
#include "imagelib/jpeg/jpeg_writer.h"
#include "imagelib/writers/bmp_writer.h"
#include "imagelib/writers/wpg_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The largest picture that the file's header announces: its logical screen, or its first frame,
// which the reader decodes whole into a buffer of its own when it is larger than the screen. 0
// for what the header does not say.
long long announced_pixels(const std::uint8_t* data, std::size_t size) {
    const auto word = [data](std::size_t at) { return data[at] | data[at + 1] << 8; };
    if (size < 13) {
        return 0;
    }
    const long long screen = static_cast<long long>(word(6)) * word(8);
    std::size_t at = 13;
    if ((data[10] & 0x80) != 0) {
        at += 3u << ((data[10] & 7) + 1); // the global colour table
    }
    // Extensions come before the frame, each a label and sub-blocks ended by an empty one.
    while (at + 1 < size && data[at] == 0x21) {
        at += 2;
        while (at < size && data[at] != 0) {
            at += data[at] + 1u;
        }
        ++at;
    }
    if (at + 9 > size || data[at] != 0x2C) {
        return screen;
    }
    return std::max(screen, static_cast<long long>(word(at + 5)) * word(at + 7));
}

void expect_same_colours(const imagelib::IndexedPicture& written,
                         const imagelib::IndexedPicture& read) {
    if (read.width != written.width || read.height != written.height) {
        std::fprintf(stderr, "simple GIF read back as %dx%d, written %dx%d\n", read.width,
                     read.height, written.width, written.height);
        std::abort();
    }
    for (std::size_t pixel = 0; pixel < written.pixels.size(); ++pixel) {
        if (read.opaque_colour(read.pixels[pixel]) !=
            written.opaque_colour(written.pixels[pixel])) {
            std::fprintf(stderr, "simple GIF read back with another colour at pixel %zu\n", pixel);
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (fuzz::skipped_for_size([=] { return announced_pixels(data, size); })) {
        return 0;
    }
    // Our frame decoder gives giflib's pixels, or both refuse.
    static fuzz::MemoryFile compared;
    if (const std::optional<std::string> difference =
            imagelib::lzw_difference(compared.hold(data, size))) {
        std::fprintf(stderr, "GIF decoder against giflib: %s\n", difference->c_str());
        std::abort();
    }
    // Up to 1 Mpx, so that the WPG writer meets records longer than 32 KB.
    const auto accepted = fuzz::read_accepted(data, size, 1LL << 20, [](const std::string& path) {
        return imagelib::read_gif_first_frame(path);
    });
    if (!accepted) {
        return 0;
    }
    const imagelib::IndexedPicture& picture = *accepted;
    static fuzz::MemoryFile simple_gif;
    // Gif2bmp.exe pads the BMP past the source's size.
    imagelib::write_bmp(picture, fuzz::null_output(), size + 1);
    imagelib::write_jpeg(picture, size > 0 ? data[size - 1] % 101 : 75, fuzz::null_output());
    imagelib::write_wpg(imagelib::dither_to_black_and_white(picture), fuzz::null_output());
    imagelib::IndexedPicture simple = picture;
    imagelib::make_backdrop_transparent(simple);
    const std::string& path =
        simple_gif.fill([&simple](std::FILE* output) { imagelib::write_gif(simple, output); });
    expect_same_colours(simple, imagelib::read_gif_first_frame(path));
    return 0;
}
