/*
 * Writes an indexed picture to an open stream as a GIF with one image, through giflib. The palette
 * becomes the global colour table, then the screen descriptor, an optional transparency extension,
 * the image descriptor and the rows follow in the order the format needs. Encoder owns the giflib
 * handle, and its check and close turn giflib's error codes into a thrown Failure. The caller
 * keeps ownership of the stream.
 */
#include "imagelib/gif_writer.h"

#include "imagelib/failure.h"
#include "oslib/error_texts.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <gif_lib.h>
#include <memory>
#include <string>
#include <vector>

namespace imagelib {

namespace {

// giflib compares the count returned with the size it asked for, so a short fwrite surfaces as a
// write error.
int write_to_file(GifFileType* gif, const GifByteType* data, int size) {
    auto* file = static_cast<std::FILE*>(gif->UserData);
    return static_cast<int>(std::fwrite(data, 1, static_cast<std::size_t>(size), file));
}

// A write failure takes its reason from errno, so nothing that may change errno should run between
// the failed write and this call.
[[noreturn]] void fail_with(int error) {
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
    ~Encoder() {
        if (gif_ != nullptr) {
            // A destructor must not throw, so a failure here is dropped; this path serves when an
            // exception leaves write_gif before close.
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
        // Cleared before closing, since giflib frees the handle: if fail_with throws, the
        // destructor then finds null and does not close it twice. The error code comes back
        // through a local for the same reason.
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
    // GIF colour tables hold a power of two of entries, at least 2, and GifMakeMapObject refuses
    // other sizes: 5 colours give 8, and 0 or 1 give 2. The entries past colour_count stay black.
    // The count must not exceed 256, the size of the array below.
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
    // The version goes out with the screen descriptor, so it is set first; the transparency
    // extension belongs to GIF89a.
    EGifSetGifVersion(encoder.get(), transparent);
    encoder.check(EGifPutScreenDesc(encoder.get(), picture.width, picture.height, 8,
                                    transparent ? picture.transparent_index : 0, colour_map.get()));
    // A graphic control extension applies to the image that follows it, so it must precede the
    // image descriptor.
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
    // giflib masks the pixels it is given in place, so each row goes through a copy.
    std::vector<GifPixelType> row(static_cast<std::size_t>(picture.width));
    for (int y = 0; y < picture.height; ++y) {
        // The cast makes the product a std::size_t, so that the offset of a row far down a large
        // picture does not overflow an int.
        const std::uint8_t* source =
            picture.pixels.data() + static_cast<std::size_t>(y) * picture.width;
        std::copy(source, source + picture.width, row.begin());
        encoder.check(EGifPutLine(encoder.get(), row.data(), picture.width));
    }
    // Closed explicitly so that an error while writing the last bytes is thrown, where the
    // destructor would ignore it.
    encoder.close();
}

} // namespace imagelib
