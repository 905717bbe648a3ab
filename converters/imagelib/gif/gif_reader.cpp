#include "imagelib/gif/gif_reader.h"

#include "imagelib/failure.h"
#include "imagelib/gif/lzw_decoder.h"
#include "imagelib/input_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <gif_lib.h>
#include <memory>
#include <optional>
#include <string>

namespace imagelib {

namespace {

int read_from_file(GifFileType* gif, GifByteType* buffer, int size) {
    return static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(size),
                                       static_cast<std::FILE*>(gif->UserData)));
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// What a giflib error code means for the user, in French.
[[noreturn]] void fail_with(int error) {
    switch (error) {
    case D_GIF_ERR_NOT_GIF_FILE:
        throw Failure("ce n'est pas une image GIF");
    case D_GIF_ERR_NO_SCRN_DSCR:
        throw Failure("fichier GIF tronqué dans l'en-tête ou la table de couleurs");
    case D_GIF_ERR_READ_FAILED:
    case D_GIF_ERR_EOF_TOO_SOON:
        throw Failure("fichier GIF tronqué");
    case D_GIF_ERR_NOT_ENOUGH_MEM:
        throw Failure("mémoire insuffisante");
    case D_GIF_ERR_OPEN_FAILED:
    case D_GIF_ERR_NOT_READABLE:
        throw Failure("lecture impossible");
    case D_GIF_ERR_IMAGE_DEFECT:
    case D_GIF_ERR_DATA_TOO_BIG:
        throw Failure("fichier GIF endommagé : données LZW de l'image invalides");
    case D_GIF_ERR_NO_COLOR_MAP:
        throw Failure("le fichier GIF n'a aucune table de couleurs");
    default:
        throw Failure("fichier GIF endommagé : bloc inattendu ou invalide");
    }
}

void check(GifFileType* gif, int result) {
    if (result != GIF_ERROR) {
        return;
    }
    // giflib leaves the code at 0 when the file ends before the frame's LZW code size.
    fail_with(gif->Error == 0 ? D_GIF_ERR_READ_FAILED : gif->Error);
}

// Reads the extensions that stand before the first image; returns the transparent index that
// the last graphic control extension gives, or -1.
int read_until_first_image(GifFileType* gif) {
    int transparent = -1;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        check(gif, DGifGetRecordType(gif, &record));
        if (record == IMAGE_DESC_RECORD_TYPE) {
            check(gif, DGifGetImageDesc(gif));
            return transparent;
        }
        if (record == TERMINATE_RECORD_TYPE) {
            throw Failure("le fichier GIF ne contient aucune image");
        }
        if (record != EXTENSION_RECORD_TYPE) {
            throw Failure("fichier GIF endommagé");
        }
        int code = 0;
        GifByteType* block = nullptr;
        check(gif, DGifGetExtension(gif, &code, &block));
        GraphicsControlBlock control{};
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr &&
            DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
            transparent = control.TransparentColor;
        }
        while (block != nullptr) {
            check(gif, DGifGetExtensionNext(gif, &block));
        }
    }
}

// Row order of an interlaced frame: four passes over the rows.
int interlaced_row(int sequence, int height) {
    constexpr std::array<int, 4> start{0, 4, 2, 1};
    constexpr std::array<int, 4> step{8, 8, 4, 2};
    for (std::size_t pass = 0; pass < 4; ++pass) {
        const int rows_in_pass = (height - start[pass] + step[pass] - 1) / step[pass];
        if (sequence < rows_in_pass) {
            return start[pass] + sequence * step[pass];
        }
        sequence -= std::max(rows_in_pass, 0);
    }
    return height; // not reached for sequence < height
}

struct Placement {
    int left;
    int top;
    int visible_width;
    int visible_height;
    bool covers_screen;
};

struct Screen {
    int width;
    int height;
};

// The logical screen the frame shows on: the GIF's, or the frame's own extent when the GIF's
// screen is empty (0 pixels wide or high), as other readers show such a frame.
Screen screen_of(const GifFileType& gif) {
    const GifImageDesc& frame = gif.Image;
    check_picture_size(frame.Width, frame.Height);
    if (gif.SWidth == 0 || gif.SHeight == 0) {
        return {frame.Width, frame.Height};
    }
    return {gif.SWidth, gif.SHeight};
}

Placement place_frame(const GifFileType& gif, const Screen& screen) {
    const GifImageDesc& frame = gif.Image;
    if (screen.width != gif.SWidth || screen.height != gif.SHeight) {
        return {0, 0, frame.Width, frame.Height, true};
    }
    if (frame.Left >= screen.width || frame.Top >= screen.height) {
        throw Failure("l'image est placée hors de l'écran logique du GIF");
    }
    const int visible_width = std::min(frame.Width, screen.width - frame.Left);
    const int visible_height = std::min(frame.Height, screen.height - frame.Top);
    return {frame.Left, frame.Top, visible_width, visible_height,
            frame.Left == 0 && frame.Top == 0 && visible_width == screen.width &&
                visible_height == screen.height};
}

// Decodes the frame's LZW data, which giflib has reached, and puts its rows on the canvas (in
// place when the frame covers it row for row); counts the uses of every index.
void decode_frame(std::FILE* file, const GifImageDesc& frame, const Placement& place,
                  IndexedPicture& picture, std::array<long long, 256>& uses) {
    const std::size_t width = static_cast<std::size_t>(frame.Width);
    const std::size_t count = width * static_cast<std::size_t>(frame.Height);
    // A frame larger than the screen covers it too, but is clipped to it.
    const bool in_place = place.covers_screen && !frame.Interlace && frame.Width == picture.width &&
                          frame.Height == picture.height;
    // Left unwritten until decoded, so that a frame whose data ends early costs no more memory.
    std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> decoded;
    if (!in_place) {
        decoded.resize(count);
    }
    std::uint8_t* const target = in_place ? picture.pixels.data() : decoded.data();
    // giflib has read the minimum code size, the byte before the file's position.
    const long position = std::ftell(file);
    if (position < 1 || std::fseek(file, position - 1, SEEK_SET) != 0) {
        throw Failure("lecture impossible");
    }
    const int code_size = std::getc(file);
    switch (decode_lzw(file, code_size, target, count,
                       lzw_data_allowance(static_cast<long long>(count)))
                .stop) {
    case LzwStop::complete:
        break;
    case LzwStop::over_allowance:
        throw Failure("fichier GIF endommagé : données LZW bien plus longues que l'image");
    case LzwStop::clear_code_flood:
        throw Failure(
            "fichier GIF endommagé : données LZW faites de codes d'effacement sans pixels");
    case LzwStop::end_code_too_soon:
    case LzwStop::file_ends:
        fail_with(D_GIF_ERR_EOF_TOO_SOON);
    case LzwStop::empty_block:
    case LzwStop::invalid_code:
    case LzwStop::bad_code_size:
        fail_with(D_GIF_ERR_IMAGE_DEFECT);
    }
    if (in_place) {
        for (const std::uint8_t index : picture.pixels) {
            ++uses[index];
        }
        return;
    }
    for (int sequence = 0; sequence < frame.Height; ++sequence) {
        const int y = frame.Interlace ? interlaced_row(sequence, frame.Height) : sequence;
        if (y >= place.visible_height) {
            continue;
        }
        std::uint8_t* row = picture.pixels.data() +
                            static_cast<std::size_t>(place.top + y) * picture.width + place.left;
        std::memcpy(row, decoded.data() + static_cast<std::size_t>(sequence) * width,
                    static_cast<std::size_t>(place.visible_width));
        for (int x = 0; x < place.visible_width; ++x) {
            ++uses[row[x]];
        }
    }
}

void fill_outside(IndexedPicture& picture, const Placement& place, std::uint8_t index) {
    for (int y = 0; y < picture.height; ++y) {
        std::uint8_t* row = picture.pixels.data() + static_cast<std::size_t>(y) * picture.width;
        if (y < place.top || y >= place.top + place.visible_height) {
            std::memset(row, index, static_cast<std::size_t>(picture.width));
            continue;
        }
        std::memset(row, index, static_cast<std::size_t>(place.left));
        const int right = place.left + place.visible_width;
        std::memset(row + right, index, static_cast<std::size_t>(picture.width - right));
    }
}

// Chooses what the uncovered part of the screen shows: the frame's transparent index, else a new
// palette entry, else an unused one, all transparent. With all 256 colours used and no transparent
// one, no index is left: the caller marks the covered area as the only one drawn.
std::optional<int> choose_fill(IndexedPicture& picture, int transparent,
                               const std::array<long long, 256>& uses) {
    if (transparent >= 0) {
        return transparent;
    }
    if (picture.colour_count < 256) {
        picture.palette[static_cast<std::size_t>(picture.colour_count)] = white;
        return picture.colour_count++;
    }
    for (std::size_t index = 0; index < uses.size(); ++index) {
        if (uses[index] == 0) {
            picture.palette[index] = white;
            return static_cast<int>(index);
        }
    }
    return std::nullopt;
}

} // namespace

IndexedPicture read_gif_first_frame(const std::filesystem::path& path) {
    FileHandle file = open_input(path);
    int error = 0;
    GifHandle gif(DGifOpen(file.get(), read_from_file, &error));
    if (!gif) {
        fail_with(error);
    }
    if (gif->SWidth != 0 && gif->SHeight != 0) {
        check_picture_size(gif->SWidth, gif->SHeight);
    }
    int transparent = read_until_first_image(gif.get());
    const ColorMapObject* colours = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
    if (colours == nullptr) {
        throw Failure("le fichier GIF n'a aucune table de couleurs");
    }
    const Screen screen = screen_of(*gif);
    const Placement place = place_frame(*gif, screen);

    IndexedPicture picture;
    picture.width = screen.width;
    picture.height = screen.height;
    picture.colour_count = std::clamp(colours->ColorCount, 0, 256);
    for (int index = 0; index < picture.colour_count; ++index) {
        const GifColorType& colour = colours->Colors[index];
        picture.palette[static_cast<std::size_t>(index)] = {colour.Red, colour.Green, colour.Blue};
    }
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    std::array<long long, 256> uses{};
    decode_frame(file.get(), gif->Image, place, picture, uses);

    // An index beyond the colour table shows black (the palette's default), as a transparent
    // index beyond it stays transparent.
    for (int index = 255; index >= picture.colour_count; --index) {
        if (uses[static_cast<std::size_t>(index)] > 0 || index == transparent) {
            picture.colour_count = index + 1;
            break;
        }
    }
    bool shows_transparency = transparent >= 0 && uses[static_cast<std::size_t>(transparent)] > 0;
    if (!place.covers_screen) {
        const std::optional<int> fill = choose_fill(picture, transparent, uses);
        if (fill) {
            fill_outside(picture, place, static_cast<std::uint8_t>(*fill));
            transparent = *fill;
            shows_transparency = true;
        } else {
            picture.drawn_area =
                Area{place.left, place.top, place.visible_width, place.visible_height};
        }
    }
    picture.transparent_index = shows_transparency ? transparent : -1;
    return picture;
}

} // namespace imagelib
