/*
 * Turns an indexed picture into a JPEG by expanding its rows to RGB a batch at a time and passing
 * them to libjpeg. The buffer and colour table are prepared first, outside the setjmp region. A
 * libjpeg error jumps back into `encode`, which returns false, and `write_jpeg` turns that into an
 * exception.
 */
#include "imagelib/jpeg/jpeg_writer.h"

#include "imagelib/failure.h"
#include "imagelib/jpeg/jpeg_errors.h"
#include "oslib/error_texts.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

namespace imagelib {

namespace {

constexpr int rows_per_batch = 16;

struct Encoder {
    JpegErrors errors;
    jpeg_compress_struct info{};
    bool created = false;
    std::vector<std::uint8_t> rows; // rows_per_batch rows of RGB
    ColourTable colours{};

    // Runs on success and on failure alike, so the compressor is released even after a jump out of
    // libjpeg.
    ~Encoder() {
        if (created) {
            jpeg_destroy_compress(&info);
        }
    }
};

// Every libjpeg call happens here, under setjmp; the function holds no object with a destructor.
bool encode(Encoder& encoder, const IndexedPicture& picture, int quality, std::FILE* output) {
    if (setjmp(encoder.errors.jump) != 0) {
        return false;
    }
    jpeg_create_compress(&encoder.info);
    encoder.created = true;
    jpeg_stdio_dest(&encoder.info, output);
    encoder.info.image_width = static_cast<JDIMENSION>(picture.width);
    encoder.info.image_height = static_cast<JDIMENSION>(picture.height);
    encoder.info.input_components = 3;
    encoder.info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&encoder.info);
    jpeg_set_quality(&encoder.info, quality, TRUE);
    // libjpeg's defaults sample luma 2x2 against 1x1 for chroma; making luma 1x1 too leaves chroma
    // unreduced. This must come after jpeg_set_defaults, which sets the factors itself.
    if (quality >= 90) {
        encoder.info.comp_info[0].h_samp_factor = 1;
        encoder.info.comp_info[0].v_samp_factor = 1;
    }
    jpeg_start_compress(&encoder.info, TRUE);
    const std::size_t stride = static_cast<std::size_t>(picture.width) * 3;
    std::array<JSAMPROW, rows_per_batch> rows{};
    // These pointers hold for every batch, since `encoder.rows` is not resized during encoding.
    for (int row = 0; row < rows_per_batch; ++row) {
        rows[static_cast<std::size_t>(row)] = encoder.rows.data() + row * stride;
    }
    while (encoder.info.next_scanline < encoder.info.image_height) {
        const int first = static_cast<int>(encoder.info.next_scanline);
        // The last batch may be short: with 20 rows, the batches are 16 and then 4.
        const int count = std::min(rows_per_batch, picture.height - first);
        expand_rows(picture, first, count, encoder.colours, encoder.rows.data());
        jpeg_write_scanlines(&encoder.info, rows.data(), static_cast<JDIMENSION>(count));
    }
    jpeg_finish_compress(&encoder.info);
    return true;
}

} // namespace

void write_jpeg(const IndexedPicture& picture, int quality, std::FILE* output) {
    Encoder encoder;
    // The error manager must be in place before jpeg_create_compress, which can already report
    // errors through it.
    encoder.errors.install(*reinterpret_cast<jpeg_common_struct*>(&encoder.info));
    encoder.rows.resize(static_cast<std::size_t>(picture.width) * 3 * rows_per_batch);
    encoder.colours = colour_table(picture, ChannelOrder::red_green_blue);
    if (!encode(encoder, picture, std::clamp(quality, 0, 100), output)) {
        throw Failure("écriture du JPEG impossible : " + oslib::describe_error(errno));
    }
}

} // namespace imagelib
