#include "fixtures.h"
#include "tool_run.h"

#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

namespace converters_test {
namespace {

// A file that cannot be read gives a null image of size 0 x 0, so a size comparison with a real
// picture fails. The common format makes pixels comparable whether the file held a palette or full
// colours.
QImage load(const std::filesystem::path& path) {
    return QImage(QString::fromStdString(path.string())).convertToFormat(QImage::Format_RGB32);
}

// A GIF of smooth colours (a 256-colour ramp) with a transparent band, which JPEG shows white.
GifFixture ramp_gif() {
    GifFixture gif{96, 64, {}, {}};
    for (int index = 0; index < 256; ++index) {
        // Neighbouring entries differ by at most one level in each channel. Blue runs from 60 to
        // 255 / 2 + 60 = 187, so no channel leaves the range of a byte.
        gif.global_colours.push_back({static_cast<std::uint8_t>(index),
                                      static_cast<std::uint8_t>(255 - index),
                                      static_cast<std::uint8_t>(index / 2 + 60)});
    }
    GifFrame frame{0, 0, 96, 64, false, {}, 0, {}};
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 96; ++x) {
            // The top 8 rows use index 0 and the rest stays clear of it thanks to the 1 +. The
            // largest sum, 95 + 63 = 158, gives 1 + 254 = 255, the last entry of the palette.
            frame.pixels.push_back(static_cast<std::uint8_t>(y < 8 ? 0 : 1 + (x + y) * 254 / 158));
        }
    }
    gif.frames.push_back(frame);
    return gif;
}

// An empty option means a run without -q; the floor is in decibels.
struct QualityCase {
    const char* option;
    double least_psnr;
};

class Gif2JpgQuality : public testing::TestWithParam<QualityCase> {};

TEST_P(Gif2JpgQuality, DecodesAtTheRightSizeAndCloseToTheSource) {
    TemporaryFolder folder;
    const GifFixture gif = ramp_gif();
    write_gif(gif, folder / "ramp.gif");
    std::vector<std::string> arguments{"ramp.gif"};
    // The option goes before the file name. An empty one is left out, since it would otherwise
    // reach the converter as an argument of its own.
    if (*GetParam().option != '\0') {
        arguments.insert(arguments.begin(), GetParam().option);
    }
    const RunResult result = run(GIF2JPG, arguments, folder.path());
    ASSERT_EQ(result.status, 0) << result.errors;
    const QImage jpeg = load(folder / "ramp.jpg");
    ASSERT_EQ(jpeg.size(), QSize(96, 64));
    // The JPEG has no transparency, so the reference is laid on white before the comparison.
    EXPECT_GE(psnr(on_white(expected_first_frame(gif)), jpeg), GetParam().least_psnr);
}

TEST(Gif2Jpg, HigherQualityGivesACloserPicture) {
    TemporaryFolder folder;
    const GifFixture gif = ramp_gif();
    const QImage source = on_white(expected_first_frame(gif));
    double previous = 0;
    for (const std::string quality : {"0", "40", "75", "100"}) {
        // Each quality has its own file name because the converter keeps an existing JPEG and
        // writes to "name (2).jpg" instead; with a shared name, load would read the first result
        // again.
        write_gif(gif, folder / ("q" + quality + ".gif"));
        ASSERT_EQ(run(GIF2JPG, {"-q" + quality, "q" + quality + ".gif"}, folder.path()).status, 0);
        const double closeness = psnr(source, load(folder / ("q" + quality + ".jpg")));
        // Strictly greater: a converter that ignored -q would give equal values and fail at the
        // second quality.
        EXPECT_GT(closeness, previous) << "quality " << quality;
        previous = closeness;
    }
}

// The run without an option has the same floor as -q75, which is the default quality.
INSTANTIATE_TEST_SUITE_P(Qualities, Gif2JpgQuality,
                         testing::Values(QualityCase{"-q0", 18}, QualityCase{"-q75", 30},
                                         QualityCase{"-q100", 38}, QualityCase{"", 30}),
                         [](const auto& test) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so the dash is skipped: "-q75" becomes "q75".
                             return std::string(*test.param.option ? test.param.option + 1
                                                                   : "default");
                         });

// An orientation of 6 makes the test expect a turned picture; the other cases pass 0.
struct JpegCase {
    const char* name;
    JpegKind kind;
    int orientation;
    bool xmp_first = false;
};

class Jpg2GifKinds : public testing::TestWithParam<JpegCase> {};

TEST_P(Jpg2GifKinds, GivesAtMost256ColoursCloseToTheSource) {
    TemporaryFolder folder;
    const QImage source = smooth_picture(120, 80);
    write_jpeg(source, folder / "photo.jpg", GetParam().kind, GetParam().orientation,
               GetParam().xmp_first);
    const RunResult result = run(JPG2GIF, {"photo.jpg"}, folder.path());
    ASSERT_EQ(result.status, 0) << result.errors;
    const QImage gif = load(folder / "photo.gif");
    QImage expected = source;
    // A greyscale JPEG cannot give back the colours of the source, so the reference is reduced to
    // its grey levels first.
    if (GetParam().kind == JpegKind::greyscale) {
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const int grey = qGray(expected.pixel(x, y));
                expected.setPixel(x, y, qRgb(grey, grey, grey));
            }
        }
    }
    // Orientation 6 asks for a quarter turn clockwise on display: the 120 x 80 source must come
    // out as 80 x 120.
    if (GetParam().orientation == 6) {
        expected = expected.transformed(QTransform().rotate(90));
    }
    ASSERT_EQ(gif.size(), expected.size());
    EXPECT_LE(colour_count(gif), 256);
    EXPECT_GE(psnr(expected, gif), 28); // dithering costs a little closeness, never much
}

INSTANTIATE_TEST_SUITE_P(Kinds, Jpg2GifKinds,
                         testing::Values(JpegCase{"baseline", JpegKind::baseline, 0},
                                         JpegCase{"progressive", JpegKind::progressive, 0},
                                         JpegCase{"greyscale", JpegKind::greyscale, 0},
                                         JpegCase{"adobe_cmyk", JpegKind::adobe_cmyk, 0},
                                         JpegCase{"exif_turned", JpegKind::baseline, 6},
                                         JpegCase{"exif_after_xmp", JpegKind::baseline, 6, true}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Jpg2Gif, ManyColoursAreReducedTo256) {
    TemporaryFolder folder;
    QImage noisy(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Red and green alone tell the pixels apart, as x * 4 and y * 4 reach at most 252,
            // which makes 64 * 64 = 4096 different colours.
            noisy.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) % 256));
        }
    }
    ASSERT_GT(colour_count(noisy), 256);
    write_jpeg(noisy, folder / "many.jpg", JpegKind::baseline);
    ASSERT_EQ(run(JPG2GIF, {"many.jpg"}, folder.path()).status, 0);
    const QImage gif = load(folder / "many.gif");
    EXPECT_LE(colour_count(gif), 256);
    // Measured against the decoded JPEG, so that only the loss from the reduced palette counts.
    EXPECT_GE(psnr(load(folder / "many.jpg"), gif), 28);
}

// A picture of at most 256 colours keeps them exactly and undithered: the GIF shows the decoded
// JPEG pixel for pixel. JPEG moves the colours a little, so the decoded picture is the reference.
struct ExactCase {
    const char* name;
    JpegKind kind;
    QImage picture;
    int least_decoded_colours; // so that the case covers what it is meant to
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ExactCase. Failures then show the name of the case instead of a dump of bytes.
void PrintTo(const ExactCase& exact, std::ostream* stream) {
    *stream << exact.name;
}

// Three separate levels make a failed comparison readable, where a packed QRgb would print as one
// large number. Alpha is left out.
std::array<int, 3> channels(QRgb colour) {
    return {qRed(colour), qGreen(colour), qBlue(colour)};
}

QImage one_pixel(QRgb colour) {
    QImage picture(1, 1, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

QImage grey_ramp() {
    QImage ramp(256, 16, QImage::Format_RGB32);
    for (int y = 0; y < ramp.height(); ++y) {
        for (int x = 0; x < ramp.width(); ++x) {
            // The column is the level, so the 256 columns hold each grey from 0 to 255.
            ramp.setPixel(x, y, qRgb(x, x, x));
        }
    }
    return ramp;
}

// Flat blocks of 8 x 8 pixels in `count` colours (up to 512), 20 blocks a row, black after the
// last one: a JPEG without chroma subsampling (CMYK) gives each block back flat.
QImage flat_blocks(int count) {
    // The number of rows is rounded up: 257 blocks need (257 + 19) / 20 = 13 rows, which leaves 3
    // places black. Block 0 is black as well, so the filling adds no colour to the count.
    QImage blocks(20 * 8, (count + 19) / 20 * 8, QImage::Format_RGB32);
    blocks.fill(qRgb(0, 0, 0));
    for (int block = 0; block < count; ++block) {
        for (int y = block / 20 * 8; y < block / 20 * 8 + 8; ++y) {
            for (int x = block % 20 * 8; x < block % 20 * 8 + 8; ++x) {
                // Red repeats after 256 blocks, and blue then tells the two halves apart: block 0
                // is (0, 0, 0) and block 256 is (0, 0, 200). From block 512 on, blue would be 400
                // and no longer fit.
                blocks.setPixel(x, y, qRgb(block % 256, block * 7 % 256, block / 256 * 200));
            }
        }
    }
    return blocks;
}

class Jpg2GifExact : public testing::TestWithParam<ExactCase> {};

TEST_P(Jpg2GifExact, KeepsEveryColourOfTheDecodedJpeg) {
    TemporaryFolder folder;
    write_jpeg(GetParam().picture, folder / "few.jpg", GetParam().kind);
    const QImage decoded = load(folder / "few.jpg");
    // Both limits are preconditions on the input, not checks of the converter: above 256 colours
    // exactness is impossible, and with too few the case would prove little.
    ASSERT_LE(colour_count(decoded), 256);
    ASSERT_GE(colour_count(decoded), GetParam().least_decoded_colours);
    const RunResult result = run(JPG2GIF, {"few.jpg"}, folder.path());
    ASSERT_EQ(result.status, 0) << result.errors;
    const QImage gif = load(folder / "few.gif");
    ASSERT_EQ(gif.size(), decoded.size());
    for (int y = 0; y < gif.height(); ++y) {
        for (int x = 0; x < gif.width(); ++x) {
            ASSERT_EQ(channels(gif.pixel(x, y)), channels(decoded.pixel(x, y))) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, Jpg2GifExact,
    testing::Values(ExactCase{"one_pixel", JpegKind::baseline, one_pixel(qRgb(127, 127, 39)), 1},
                    ExactCase{"grey_ramp", JpegKind::greyscale, grey_ramp(), 256},
                    ExactCase{"flat_blocks", JpegKind::adobe_cmyk, flat_blocks(200), 200}),
    [](const auto& test) { return std::string(test.param.name); });

// One colour more than a palette holds: libimagequant's palette, dithered.
TEST(Jpg2Gif, OneColourTooManyIsReduced) {
    TemporaryFolder folder;
    write_jpeg(flat_blocks(257), folder / "blocks.jpg", JpegKind::adobe_cmyk);
    const QImage decoded = load(folder / "blocks.jpg");
    // The case rests on this exact count: with 256 colours the palette would hold them all and
    // nothing would be reduced.
    ASSERT_EQ(colour_count(decoded), 257);
    ASSERT_EQ(run(JPG2GIF, {"blocks.jpg"}, folder.path()).status, 0);
    const QImage gif = load(folder / "blocks.gif");
    EXPECT_LE(colour_count(gif), 256);
    EXPECT_GE(psnr(decoded, gif), 35);
}

// A tall picture is diffused in bands shared among the cores: the GIF must not depend on how
// many there are, and the bands must not cost closeness.
TEST(Jpg2Gif, ATallPictureIsTheSameOnOneCoreAsOnEvery) {
    if (access("/usr/bin/taskset", X_OK) != 0) {
        GTEST_SKIP() << "taskset is missing";
    }
    // Two folders let both runs write the same name, tall.gif; in a single folder the second GIF
    // would get another name.
    TemporaryFolder one_core;
    TemporaryFolder every_core;
    const QImage source = smooth_picture(120, 1100);
    for (const TemporaryFolder* folder : {&one_core, &every_core}) {
        write_jpeg(source, *folder / "tall.jpg", JpegKind::baseline);
    }
    // taskset -c 0 confines the converter and its threads to the first processor.
    ASSERT_EQ(run("taskset", {"-c", "0", JPG2GIF, "tall.jpg"}, one_core.path()).status, 0);
    ASSERT_EQ(run(JPG2GIF, {"tall.jpg"}, every_core.path()).status, 0);
    EXPECT_EQ(read_file(every_core / "tall.gif"), read_file(one_core / "tall.gif"));
    const QImage gif = load(every_core / "tall.gif");
    // With 256 colours or fewer the GIF would be exact and undithered, and the comparison of the
    // two runs would say nothing about the bands.
    ASSERT_GT(colour_count(load(every_core / "tall.jpg")), 256);
    // Diffused in one piece, this picture of every hue comes out at 25.6 dB.
    EXPECT_GE(psnr(load(every_core / "tall.jpg"), gif), 25);
}

// Dithering spreads the error of colours that the palette lacks; it must not sprinkle a flat area
// whose colour the palette holds.
TEST(Jpg2Gif, FlatAreasStayFlat) {
    TemporaryFolder folder;
    const std::array<QRgb, 4> colours{qRgb(200, 40, 40), qRgb(30, 160, 90), qRgb(240, 220, 60),
                                      qRgb(70, 70, 210)};
    QImage blocks(128, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            blocks.setPixel(x, y, colours[static_cast<std::size_t>(x / 32)]);
        }
    }
    write_jpeg(blocks, folder / "blocks.jpg", JpegKind::baseline);
    ASSERT_EQ(run(JPG2GIF, {"blocks.jpg"}, folder.path()).status, 0);
    const QImage gif = load(folder / "blocks.gif");
    ASSERT_EQ(gif.size(), blocks.size());
    // Inside each block, away from the edges where JPEG itself blurs the colours.
    for (int block = 0; block < 4; ++block) {
        // The reference is the GIF's own pixel, not the colour drawn, because JPEG may shift a
        // whole block slightly. The 8-pixel margin leaves columns 8 to 23 of each 32-pixel block.
        const QRgb first = gif.pixel(block * 32 + 8, 8);
        for (int y = 8; y < 56; ++y) {
            for (int x = block * 32 + 8; x < block * 32 + 24; ++x) {
                ASSERT_EQ(gif.pixel(x, y), first) << "block " << block << " at " << x << "," << y;
            }
        }
    }
}

// Like a photograph: a sky of smooth gradients over foliage of grainy blotches, and a flower.
QImage photo_like_picture() {
    constexpr int width = 240;
    constexpr int height = 180;
    QImage picture(width, height, QImage::Format_RGB32);
    std::mt19937 random(12);
    std::uniform_int_distribution<int> blotch(-40, 40);
    std::uniform_int_distribution<int> grain(-12, 12);
    std::vector<int> blotches((width / 6 + 1) * (height / 6 + 1));
    for (int& value : blotches) {
        value = blotch(random);
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double flower = std::hypot(x - 170, y - 125);
            if (flower < 28) {
                picture.setPixel(x, y, qRgb(235, 60 + static_cast<int>(flower * 5), 40));
            } else if (y < 80) {
                picture.setPixel(x, y, qRgb(70 + y, 120 + y * 4 / 5 + x / 20, 235 - y / 3));
            } else {
                const int shade =
                    blotches[static_cast<std::size_t>(y / 6 * (width / 6 + 1) + x / 6)] +
                    grain(random);
                picture.setPixel(x, y,
                                 qRgb(std::clamp(50 + shade / 2, 0, 255),
                                      std::clamp(120 + shade, 0, 255),
                                      std::clamp(40 + shade / 3, 0, 255)));
            }
        }
    }
    return picture;
}

// The palette is moved to the pixels that took it and the dithering keeps to where bands would
// show, so that a photograph comes out close: 44.4 dB here, where the same diffusion everywhere
// and libimagequant's palette as it came gave 43.4 dB.
TEST(Jpg2Gif, APhotographComesOutClose) {
    TemporaryFolder folder;
    write_jpeg(photo_like_picture(), folder / "photo.jpg", JpegKind::baseline);
    const QImage decoded = load(folder / "photo.jpg");
    ASSERT_GT(colour_count(decoded), 256);
    ASSERT_EQ(run(JPG2GIF, {"photo.jpg"}, folder.path()).status, 0);
    EXPECT_GE(psnr(decoded, load(folder / "photo.gif")), 44.0);
}

// Over a smooth gradient of far more colours than the palette holds, dithering mixes the nearest
// entries so that each small block keeps about its mean colour (1.5 levels off, as a root mean
// square); bands of the nearest entry miss it by up to half the step between entries (3.2).
TEST(Jpg2Gif, SmoothGradientsAreDitheredNotBanded) {
    constexpr int side = 512;
    constexpr int block = 8;
    QImage gradient(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            gradient.setPixel(x, y, qRgb(x / 2, y / 2, 100));
        }
    }
    TemporaryFolder folder;
    write_jpeg(gradient, folder / "gradient.jpg", JpegKind::baseline);
    const QImage decoded = load(folder / "gradient.jpg");
    ASSERT_GT(colour_count(decoded), 256);
    ASSERT_EQ(run(JPG2GIF, {"gradient.jpg"}, folder.path()).status, 0);
    const QImage gif = load(folder / "gradient.gif");
    ASSERT_EQ(gif.size(), decoded.size());
    double squares = 0;
    int count = 0;
    for (int top = 0; top < side; top += block) {
        for (int left = 0; left < side; left += block) {
            std::array<int, 3> difference{};
            for (int y = top; y < top + block; ++y) {
                for (int x = left; x < left + block; ++x) {
                    const std::array<int, 3> shown = channels(gif.pixel(x, y));
                    const std::array<int, 3> wanted = channels(decoded.pixel(x, y));
                    for (std::size_t channel = 0; channel < 3; ++channel) {
                        difference[channel] += shown[channel] - wanted[channel];
                    }
                }
            }
            for (const int sum : difference) {
                const double mean = static_cast<double>(sum) / (block * block);
                squares += mean * mean;
                ++count;
            }
        }
    }
    EXPECT_LE(std::sqrt(squares / count), 2.0);
}

} // namespace
} // namespace converters_test
