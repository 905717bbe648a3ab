#include "fixtures.h"
#include "tool_run.h"

#include <QSize>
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
        {"frame_larger_than_the_screen", single(12, 10, patterned_frame(0, 0, 15, 13, 16))},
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

QImage load(const std::filesystem::path& path) {
    return QImage(QString::fromStdString(path.string()));
}

// Pictures of over a million pixels, whose codes are made in stretches on several cores and
// joined: noise fills the string table over and over, a flat picture makes the longest strings
// and is best coded as one stream.
struct LargePictureCase {
    const char* name;
    int colours;
    std::uint8_t (*pixel)(int x, int y, std::uint32_t noise);
};

class LargePicture : public testing::TestWithParam<LargePictureCase> {};

TEST_P(LargePicture, SimplgifKeepsEveryPixel) {
    constexpr int width = 1100;
    constexpr int height = 1000;
    const LargePictureCase& test = GetParam();
    GifFrame frame{0, 0, width, height, false, {}, -1, {}};
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245U + 12345U;
            frame.pixels.push_back(
                static_cast<std::uint8_t>(test.pixel(x, y, noise >> 16) % test.colours));
        }
    }
    const GifFixture gif = single(width, height, frame, test.colours);
    TemporaryFolder folder;
    write_gif(gif, folder / "source.gif");
    const RunResult result = run(SIMPLGIF, {"source.gif", "simple.gif"}, folder.path());
    ASSERT_EQ(result.status, 0) << result.errors;
    expect_same_pixels(expected_first_frame(gif), load(folder / "simple.gif"));
    EXPECT_EQ(structure_of(folder / "simple.gif").images, 1); // giflib decodes it too
    // The stretches cost no more than a tenth over giflib's single encoder, flat or noisy.
    EXPECT_LE(std::filesystem::file_size(folder / "simple.gif"),
              std::filesystem::file_size(folder / "source.gif") * 11 / 10);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LargePicture,
    testing::Values(
        LargePictureCase{"noise_2_colours", 2,
                         [](int, int, std::uint32_t noise) { return std::uint8_t(noise); }},
        LargePictureCase{"noise_256_colours", 256,
                         [](int, int, std::uint32_t noise) { return std::uint8_t(noise); }},
        LargePictureCase{"stripes_16_colours", 16,
                         [](int x, int y, std::uint32_t) { return std::uint8_t(x / 7 + y); }},
        LargePictureCase{"flat_256_colours", 256,
                         [](int x, int y, std::uint32_t) {
                             return std::uint8_t(x == 500 && y == 500 ? 1 : 0);
                         }}),
    [](const auto& test) { return std::string(test.param.name); });

// A 40 x 40 screen whose 16 x 16 frame at 8,8 uses each of its 256 dark colours once, without
// transparency, over a screen whose background index is 5: no index is left for "nothing".
std::string full_palette_gif(const TemporaryFolder& folder, GifFixture& gif) {
    gif = {40, 40, {}, {}};
    for (int index = 0; index < 256; ++index) {
        gif.global_colours.push_back({static_cast<std::uint8_t>(index % 64),
                                      static_cast<std::uint8_t>(index / 64 * 10), 40});
    }
    GifFrame frame{8, 8, 16, 16, false, {}, -1, {}};
    for (int index = 0; index < 256; ++index) {
        frame.pixels.push_back(static_cast<std::uint8_t>(index));
    }
    gif.frames.push_back(frame);
    write_gif(gif, folder / "full.gif");
    std::string bytes = read_file(folder / "full.gif");
    bytes[11] = 5; // the background index
    write_file(folder / "full.gif", bytes);
    return "full.gif";
}

TEST(UncoveredScreen, IsWhiteEvenWhenTheFrameUsesAll256Colours) {
    TemporaryFolder folder;
    GifFixture gif;
    const std::string source = full_palette_gif(folder, gif);
    const QImage expected = on_white(expected_first_frame(gif));

    ASSERT_EQ(run(GIF2BMP, {source, "out.bmp"}, folder.path()).status, 0);
    expect_same_pixels(expected, load(folder / "out.bmp").convertToFormat(QImage::Format_RGB32));

    ASSERT_EQ(run(GIF2JPG, {"-q90", source}, folder.path()).status, 0);
    EXPECT_GE(psnr(expected, load(folder / "full.jpg")), 30);

    // The WPG: the uncovered part is all white, as ImageMagick reads it back.
    if (std::filesystem::exists("/usr/bin/convert")) {
        ASSERT_EQ(run(GIF2WPG, {source}, folder.path()).status, 0);
        ASSERT_EQ(run("/usr/bin/convert", {"full.wpg", "back.png"}, folder.path()).status, 0);
        const QImage back = load(folder / "back.png").convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(back.size(), QSize(40, 40));
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                if (x < 8 || x >= 24 || y < 8 || y >= 24) {
                    ASSERT_EQ(back.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
                }
            }
        }
    }

    // The simple GIF frees one index by merging one colour into its nearest: every other pixel
    // keeps its colour, and the uncovered part is transparent.
    ASSERT_EQ(run(SIMPLGIF, {source, "simple.gif"}, folder.path()).status, 0);
    const QImage simple = load(folder / "simple.gif").convertToFormat(QImage::Format_ARGB32);
    const QImage drawn = expected_first_frame(gif);
    ASSERT_EQ(simple.size(), drawn.size());
    int changed = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const QRgb want = drawn.pixel(x, y);
            const QRgb got = simple.pixel(x, y);
            ASSERT_EQ(qAlpha(want) == 0, qAlpha(got) == 0) << x << "," << y;
            changed += qAlpha(want) != 0 && (want & 0xFFFFFF) != (got & 0xFFFFFF);
        }
    }
    EXPECT_EQ(changed, 1);
}

// Bytes 6 to 9 of a GIF give its screen's width and height.
void set_screen(std::string& gif, int width, int height) {
    gif[6] = static_cast<char>(width & 0xFF);
    gif[7] = static_cast<char>(width >> 8);
    gif[8] = static_cast<char>(height & 0xFF);
    gif[9] = static_cast<char>(height >> 8);
}

TEST(ZeroSizedScreen, ShowsTheFrameOnItsOwnExtent) {
    for (const auto& [width, height] : {std::pair{0, 0}, {0, 10}, {10, 0}}) {
        TemporaryFolder folder;
        const GifFixture gif = single(10, 10, patterned_frame(0, 0, 10, 10, 16));
        write_gif(gif, folder / "empty_screen.gif");
        std::string bytes = read_file(folder / "empty_screen.gif");
        set_screen(bytes, width, height);
        write_file(folder / "empty_screen.gif", bytes);
        const RunResult result = run(GIF2BMP, {"empty_screen.gif", "out.bmp"}, folder.path());
        ASSERT_EQ(result.status, 0) << width << "x" << height << ": " << result.errors;
        expect_same_pixels(on_white(expected_first_frame(gif)),
                           load(folder / "out.bmp").convertToFormat(QImage::Format_RGB32));
    }
}

// A 10 x 10 frame whose data is nothing but LZW clear codes, `megabytes` of them: giflib spends
// about a microsecond on each, so reading them all would take a minute.
std::string clear_codes_gif(int megabytes) {
    // Eight 3-bit clear codes (100 in binary), least significant bit first, fill three bytes.
    const std::string eight_clears("\x24\x49\x92", 3);
    std::string data;
    data.reserve(static_cast<std::size_t>(megabytes) << 20);
    while (data.size() < static_cast<std::size_t>(megabytes) << 20) {
        data += eight_clears;
    }
    return gif_with_lzw_data(10, 10, 2, data);
}

TEST(ClearCodes, AFrameOfClearCodesIsRefusedWithoutReadingThemAll) {
    TemporaryFolder folder;
    write_file(folder / "clears.gif", clear_codes_gif(48));
    for (const char* converter : {GIF2BMP, SIMPLGIF}) {
        const RunResult result =
            run(converter, {"clears.gif", "out.bmp"}, folder.path(), std::chrono::seconds(20));
        EXPECT_EQ(result.status, 1) << converter << ": " << result.errors;
        EXPECT_NE(result.errors.find("données LZW bien plus longues que l'image"),
                  std::string::npos)
            << result.errors;
    }
}

// A frame whose data is clear codes in a row, fewer bytes than the frame may have but many more
// codes than any encoder writes, is refused as such before giflib decodes them one by one.
TEST(ClearCodes, ARunOfClearCodesWithinTheAllowanceIsRefusedAsSuch) {
    TemporaryFolder folder;
    CodeWriter codes;
    for (int clear = 0; clear < 200000; ++clear) {
        codes.put(256, 9);
    }
    codes.put(0, 9);
    write_file(folder / "clears.gif", gif_with_lzw_data(500, 500, 8, codes.bytes()));
    const RunResult result = run(GIF2BMP, {"clears.gif", "out.bmp"}, folder.path());
    EXPECT_EQ(result.status, 1) << result.errors;
    EXPECT_NE(result.errors.find("codes d'effacement sans pixels"), std::string::npos)
        << result.errors;
    EXPECT_EQ(folder.names(), std::vector<std::string>{"clears.gif"});
}

// Clear codes where encoders may put them (two in a row, one after each literal pixel) and codes
// that stand for strings of the table, the newest used at once, across the end of a row: the
// frame decodes to the exact pixels.
TEST(ClearCodes, LegitimateClearCodesAndTableCodesDecodeExactly) {
    constexpr int width = 100;
    constexpr int height = 40;
    constexpr int clear = 256;
    constexpr int end = 257;
    CodeWriter codes;
    QImage expected(width, height, QImage::Format_RGB32);
    int x = 0;
    int y = 0;
    const auto pixel = [&](int grey) {
        expected.setPixel(x, y, qRgb(grey, grey, grey));
        if (++x == width) {
            x = 0;
            ++y;
        }
    };
    const auto literals = [&](int row, int count) { // each followed by a clear
        for (int column = 0; column < count; ++column) {
            const int grey = (row * 7 + column * 3) % 256;
            codes.put(grey, 9);
            codes.put(clear, 9);
            pixel(grey);
        }
    };
    for (int row = 0; row < height; row += 2) {
        codes.put(clear, 9);
        codes.put(clear, 9);
        literals(row, width - 5);
        // One grey over 1 + 2 + ... + 13 pixels (each code the string just added) then 9 pixels
        // of an earlier string: 100 pixels from the end of a row into the next.
        const int grey = 255 - row;
        codes.put(grey, 9);
        pixel(grey);
        for (int length = 2; length <= 13; ++length) {
            codes.put(clear + length, 9);
            for (int count = 0; count < length; ++count) {
                pixel(grey);
            }
        }
        codes.put(clear + 9, 9);
        for (int count = 0; count < 9; ++count) {
            pixel(grey);
        }
        literals(row + 1, 5);
    }
    codes.put(end, 9);
    ASSERT_EQ(y, height);
    TemporaryFolder folder;
    write_file(folder / "cleared.gif", gif_with_lzw_data(width, height, 8, codes.bytes()));
    const RunResult result = run(GIF2BMP, {"cleared.gif", "out.bmp"}, folder.path());
    ASSERT_EQ(result.status, 0) << result.errors;
    expect_same_pixels(expected, load(folder / "out.bmp").convertToFormat(QImage::Format_RGB32));
}

// Two clear codes before every pixel, 65,536 pixels: each run of clear codes ends with a pixel,
// however many runs the frame holds.
TEST(ClearCodes, TwoClearCodesBeforeEveryPixelOfALargeFrameAreAccepted) {
    constexpr int side = 256;
    CodeWriter codes;
    QImage expected(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int grey = (x * 7 + y * 13) % 256;
            codes.put(256, 9);
            codes.put(256, 9);
            codes.put(grey, 9);
            expected.setPixel(x, y, qRgb(grey, grey, grey));
        }
    }
    codes.put(257, 9);
    TemporaryFolder folder;
    write_file(folder / "cleared.gif", gif_with_lzw_data(side, side, 8, codes.bytes()));
    const RunResult result = run(GIF2BMP, {"cleared.gif", "out.bmp"}, folder.path());
    ASSERT_EQ(result.status, 0) << result.errors;
    expect_same_pixels(expected, load(folder / "out.bmp").convertToFormat(QImage::Format_RGB32));
}

} // namespace
} // namespace converters_test
