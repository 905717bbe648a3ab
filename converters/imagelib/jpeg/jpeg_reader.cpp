#include "imagelib/jpeg/jpeg_reader.h"

#include "imagelib/failure.h"
#include "imagelib/input_file.h"
#include "imagelib/jpeg/exif_orientation.h"
#include "imagelib/jpeg/jpeg_errors.h"

#include <algorithm>
#include <array>
#include <jerror.h>
#include <string>

namespace imagelib {

namespace {

// A progressive file may hold any number of scans; past this many it is taken as hostile, since
// each scan costs a pass over the whole picture.
constexpr int max_scans = 1000;
constexpr JDIMENSION batch_rows = 16;

struct Decoder {
    JpegErrors errors;
    jpeg_decompress_struct info{};
    jpeg_progress_mgr progress{};
    bool created = false;
    bool adobe_cmyk = false;
    bool too_many_scans = false;
    std::array<bool, MAX_COMPONENTS> scanned{}; // the components some scan has carried
    int orientation = 1;
    RgbPicture picture;
    std::string size_failure;
    std::vector<std::uint8_t> cmyk_rows; // a batch of CMYK rows, before they become RGB

    ~Decoder() {
        if (created) {
            jpeg_destroy_decompress(&info);
        }
    }
};

// Called at least once in every scan, and then once per row of blocks.
extern "C" void watch_scans(j_common_ptr common) {
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    auto* decoder = static_cast<Decoder*>(common->client_data);
    if (info->input_scan_number > max_scans) {
        decoder->too_many_scans = true;
        ERREXIT(common, JERR_BAD_PROGRESSION);
    }
    for (int index = 0; index < info->comps_in_scan; ++index) {
        const int component = info->cur_comp_info[index]->component_index;
        if (component >= 0 && component < MAX_COMPONENTS) {
            decoder->scanned[static_cast<std::size_t>(component)] = true;
        }
    }
}

// Whether the scans read so far make the whole picture: every component carried by a scan, and in
// a progressive file every coefficient refined to its last bit. A file that ends where its end
// marker should stand is complete only then; one cut between two scans is not.
bool every_scan_complete(const Decoder& decoder) {
    const jpeg_decompress_struct& info = decoder.info;
    for (int component = 0; component < info.num_components; ++component) {
        if (!decoder.scanned[static_cast<std::size_t>(component)]) {
            return false;
        }
        if (info.progressive_mode) {
            const int* bits = info.coef_bits[component];
            if (std::any_of(bits, bits + DCTSIZE2, [](int bit) { return bit != 0; })) {
                return false;
            }
        }
    }
    return true;
}

// Which process a start-of-frame marker that libjpeg does not decode stands for.
std::string describe_unsupported_frame(int marker) {
    switch (marker) {
    case 0xC3: // lossless, Huffman
    case 0xC7: // differential lossless, Huffman
    case 0xCB: // lossless, arithmetic
    case 0xCF: // differential lossless, arithmetic
        return "JPEG sans perte : procédé non pris en charge";
    default:
        return "JPEG hiérarchique : procédé non pris en charge";
    }
}

// APP1 segments carry EXIF, but also XMP and others, in any order: the first EXIF one counts.
void read_orientation(Decoder& decoder) {
    for (jpeg_saved_marker_ptr marker = decoder.info.marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && is_exif(marker->data, marker->data_length)) {
            decoder.orientation = exif_orientation(marker->data, marker->data_length);
            return;
        }
    }
}

// What a libjpeg error means for the user, in French.
std::string describe_jpeg_error(const jpeg_error_mgr& error) {
    switch (error.msg_code) {
    case JERR_NO_SOI:
        return "ce n'est pas une image JPEG";
    case JERR_IMAGE_TOO_BIG:
        return "image trop grande (au plus 16384 pixels de côté)";
    case JERR_BAD_PRECISION:
        return "JPEG de " + std::to_string(error.msg_parm.i[0]) +
               " bits par composante : non pris en charge";
    case JERR_SOF_UNSUPPORTED:
        return describe_unsupported_frame(error.msg_parm.i[0]);
    case JERR_EMPTY_IMAGE:
        return "image de hauteur nulle";
    case JERR_ARITH_NOTIMPL:
    case JERR_NO_ARITH_TABLE:
        return "JPEG à codage arithmétique, non pris en charge";
    case JERR_OUT_OF_MEMORY:
        return "mémoire insuffisante";
    case JERR_INPUT_EMPTY:
    case JERR_INPUT_EOF:
        return "fichier JPEG tronqué";
    case JERR_NO_IMAGE:
        return "le fichier JPEG ne contient aucune image";
    case JERR_BAD_J_COLORSPACE:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_COMPONENT_COUNT:
        return "espace de couleurs du JPEG non pris en charge";
    case JERR_NO_HUFF_TABLE:
    case JERR_NO_QUANT_TABLE:
    case JERR_BAD_HUFF_TABLE:
    case JERR_DHT_INDEX:
    case JERR_DQT_INDEX:
        return "fichier JPEG endommagé : table de codage absente ou fausse";
    case JERR_BAD_SAMPLING:
    case JERR_BAD_MCU_SIZE:
        return "fichier JPEG endommagé : échantillonnage des couleurs invalide";
    default:
        return "fichier JPEG endommagé";
    }
}

// Prepares the output: size check and allocation happen between header and decoding. Returns
// false when the size is refused (the message is kept in the decoder).
bool prepare_output(Decoder& decoder) {
    try {
        check_picture_size(decoder.info.image_width, decoder.info.image_height);
    } catch (const Failure& failure) {
        decoder.size_failure = failure.what();
        return false;
    }
    read_orientation(decoder);
    const J_COLOR_SPACE space = decoder.info.jpeg_color_space;
    decoder.adobe_cmyk = space == JCS_CMYK || space == JCS_YCCK;
    decoder.info.out_color_space = decoder.adobe_cmyk ? JCS_CMYK : JCS_RGB;
    decoder.picture.width = static_cast<int>(decoder.info.image_width);
    decoder.picture.height = static_cast<int>(decoder.info.image_height);
    decoder.picture.pixels.resize(static_cast<std::size_t>(decoder.picture.width) *
                                  decoder.picture.height * 3);
    if (decoder.adobe_cmyk) {
        decoder.cmyk_rows.resize(static_cast<std::size_t>(decoder.picture.width) * 4 * batch_rows);
    }
    return true;
}

// CMYK as Adobe software writes it, inverted: each stored value is 255 less the ink.
void cmyk_to_rgb(const std::uint8_t* cmyk, std::size_t pixels, std::uint8_t* rgb) {
    for (std::size_t pixel = 0; pixel < pixels; ++pixel, cmyk += 4, rgb += 3) {
        const unsigned black = cmyk[3];
        for (int channel = 0; channel < 3; ++channel) {
            rgb[channel] = static_cast<std::uint8_t>((cmyk[channel] * black + 127) / 255);
        }
    }
}

// Decodes one batch of rows into the picture, through the CMYK rows when the file is CMYK.
void read_batch(Decoder& decoder) {
    const std::size_t width = static_cast<std::size_t>(decoder.picture.width);
    const JDIMENSION first = decoder.info.output_scanline;
    const JDIMENSION count = std::min(batch_rows, decoder.info.output_height - first);
    std::uint8_t* picture_rows = decoder.picture.pixels.data() + first * width * 3;
    std::array<JSAMPROW, batch_rows> rows{};
    for (JDIMENSION row = 0; row < count; ++row) {
        rows[row] = decoder.adobe_cmyk ? decoder.cmyk_rows.data() + row * width * 4
                                       : picture_rows + row * width * 3;
    }
    const JDIMENSION read = jpeg_read_scanlines(&decoder.info, rows.data(), count);
    if (decoder.adobe_cmyk) {
        cmyk_to_rgb(decoder.cmyk_rows.data(), read * width, picture_rows);
    }
}

// Every libjpeg call happens here, under setjmp; the function holds no object with a destructor.
// Returns 0 on success, 1 on a libjpeg error, 2 when the size is refused, 3 when the file ends
// before the picture is complete.
int decode(Decoder& decoder, std::FILE* file) {
    if (setjmp(decoder.errors.jump) != 0) {
        return 1;
    }
    jpeg_create_decompress(&decoder.info);
    decoder.created = true;
    decoder.info.client_data = &decoder;
    decoder.progress.progress_monitor = watch_scans;
    decoder.info.progress = &decoder.progress;
    jpeg_stdio_src(&decoder.info, file);
    jpeg_save_markers(&decoder.info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&decoder.info, TRUE);
    // Past the header, a file may end where its end marker should stand, as long as the picture
    // is complete. Arithmetic coding reads zeros past the end of its data without a warning, so
    // there the end marker is what tells that the data is whole.
    decoder.errors.file_may_lack_end_marker = !decoder.info.arith_code;
    if (!prepare_output(decoder)) {
        return 2;
    }
    // A file of several scans is read whole here. A single scan that ends early sets
    // data_ended_early, as libjpeg warns that bits are missing.
    jpeg_start_decompress(&decoder.info);
    if (decoder.errors.file_ended && jpeg_has_multiple_scans(&decoder.info) &&
        !every_scan_complete(decoder)) {
        return 3;
    }
    while (decoder.info.output_scanline < decoder.info.output_height) {
        read_batch(decoder);
    }
    jpeg_finish_decompress(&decoder.info);
    return 0;
}

} // namespace

RgbPicture read_jpeg(const std::filesystem::path& path) {
    FileHandle file = open_input(path);
    Decoder decoder;
    decoder.errors.install(*reinterpret_cast<jpeg_common_struct*>(&decoder.info));
    const int result = decode(decoder, file.get());
    if (result == 2) {
        throw Failure(decoder.size_failure);
    }
    if (result == 1 && decoder.too_many_scans) {
        throw Failure("fichier JPEG refusé : plus de " + std::to_string(max_scans) +
                      " passes progressives");
    }
    // An error past the end of the file comes of what is missing.
    if (decoder.errors.data_ended_early || result == 3 ||
        (result == 1 && decoder.errors.file_ended)) {
        throw Failure("fichier JPEG tronqué");
    }
    if (result == 1) {
        throw Failure(describe_jpeg_error(decoder.errors.manager));
    }
    apply_orientation(decoder.picture, decoder.orientation);
    return std::move(decoder.picture);
}

} // namespace imagelib
