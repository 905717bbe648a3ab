/*
 * Decodes a GIF's first frame twice from one open file and reports the first disagreement. giflib
 * parses up to the image descriptor, decode_lzw reads the data, then the file is moved back and
 * giflib decodes the same bytes row by row. This works because giflib reads through read_from_file
 * and so follows the shared file position.
 */
#include "imagelib/gif/lzw_comparison.h"

#include "imagelib/failure.h"
#include "imagelib/gif/lzw_decoder.h"
#include "imagelib/input_file.h"
#include "imagelib/picture.h"

#include <cstdio>
#include <cstring>
#include <gif_lib.h>
#include <memory>
#include <vector>

namespace imagelib {

namespace {

// Frees giflib's state but leaves the file open, as giflib was given a read function and not a
// file of its own.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

int read_from_file(GifFileType* gif, GifByteType* buffer, int size) {
    return static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(size),
                                       static_cast<std::FILE*>(gif->UserData)));
}

// Lets giflib read up to the first image descriptor; false when it cannot.
bool reach_first_frame(GifFileType* gif) {
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
            return false;
        }
        if (record == IMAGE_DESC_RECORD_TYPE) {
            // This call also reads the minimum code size, which leaves the file at the first
            // sub-block's length byte.
            return DGifGetImageDesc(gif) != GIF_ERROR;
        }
        if (record != EXTENSION_RECORD_TYPE) {
            return false;
        }
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
            return false;
        }
        // An extension's sub-blocks must be read up to the null one, or the next record type would
        // be taken from the middle of its data.
        while (block != nullptr) {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                return false;
            }
        }
    }
}

// The other refusals, such as file_ends, are reported as differences when giflib accepts the
// frame.
bool refused_by_design(LzwStop stop) {
    return stop == LzwStop::invalid_code || stop == LzwStop::bad_code_size ||
           stop == LzwStop::clear_code_flood || stop == LzwStop::over_allowance;
}

} // namespace

std::optional<std::string> lzw_difference(const std::filesystem::path& path) {
    // Declared before `gif`, so that it outlives the giflib object that reads from it.
    FileHandle file;
    try {
        file = open_input(path);
    } catch (const Failure&) {
        return std::nullopt; // refused before giflib reads it
    }
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(file.get(), read_from_file, &error));
    if (!gif || !reach_first_frame(gif.get())) {
        return std::nullopt;
    }
    const int width = gif->Image.Width;
    const int height = gif->Image.Height;
    try {
        check_picture_size(width, height);
    } catch (const Failure&) {
        return std::nullopt; // refused before its data is read
    }
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const long position = std::ftell(file.get());
    // giflib has already consumed the code size, one byte before `position`; decode_lzw needs it
    // as an argument. The test also catches ftell's -1.
    if (position < 1 || std::fseek(file.get(), position - 1, SEEK_SET) != 0) {
        return "cannot go back to the minimum code size";
    }
    const int code_size = std::getc(file.get());
    std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> ours(count);
    const LzwResult result = decode_lzw(file.get(), code_size, ours.data(), count,
                                        lzw_data_allowance(static_cast<long long>(count)));

    // Back to the first sub-block, where giflib's decoder, set up with the descriptor, expects to
    // start.
    std::fseek(file.get(), position, SEEK_SET);
    std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> theirs(count);
    int rows = 0;
    // Rows come in the order of the data, interlaced or not, as decode_lzw's pixels do, so the two
    // buffers compare directly.
    while (rows < height && DGifGetLine(gif.get(),
                                        theirs.data() + static_cast<std::size_t>(rows) *
                                                            static_cast<std::size_t>(width),
                                        width) != GIF_ERROR) {
        ++rows;
    }
    const bool ours_accepts = result.stop == LzwStop::complete;
    const bool theirs_accepts = rows == height;
    if (!ours_accepts && !theirs_accepts) {
        return std::nullopt;
    }
    if (!theirs_accepts) {
        return "giflib refuses the frame after " + std::to_string(rows) +
               " rows, decode_lzw accepts it";
    }
    if (!ours_accepts && !refused_by_design(result.stop)) {
        return "decode_lzw refuses the frame (stop " +
               std::to_string(static_cast<int>(result.stop)) + ") after " +
               std::to_string(result.decoded) + " pixels, giflib accepts it";
    }
    // Past result.decoded, `ours` is uninitialised, so a refused frame is compared only that far;
    // a bad code size gives 0 pixels and thus no difference.
    const std::size_t compared = ours_accepts ? count : result.decoded;
    if (std::memcmp(ours.data(), theirs.data(), compared) != 0) {
        std::size_t first = 0;
        // Needs no bound, as memcmp has just found a difference within `compared`.
        while (ours[first] == theirs[first]) {
            ++first;
        }
        return "pixel " + std::to_string(first) + " of " + std::to_string(count) +
               " differs: " + std::to_string(ours[first]) + " against giflib's " +
               std::to_string(theirs[first]);
    }
    return std::nullopt;
}

} // namespace imagelib
