#include "fixtures.h"
#include "tool_run.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

namespace converters_test {
namespace {

struct FirstFrameCase {
    const char* name;
    GifFixture gif;
};

GifFixture single(int width, int height, GifFrame frame, int global_colours = 16) {
    return {width, height, spread_palette(global_colours), {std::move(frame)}};
}

GifFrame with(GifFrame frame, void (*change)(GifFrame&)) {
    change(frame);
    return frame;
}

std::vector<FirstFrameCase> first_frame_cases() {
    GifFrame second = patterned_frame(0, 0, 12, 10, 3);
    return {
        {"plain", single(12, 10, patterned_frame(0, 0, 12, 10, 16))},
        {"interlaced",
         single(13, 11,
                with(patterned_frame(0, 0, 13, 11, 16), [](GifFrame& f) { f.interlaced = true; }))},
        {"local_table", single(12, 10,
                               with(patterned_frame(0, 0, 12, 10, 8),
                                    [](GifFrame& f) {
                                        f.local_colours = spread_palette(8);
                                        std::reverse(f.local_colours.begin(),
                                                     f.local_colours.end());
                                    }),
                               2)},
        {"transparent",
         single(12, 10,
                with(patterned_frame(0, 0, 12, 10, 16), [](GifFrame& f) { f.transparent = 4; }))},
        {"animated",
         {12, 10, spread_palette(16), {patterned_frame(0, 0, 12, 10, 16), std::move(second)}}},
        {"frame_offset", single(12, 10, patterned_frame(3, 2, 5, 4, 16))},
        {"frame_past_the_edge", single(12, 10, patterned_frame(8, 7, 6, 6, 16))},
        {"full_table_with_offset", single(20, 20, patterned_frame(2, 2, 16, 16, 200), 256)},
    };
}

class FirstFrame : public testing::TestWithParam<FirstFrameCase> {};

// Reads the structure of a GIF with giflib: one image, where it lies, its tables, extensions.
struct GifStructure {
    std::string version;
    int images;
    bool interlaced;
    bool covers_screen;
    bool local_table;
    bool global_table;
    int extensions;
};

GifStructure structure_of(const std::filesystem::path& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << "giflib cannot read " << path;
        return {};
    }
    const SavedImage& image = gif->SavedImages[0];
    GifStructure structure{read_file(path).substr(0, 6),
                           gif->ImageCount,
                           image.ImageDesc.Interlace,
                           image.ImageDesc.Left == 0 && image.ImageDesc.Top == 0 &&
                               image.ImageDesc.Width == gif->SWidth &&
                               image.ImageDesc.Height == gif->SHeight,
                           image.ImageDesc.ColorMap != nullptr,
                           gif->SColorMap != nullptr,
                           image.ExtensionBlockCount + gif->ExtensionBlockCount};
    DGifCloseFile(gif, &error);
    return structure;
}

void expect_same_pixels(const QImage& expected, const QImage& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb want = expected.pixel(x, y);
            const QRgb got = actual.pixel(x, y);
            ASSERT_EQ(qAlpha(want) == 0, qAlpha(got) == 0) << "at " << x << "," << y;
            if (qAlpha(want) != 0) {
                ASSERT_EQ(want & 0xFFFFFF, got & 0xFFFFFF) << "at " << x << "," << y;
            }
        }
    }
}

TEST_P(FirstFrame, Gif2bmpWritesTheFirstFrameOnWhite) {
    TemporaryFolder folder;
    write_gif(GetParam().gif, folder / "source.gif");
    write_file(folder / "out.bmp", ""); // the caller creates the target empty
    const RunResult result = run(GIF2BMP, {"source.gif", "out.bmp"}, folder.path());
    ASSERT_EQ(result.status, 0) << result.errors;
    QImage bmp(QString::fromStdString((folder / "out.bmp").string()), "BMP");
    ASSERT_FALSE(bmp.isNull()) << "Qt cannot read the BMP";
    expect_same_pixels(on_white(expected_first_frame(GetParam().gif)),
                       bmp.convertToFormat(QImage::Format_RGB32));
    EXPECT_GT(std::filesystem::file_size(folder / "out.bmp"),
              std::filesystem::file_size(folder / "source.gif"));
}

TEST_P(FirstFrame, SimplgifWritesOneSimpleImage) {
    TemporaryFolder folder;
    write_gif(GetParam().gif, folder / "source.gif");
    const RunResult result = run(SIMPLGIF, {"source.gif", "simple.gif"}, folder.path());
    ASSERT_EQ(result.status, 0) << result.errors;
    const QImage expected = expected_first_frame(GetParam().gif);
    QImage simple(QString::fromStdString((folder / "simple.gif").string()), "GIF");
    ASSERT_FALSE(simple.isNull()) << "Qt cannot read the GIF";
    expect_same_pixels(expected, simple.convertToFormat(QImage::Format_ARGB32));

    const GifStructure structure = structure_of(folder / "simple.gif");
    bool transparent = false;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            transparent |= qAlpha(expected.pixel(x, y)) == 0;
        }
    }
    EXPECT_EQ(structure.version, transparent ? "GIF89a" : "GIF87a");
    EXPECT_EQ(structure.images, 1);
    EXPECT_FALSE(structure.interlaced);
    EXPECT_TRUE(structure.covers_screen);
    EXPECT_TRUE(structure.global_table);
    EXPECT_FALSE(structure.local_table);
    EXPECT_EQ(structure.extensions, transparent ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstFrame, testing::ValuesIn(first_frame_cases()),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace converters_test
