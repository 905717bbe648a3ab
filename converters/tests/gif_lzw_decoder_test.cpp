// Our GIF frame decoder against giflib's: on GIFs written by giflib's encoder and by ours, on code
// streams made by hand for the decoder's corners, on cut files and on the fuzzers' corpus, both
// give the same pixels or both refuse (lzw_difference says where our refusals are by design).
#include "fixtures.h"
#include "imagelib/gif/gif_reader.h"
#include "imagelib/gif/lzw_comparison.h"
#include "imagelib/gif/lzw_decoder.h"
#include "imagelib/gif/lzw_encoder.h"
#include "imagelib/input_file.h"
#include "tool_run.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <random>

namespace converters_test {
namespace {

// Codes written with the widths the decoder reads them at: one bit more than the minimum code
// size after a clear code, one more each time the table's next entry needs it, 12 at most.
class CodeStream {
public:
    explicit CodeStream(int code_size) : code_size_(code_size) { reset(); }

    int clear_code() const { return 1 << code_size_; }
    void put(int code) {
        writer_.put(code, bits_);
        if (running_ < 4097 && ++running_ > limit_ && bits_ < 12) {
            limit_ <<= 1;
            ++bits_;
        }
        if (code == clear_code()) {
            reset();
        }
    }
    std::string bytes() const { return writer_.bytes(); }

private:
    void reset() {
        running_ = clear_code() + 2;
        bits_ = code_size_ + 1;
        limit_ = 1 << bits_;
    }

    int code_size_;
    int running_ = 0;
    int bits_ = 0;
    int limit_ = 0;
    CodeWriter writer_;
};

std::vector<std::uint8_t> noise(std::size_t count, int colours, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> pixels(count);
    for (std::uint8_t& pixel : pixels) {
        pixel = static_cast<std::uint8_t>(random() % static_cast<unsigned>(colours));
    }
    return pixels;
}

// The pixels compressed by our own encoder, as one frame over the whole screen.
std::string encoded_by_us(int width, int height, int code_size,
                          const std::vector<std::uint8_t>& pixels) {
    std::string data;
    imagelib::compress_lzw(pixels, code_size, [&data](std::span<const std::uint8_t> piece) {
        data.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    });
    return gif_with_lzw_data(width, height, code_size, data);
}

// The pixels written by giflib's encoder, with a palette of `colours` entries.
std::string encoded_by_giflib(const TemporaryFolder& folder, GifFrame frame, int colours) {
    const std::filesystem::path path = folder / "giflib.gif";
    write_gif({frame.width, frame.height, spread_palette(colours), {std::move(frame)}}, path);
    return read_file(path);
}

GifFrame frame_of(int width, int height, std::vector<std::uint8_t> pixels, bool interlaced) {
    return {0, 0, width, height, interlaced, {}, -1, std::move(pixels)};
}

// Every code a literal, each one followed by `clears_after` clear codes, and the end code.
std::string literals(int code_size, const std::vector<std::uint8_t>& pixels, int clears_after,
                     bool clear_first = true) {
    CodeStream codes(code_size);
    if (clear_first) {
        codes.put(codes.clear_code());
    }
    for (const std::uint8_t pixel : pixels) {
        codes.put(pixel);
        for (int clear = 0; clear < clears_after; ++clear) {
            codes.put(codes.clear_code());
        }
    }
    codes.put(codes.clear_code() + 1);
    return codes.bytes();
}

struct Case {
    const char* name;
    std::string gif;
};

std::vector<Case> valid_cases(const TemporaryFolder& folder) {
    std::vector<Case> cases;
    for (const int colours : {2, 4, 16, 256}) {
        cases.push_back(
            {"giflib, patterned",
             encoded_by_giflib(folder, patterned_frame(0, 0, 301, 199, colours), colours)});
        cases.push_back(
            {"giflib, noise, interlaced",
             encoded_by_giflib(folder, frame_of(640, 479, noise(640 * 479, colours, 7), true),
                               colours)});
    }
    cases.push_back(
        {"giflib, 1 x 1", encoded_by_giflib(folder, patterned_frame(0, 0, 1, 1, 2), 2)});
    cases.push_back(
        {"giflib, flat",
         encoded_by_giflib(
             folder, frame_of(1500, 1000, std::vector<std::uint8_t>(1500 * 1000, 3), false), 4)});
    for (const int code_size : {2, 5, 8}) {
        cases.push_back({"ours, noise",
                         encoded_by_us(700, 500, code_size, noise(700 * 500, 1 << code_size, 11))});
    }
    cases.push_back(
        {"ours, flat", encoded_by_us(4000, 3000, 8, std::vector<std::uint8_t>(4000 * 3000, 200))});
    // Two clear codes before every pixel: a run of clear codes ends with each pixel.
    cases.push_back({"two clear codes a pixel",
                     gif_with_lzw_data(256, 256, 8, literals(8, noise(65536, 256, 3), 2))});
    // Minimum code sizes of 0 and 1, which encoders do not write and readers take.
    cases.push_back(
        {"code size 1", gif_with_lzw_data(90, 70, 1, literals(1, noise(6300, 2, 5), 0))});
    cases.push_back(
        {"code size 0",
         gif_with_lzw_data(90, 70, 0, literals(0, std::vector<std::uint8_t>(6300, 0), 0))});
    // Literals only and no clear code when the table is full: the codes stay at 12 bits.
    cases.push_back({"table full without a clear code",
                     gif_with_lzw_data(200, 100, 2, literals(2, noise(20000, 4, 9), 0, false))});
    return cases;
}

TEST(LzwDecoder, GivesGiflibsPixelsOnValidFrames) {
    TemporaryFolder folder;
    for (const Case& valid : valid_cases(folder)) {
        write_file(folder / "frame.gif", valid.gif);
        EXPECT_EQ(imagelib::lzw_difference(folder / "frame.gif"), std::nullopt) << valid.name;
        // Accepted, so not refused on both sides.
        EXPECT_NO_THROW(imagelib::read_gif_first_frame(folder / "frame.gif")) << valid.name;
    }
}

// Where the data is cut, or ends with an end code or an empty block too soon, giflib and our
// decoder both refuse the frame.
TEST(LzwDecoder, RefusesCutFramesAsGiflibDoes) {
    TemporaryFolder folder;
    const std::string whole = encoded_by_us(300, 200, 8, noise(300 * 200, 256, 13));
    const std::size_t data_start = 13 + 768 + 10 + 1;
    for (std::size_t length = data_start; length < whole.size(); length += 97) {
        write_file(folder / "cut.gif", whole.substr(0, length));
        EXPECT_EQ(imagelib::lzw_difference(folder / "cut.gif"), std::nullopt) << length;
    }
    std::vector<std::uint8_t> pixels = noise(1000, 256, 17);
    write_file(folder / "early_end.gif", gif_with_lzw_data(100, 20, 8, literals(8, pixels, 0)));
    write_file(folder / "empty_block.gif",
               gif_with_lzw_data(100, 20, 8, literals(8, pixels, 0).substr(0, 600)));
    for (const char* name : {"early_end.gif", "empty_block.gif"}) {
        EXPECT_EQ(imagelib::lzw_difference(folder / name), std::nullopt) << name;
    }
}

// A code beyond the table, for which giflib makes up pixels, is refused; the pixels before it are
// giflib's.
TEST(LzwDecoder, RefusesACodeBeyondTheTable) {
    TemporaryFolder folder;
    CodeStream codes(8);
    codes.put(256);
    codes.put(10);
    codes.put(11);
    codes.put(300); // the table holds 258 only
    codes.put(257);
    write_file(folder / "beyond.gif", gif_with_lzw_data(4, 1, 8, codes.bytes()));
    EXPECT_EQ(imagelib::lzw_difference(folder / "beyond.gif"), std::nullopt);
    const imagelib::FileHandle file = imagelib::open_input(folder / "beyond.gif");
    std::fseek(file.get(), 13 + 768 + 10 + 1, SEEK_SET);
    std::vector<std::uint8_t> pixels(4);
    const imagelib::LzwResult result =
        imagelib::decode_lzw(file.get(), 8, pixels.data(), pixels.size(), 1 << 20);
    EXPECT_EQ(result.stop, imagelib::LzwStop::invalid_code);
    EXPECT_EQ(result.decoded, 2u);
}

TEST(LzwDecoder, AgreesWithGiflibOnTheFuzzCorpus) {
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(FUZZ_GIF_CORPUS)) {
        EXPECT_EQ(imagelib::lzw_difference(entry.path()), std::nullopt) << entry.path();
        ++files;
    }
    EXPECT_GT(files, 10u);
}

} // namespace
} // namespace converters_test
