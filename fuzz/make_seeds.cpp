// Writes the kinds of picture the converter tests make, small, as seed files for the fuzzers:
// make_seeds FOLDER fills FOLDER/gif_first_frame and FOLDER/jpeg.
#include "fixtures.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

using namespace converters_test;

namespace {

// Pairs one frame with a screen sized separately, so the frame may leave a border or run past the
// edge. The global table's size is likewise independent of the frame's colours.
GifFixture single(int width, int height, GifFrame frame, int global_colours = 16) {
    return {width, height, spread_palette(global_colours), {std::move(frame)}};
}

void write_gif_seeds(const std::filesystem::path& folder) {
    write_gif(single(12, 10, patterned_frame(0, 0, 12, 10, 16)), folder / "plain.gif");

    GifFrame interlaced = patterned_frame(0, 0, 13, 11, 16);
    interlaced.interlaced = true;
    write_gif(single(13, 11, interlaced), folder / "interlaced.gif");

    GifFrame local = patterned_frame(0, 0, 12, 10, 8);
    // The local table is reversed and the global one has 2 entries instead of 8, so the two tables
    // give different colours.
    local.local_colours = spread_palette(8);
    std::reverse(local.local_colours.begin(), local.local_colours.end());
    write_gif(single(12, 10, local, 2), folder / "local_table.gif");

    GifFrame transparent = patterned_frame(0, 0, 12, 10, 16);
    transparent.transparent = 4;
    write_gif(single(12, 10, transparent), folder / "transparent.gif");

    // Built directly because single() takes one frame only.
    write_gif({12,
               10,
               spread_palette(16),
               {patterned_frame(0, 0, 12, 10, 16), patterned_frame(0, 0, 12, 10, 3)}},
              folder / "animated.gif");
    write_gif(single(12, 10, patterned_frame(3, 2, 5, 4, 16)), folder / "frame_offset.gif");
    // Starting at 8,7 with 6x6 pixels, the frame ends at column 14 and row 13 of a 12x10 screen.
    write_gif(single(12, 10, patterned_frame(8, 7, 6, 6, 16)), folder / "past_the_edge.gif");
    write_gif(single(20, 20, patterned_frame(2, 2, 16, 16, 200), 256), folder / "full_table.gif");

    GifFrame no_global = patterned_frame(0, 0, 9, 7, 4);
    no_global.local_colours = spread_palette(4);
    // The empty global palette, which single() would fill, leaves the frame only its own table.
    write_gif({9, 7, {}, {no_global}}, folder / "local_only.gif");
}

void write_jpeg_seeds(const std::filesystem::path& folder) {
    // 17 rows are two 8-row JPEG blocks and one row more, so the last blocks are partly filled.
    const QImage picture = smooth_picture(24, 17);
    write_jpeg(picture, folder / "baseline.jpg", JpegKind::baseline);
    write_jpeg(picture, folder / "progressive.jpg", JpegKind::progressive);
    write_jpeg(picture, folder / "greyscale.jpg", JpegKind::greyscale);
    write_jpeg(picture, folder / "adobe_cmyk.jpg", JpegKind::adobe_cmyk);
    // Gives 2, 5 and 8: a mirroring, then two orientations that swap width and height.
    for (int orientation = 2; orientation <= 8; orientation += 3) {
        write_jpeg(picture, folder / ("exif_" + std::to_string(orientation) + ".jpg"),
                   JpegKind::baseline, orientation);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // The folders must exist before the seeds are written; existing ones are accepted, so a second
    // run works.
    std::filesystem::create_directories(folder / "gif_first_frame");
    std::filesystem::create_directories(folder / "jpeg");
    write_gif_seeds(folder / "gif_first_frame");
    write_jpeg_seeds(folder / "jpeg");
    return 0;
}
