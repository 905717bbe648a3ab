/*
 * Builds small GIFs, runs the GIF2WPG converter on them in a temporary folder and has ImageMagick
 * turn the WPG back into grey levels that the tests can check. Because the reader is a separate
 * program, an error in the WPG layout cannot be hidden by a matching error in the test. Both tests
 * stop at once when that program is not found, and both require that each pixel come back as pure
 * black or pure white.
 */
#include "fixtures.h"
#include "tool_run.h"

#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace converters_test {
namespace {

// ImageMagick, an independent WPG reader (installed by scripts/install-deps); empty when missing.
std::string image_magick() {
    // The first folder holding an executable convert wins, so /usr/bin goes before the others.
    for (const char* folder : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const std::string path = std::string(folder) + "/convert";
        if (access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return {};
}

// Levels are stored row by row from the top, and at() checks no bounds, so the size must be
// verified before it is called.
struct GreyPicture {
    int width = 0;
    int height = 0;
    std::vector<int> levels;
    int at(int x, int y) const { return levels[static_cast<std::size_t>(y * width + x)]; }
};

GreyPicture read_back(const std::string& convert, const TemporaryFolder& folder,
                      const std::string& wpg) {
    const RunResult result = run(convert, {wpg, "-depth", "8", "pgm:read_back.pgm"}, folder.path());
    EXPECT_EQ(result.status, 0) << result.errors;
    std::istringstream pgm(read_file(folder / "read_back.pgm"));
    std::string magic;
    GreyPicture picture;
    int maximum = 0;
    pgm >> magic >> picture.width >> picture.height >> maximum;
    // Exactly one whitespace byte separates the PGM header from the pixels. Skipping more would
    // lose pixels whose values happen to be whitespace codes, such as 10 or 32.
    pgm.get();
    EXPECT_EQ(magic, "P5");
    for (char byte = 0; pgm.get(byte);) {
        // Without the cast, white (255) would become -1 where char is signed.
        picture.levels.push_back(static_cast<unsigned char>(byte));
    }
    EXPECT_EQ(picture.levels.size(), static_cast<std::size_t>(picture.width * picture.height));
    return picture;
}

// Columns 0-7 black, 8-15 white, 16-23 mid-grey; the screen's last 8 columns lie outside the
// frame and show white.
GifFixture bands() {
    GifFixture gif{32, 16, {{0, 0, 0}, {255, 255, 255}, {128, 128, 128}, {9, 9, 9}}, {}};
    GifFrame frame{0, 0, 24, 16, false, {}, -1, {}};
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24; ++x) {
            // Column 7 gives index 0, column 8 gives 1 and column 23 gives 2; index 3 is never
            // drawn.
            frame.pixels.push_back(static_cast<std::uint8_t>(x / 8));
        }
    }
    gif.frames.push_back(frame);
    return gif;
}

TEST(Gif2wpg, BlackStaysBlackWhiteStaysWhiteAndGreyIsDithered) {
    const std::string convert = image_magick();
    ASSERT_FALSE(convert.empty()) << "ImageMagick's convert is missing (scripts/install-deps "
                                     "installs the package imagemagick)";
    TemporaryFolder folder;
    write_gif(bands(), folder / "bands.gif");
    const RunResult result = run(GIF2WPG, {"bands.gif"}, folder.path());
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(read_file(folder / "bands.wpg").substr(0, 4), "\xFFWPC");
    const GreyPicture picture = read_back(convert, folder, "bands.wpg");
    ASSERT_EQ(picture.width, 32);
    ASSERT_EQ(picture.height, 16);
    int grey_whites = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int level = picture.at(x, y);
            ASSERT_TRUE(level == 0 || level == 255) << level << " at " << x << "," << y;
            if (x < 8) {
                EXPECT_EQ(level, 0) << "at " << x << "," << y;
            } else if (x < 16 || x >= 24) {
                EXPECT_EQ(level, 255) << "at " << x << "," << y;
            } else {
                grey_whites += level == 255;
            }
        }
    }
    // The grey band has 8 x 16 = 128 pixels; integer division gives limits of 44 and 83, so 45 to
    // 82 white pixels pass.
    EXPECT_GT(grey_whites, 128 * 35 / 100);
    EXPECT_LT(grey_whites, 128 * 65 / 100);
}

TEST(Gif2wpg, ALargeNoisyPictureNeedsTheLongRecordLength) {
    const std::string convert = image_magick();
    ASSERT_FALSE(convert.empty()) << "ImageMagick's convert is missing (scripts/install-deps "
                                     "installs the package imagemagick)";
    TemporaryFolder folder;
    // At one bit a pixel, 601 columns take 76 bytes a row, or 38000 bytes for 500 rows, and the
    // last byte of a row holds a single pixel.
    GifFixture gif{601, 500, spread_palette(256), {patterned_frame(0, 0, 601, 500, 256)}};
    write_gif(gif, folder / "noisy.gif");
    ASSERT_EQ(run(GIF2WPG, {"noisy.gif"}, folder.path()).status, 0);
    ASSERT_GT(std::filesystem::file_size(folder / "noisy.wpg"), 0x8000u);
    const GreyPicture picture = read_back(convert, folder, "noisy.wpg");
    EXPECT_EQ(picture.width, 601);
    EXPECT_EQ(picture.height, 500);
    for (const int level : picture.levels) {
        ASSERT_TRUE(level == 0 || level == 255) << level;
    }
}

} // namespace
} // namespace converters_test
