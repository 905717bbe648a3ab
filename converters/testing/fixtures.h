#pragma once

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace converters_test {

struct Colour {
    std::uint8_t red, green, blue;
};

// One frame of a GIF fixture; its pixels are indices into its colour table.
struct GifFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    std::vector<Colour> local_colours; // empty: the global table
    int transparent = -1;
    std::vector<std::uint8_t> pixels;
};

struct GifFixture {
    int width = 0;
    int height = 0;
    std::vector<Colour> global_colours;
    std::vector<GifFrame> frames;
};

// A palette of `count` (a power of two) distinct colours.
std::vector<Colour> spread_palette(int count);
// A frame whose pixels run through `colours` indices in a diagonal pattern.
GifFrame patterned_frame(int left, int top, int width, int height, int colours);

// Writes the fixture with giflib, as an encoder in the wild would.
void write_gif(const GifFixture& gif, const std::filesystem::path& path);
// The first frame as it shows on the logical screen: transparent where it shows nothing.
QImage expected_first_frame(const GifFixture& gif);
// The picture on a white ground, as a target without transparency shows it.
QImage on_white(const QImage& picture);

// A GIF of one frame over the whole screen, 256 greys, with the given LZW minimum code size and
// data (the bytes of the code stream, cut into sub-blocks here).
std::string gif_with_lzw_data(int width, int height, int code_size, const std::string& data);

// LZW codes packed least significant bit first, each of the given width.
class CodeWriter {
public:
    void put(int code, int bits);
    std::string bytes() const;

private:
    std::string bytes_;
    std::uint32_t buffer_ = 0;
    int count_ = 0;
};

// Writes a true-colour picture as JPEG with libjpeg.
enum class JpegKind { baseline, progressive, greyscale, adobe_cmyk };
// With `xmp_first`, an XMP segment (another APP1) comes before the EXIF one.
void write_jpeg(const QImage& picture, const std::filesystem::path& path, JpegKind kind,
                int exif_orientation = 0, bool xmp_first = false);
// A smooth true-colour test picture.
QImage smooth_picture(int width, int height);

// Peak signal-to-noise ratio of two pictures of one size, over their red, green and blue.
double psnr(const QImage& first, const QImage& second);
// The number of distinct colours in a picture.
int colour_count(const QImage& picture);

} // namespace converters_test
