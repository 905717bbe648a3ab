#include "imagelib/gif/gif_reader.h"

#include "imagelib/failure.h"
#include "imagelib/gif/lzw_scan.h"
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

// The file as giflib reads it. While a frame's pixels are read, the bytes read are counted
// against a budget that the frame's size sets: giflib spends about a microsecond on each LZW
// clear code, so a small frame followed by megabytes of them would otherwise keep it busy for
// as many seconds.
struct Source {
    std::FILE* file = nullptr;
    long long budget = -1; // bytes that may still be read; negative: no limit
    bool over_budget = false;
};

int read_from_file(GifFileType* gif, GifByteType* buffer, int size) {
    auto* source = static_cast<Source*>(gif->UserData);
    if (source->budget >= 0) {
        if (size > source->budget) {
            source->over_budget = true;
            return 0;
        }
        source->budget -= size;
    }
    return static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(size), source->file));
}

// The most compressed data a frame of this many pixels can need: each pixel coded on its own and
// followed by a clear code, both of at most 9 bits after the clear (18 bits), with the length
// byte of every 255-byte block, and room for the end of the data.
long long data_budget(long long pixels) {
    return pixels * 18 / 8 * 256 / 255 + 4096;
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

const char* const over_budget_text =
    "fichier GIF endommagé : données LZW bien plus longues que l'image";

void check(GifFileType* gif, int result) {
    if (result != GIF_ERROR) {
        return;
    }
    if (static_cast<Source*>(gif->UserData)->over_budget) {
        throw Failure(over_budget_text);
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

// Decodes the frame's rows onto the canvas and counts the uses of every index.
void decode_rows(GifFileType* gif, const Placement& place, IndexedPicture& picture,
                 std::array<long long, 256>& uses) {
    const GifImageDesc& frame = gif->Image;
    std::vector<GifPixelType> row(static_cast<std::size_t>(frame.Width));
    for (int sequence = 0; sequence < frame.Height; ++sequence) {
        check(gif, DGifGetLine(gif, row.data(), frame.Width));
        const int y = frame.Interlace ? interlaced_row(sequence, frame.Height) : sequence;
        if (y >= place.visible_height) {
            continue;
        }
        std::uint8_t* target = picture.pixels.data() +
                               static_cast<std::size_t>(place.top + y) * picture.width + place.left;
        std::memcpy(target, row.data(), static_cast<std::size_t>(place.visible_width));
        for (int x = 0; x < place.visible_width; ++x) {
            ++uses[target[x]];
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

// Looks over the frame's LZW data before giflib decodes it, and refuses at once what giflib would
// refuse only after decoding it all: its cost is about a microsecond for each clear code, so that
// data of nothing but clear codes would keep it busy for seconds, or minutes. giflib has read the
// code size, the byte before the file's position; the file is put back at the position after.
void scan_frame_data(std::FILE* file, long long pixels, long long budget) {
    const long position = std::ftell(file);
    if (position < 1 || std::fseek(file, position - 1, SEEK_SET) != 0) {
        return; // giflib reads the data itself, and judges
    }
    const int code_size = std::getc(file);
    const LzwScan found = scan_lzw_data(file, code_size, pixels, budget);
    if (std::fseek(file, position, SEEK_SET) != 0) {
        throw Failure("lecture impossible");
    }
    switch (found) {
    case LzwScan::decodable:
        return;
    case LzwScan::over_allowance:
        throw Failure(over_budget_text);
    case LzwScan::clear_code_flood:
        throw Failure(
            "fichier GIF endommagé : données LZW faites de codes d'effacement sans pixels");
    case LzwScan::end_code_too_soon:
        fail_with(D_GIF_ERR_EOF_TOO_SOON);
    case LzwScan::empty_block:
        fail_with(D_GIF_ERR_IMAGE_DEFECT);
    case LzwScan::file_ends:
        fail_with(D_GIF_ERR_READ_FAILED);
    }
}

} // namespace

IndexedPicture read_gif_first_frame(const std::filesystem::path& path) {
    FileHandle file = open_input(path);
    Source source{file.get()};
    int error = 0;
    GifHandle gif(DGifOpen(&source, read_from_file, &error));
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
    const long long frame_pixels = static_cast<long long>(gif->Image.Width) * gif->Image.Height;
    scan_frame_data(file.get(), frame_pixels, data_budget(frame_pixels));
    source.budget = data_budget(frame_pixels);
    decode_rows(gif.get(), place, picture, uses);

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
