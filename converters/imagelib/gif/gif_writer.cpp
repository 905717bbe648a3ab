/*
 * Turns an indexed picture into a one-frame GIF on a file that the caller has opened. giflib
 * writes the header, colour table, descriptors and sub-block framing, while compress_lzw makes the
 * codes of the pixels. The calls follow the order of the format, since each giflib call writes its
 * part at once. A giflib error goes through fail_with and leaves as a Failure.
 */
#include "imagelib/gif/gif_writer.h"

#include "imagelib/failure.h"
#include "imagelib/gif/lzw_encoder.h"
#include "oslib/error_texts.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <gif_lib.h>
#include <memory>
#include <string>

namespace imagelib {

namespace {

// giflib takes a count short of `size` as a failed write, which is how a full disk reaches
// fail_with.
int write_to_file(GifFileType* gif, const GifByteType* data, int size) {
    auto* file = static_cast<std::FILE*>(gif->UserData);
    return static_cast<int>(std::fwrite(data, 1, static_cast<std::size_t>(size), file));
}

[[noreturn]] void fail_with(int error) {
    // errno still holds the reason of the failed fwrite here, so it is read before other calls can
    // replace it.
    if (error == E_GIF_ERR_WRITE_FAILED) {
        throw Failure("écriture impossible : " + oslib::describe_error(errno));
    }
    throw Failure("écriture du GIF impossible (code " + std::to_string(error) + ")");
}

// Closes the encoder, and with it the output's last bytes; the file itself stays open.
class Encoder {
public:
    explicit Encoder(std::FILE* output) {
        int error = 0;
        gif_ = EGifOpen(output, write_to_file, &error);
        if (gif_ == nullptr) {
            fail_with(error);
        }
    }
    // Closes only when an exception left before close(); the error is dropped, as a destructor
    // must not throw.
    ~Encoder() {
        if (gif_ != nullptr) {
            int error = 0;
            EGifCloseFile(gif_, &error);
        }
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    GifFileType* get() { return gif_; }
    void check(int result) {
        if (result == GIF_ERROR) {
            fail_with(gif_->Error);
        }
    }
    void close() {
        int error = 0;
        GifFileType* gif = gif_;
        // Given up before the call: giflib frees the object even as it closes, and the destructor
        // must not close it again if fail_with throws.
        gif_ = nullptr;
        if (EGifCloseFile(gif, &error) == GIF_ERROR) {
            fail_with(error);
        }
    }

private:
    GifFileType* gif_ = nullptr;
};

struct ColourMapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

std::unique_ptr<ColorMapObject, ColourMapDeleter> make_colour_map(const IndexedPicture& picture) {
    // giflib accepts only powers of two as map sizes: 5 colours give 8 entries, the last three
    // black. colour_count must not exceed 256.
    int size = 2;
    while (size < picture.colour_count) {
        size *= 2;
    }
    std::array<GifColorType, 256> colours{};
    for (int index = 0; index < picture.colour_count; ++index) {
        const Rgb& colour = picture.palette[static_cast<std::size_t>(index)];
        colours[static_cast<std::size_t>(index)] = {colour.red, colour.green, colour.blue};
    }
    std::unique_ptr<ColorMapObject, ColourMapDeleter> map(GifMakeMapObject(size, colours.data()));
    if (!map) {
        throw Failure("mémoire insuffisante");
    }
    return map;
}

} // namespace

void write_gif(const IndexedPicture& picture, std::FILE* output) {
    const auto colour_map = make_colour_map(picture);
    Encoder encoder(output);
    const bool transparent = picture.transparent_index >= 0;
    // Must come before the screen descriptor, which writes the version stamp.
    EGifSetGifVersion(encoder.get(), transparent);
    encoder.check(EGifPutScreenDesc(encoder.get(), picture.width, picture.height, 8,
                                    transparent ? picture.transparent_index : 0, colour_map.get()));
    // The extension applies to the image that follows it, so it precedes the image descriptor.
    if (transparent) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.TransparentColor = picture.transparent_index;
        std::array<GifByteType, 4> extension{};
        EGifGCBToExtension(&control, extension.data());
        encoder.check(EGifPutExtension(encoder.get(), GRAPHICS_EXT_FUNC_CODE,
                                       static_cast<int>(extension.size()), extension.data()));
    }
    encoder.check(
        EGifPutImageDesc(encoder.get(), 0, 0, picture.width, picture.height, false, nullptr));
    // giflib writes the minimum code size, from the colour map; the codes are made here, on
    // every core, and handed to giflib in sub-blocks of at most 255 bytes, each after its length.
    std::array<GifByteType, 256> block{};
    std::size_t filled = 0;
    const auto write_block = [&] {
        block[0] = static_cast<GifByteType>(filled);
        encoder.check(EGifPutCodeNext(encoder.get(), block.data()));
        filled = 0;
    };
    // GIF allows no minimum code size below 2, so a two-colour map, with 1 bit per pixel, still
    // uses 2, as giflib writes it.
    compress_lzw(picture.pixels, std::max(colour_map->BitsPerPixel, 2),
                 [&](std::span<const std::uint8_t> codes) {
                     // Pieces and sub-blocks do not line up: 600 bytes arriving at an empty block
                     // write two of 255 and leave 90 for the next piece.
                     while (!codes.empty()) {
                         const std::size_t taken =
                             std::min(codes.size(), block.size() - 1 - filled);
                         std::copy_n(codes.begin(), taken, block.begin() + 1 + filled);
                         filled += taken;
                         codes = codes.subspan(taken);
                         if (filled == block.size() - 1) {
                             write_block();
                         }
                     }
                 });
    if (filled > 0) {
        write_block();
    }
    // A null block writes the zero-length sub-block that ends the image data.
    encoder.check(EGifPutCodeNext(encoder.get(), nullptr));
    encoder.close();
}

} // namespace imagelib
