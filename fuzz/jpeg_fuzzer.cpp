// Feeds each input to the JPEG reader, as Jpg2Gif.exe reads its source, then quantises the
// picture it accepted and writes it as GIF, as Jpg2Gif.exe does, and as JPEG.
#include "harness.h"
#include "imagelib/colour/quantiser.h"
#include "imagelib/gif/gif_writer.h"
#include "imagelib/jpeg/jpeg_errors.h"
#include "imagelib/jpeg/jpeg_reader.h"
#include "imagelib/jpeg/jpeg_writer.h"

#include <csetjmp>
#include <cstdio>

namespace {

// The size that the file's header announces, read by libjpeg as the reader reads it; 0 when the
// header does not get that far.
long long announced_pixels(const std::uint8_t* data, std::size_t size) {
    imagelib::JpegErrors errors;
    jpeg_decompress_struct info{};
    errors.install(*reinterpret_cast<jpeg_common_struct*>(&info));
    volatile long long pixels = 0;
    volatile bool created = false;
    if (setjmp(errors.jump) == 0) {
        jpeg_create_decompress(&info);
        created = true;
        jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
            pixels = static_cast<long long>(info.image_width) * info.image_height;
        }
    }
    if (created) {
        jpeg_destroy_decompress(&info);
    }
    return pixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (fuzz::skipped_for_size([=] { return announced_pixels(data, size); })) {
        return 0;
    }
    // Up to 64 Kpx: the colour reduction and the writers have no branch that a larger picture
    // reaches and a smaller one does not, and on larger ones they would take most of the run.
    auto picture = fuzz::read_accepted(
        data, size, 1LL << 16, [](const std::string& path) { return imagelib::read_jpeg(path); });
    if (!picture) {
        return 0;
    }
    const imagelib::IndexedPicture indexed = imagelib::quantise(std::move(*picture));
    imagelib::write_gif(indexed, fuzz::null_output());
    imagelib::write_jpeg(indexed, size > 0 ? data[size - 1] % 101 : 75, fuzz::null_output());
    return 0;
}
