#include "fixtures.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <gif_lib.h>
#include <jpeglib.h>
#include <set>
#include <stdexcept>

namespace converters_test {

std::vector<Colour> spread_palette(int count) {
    std::vector<Colour> colours;
    for (int index = 0; index < count; ++index) {
        colours.push_back({static_cast<std::uint8_t>(index * 255 / std::max(count - 1, 1)),
                           static_cast<std::uint8_t>((index * 97) % 256),
                           static_cast<std::uint8_t>(255 - (index * 53) % 256)});
    }
    return colours;
}

GifFrame patterned_frame(int left, int top, int width, int height, int colours) {
    GifFrame frame{left, top, width, height, false, {}, -1, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            frame.pixels.push_back(static_cast<std::uint8_t>((x * 3 + y * 5) % colours));
        }
    }
    return frame;
}

std::string gif_with_lzw_data(int width, int height, int code_size, const std::string& data) {
    const auto word = [](int value) {
        return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    };
    std::string gif = "GIF89a" + word(width) + word(height) + std::string("\xF7\x00\x00", 3);
    for (int grey = 0; grey < 256; ++grey) {
        gif += std::string(3, static_cast<char>(grey));
    }
    gif += '\x2C' + word(0) + word(0) + word(width) + word(height) + '\x00';
    gif += static_cast<char>(code_size);
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        gif += static_cast<char>(block.size()) + block;
    }
    gif += std::string("\x00\x3B", 2);
    return gif;
}

void CodeWriter::put(int code, int bits) {
    buffer_ |= static_cast<std::uint32_t>(code) << count_;
    for (count_ += bits; count_ >= 8; count_ -= 8, buffer_ >>= 8) {
        bytes_ += static_cast<char>(buffer_ & 0xFF);
    }
}

std::string CodeWriter::bytes() const {
    return count_ > 0 ? bytes_ + static_cast<char>(buffer_) : bytes_;
}

namespace {

ColorMapObject* make_map(const std::vector<Colour>& colours) {
    if (colours.empty()) {
        return nullptr;
    }
    std::vector<GifColorType> entries;
    for (const Colour& colour : colours) {
        entries.push_back({colour.red, colour.green, colour.blue});
    }
    return GifMakeMapObject(static_cast<int>(entries.size()), entries.data());
}

std::vector<int> interlaced_order(int height) {
    std::vector<int> rows;
    for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
        for (int row = start; row < height; row += step) {
            rows.push_back(row);
        }
    }
    return rows;
}

} // namespace

void write_gif(const GifFixture& gif, const std::filesystem::path& path) {
    int error = 0;
    GifFileType* file = EGifOpenFileName(path.c_str(), false, &error);
    if (file == nullptr) {
        throw std::runtime_error("cannot write the GIF fixture");
    }
    EGifSetGifVersion(file, true);
    ColorMapObject* global = make_map(gif.global_colours);
    EGifPutScreenDesc(file, gif.width, gif.height, 8, 0, global);
    GifFreeMapObject(global);
    for (const GifFrame& frame : gif.frames) {
        GraphicsControlBlock control{};
        control.DelayTime = 10;
        control.TransparentColor = frame.transparent;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, 4, extension);
        ColorMapObject* local = make_map(frame.local_colours);
        EGifPutImageDesc(file, frame.left, frame.top, frame.width, frame.height, frame.interlaced,
                         local);
        GifFreeMapObject(local);
        std::vector<int> rows(static_cast<std::size_t>(frame.height));
        for (int row = 0; row < frame.height; ++row) {
            rows[static_cast<std::size_t>(row)] = row;
        }
        if (frame.interlaced) {
            rows = interlaced_order(frame.height);
        }
        for (const int row : rows) {
            std::vector<GifPixelType> line(frame.pixels.begin() + row * frame.width,
                                           frame.pixels.begin() + (row + 1) * frame.width);
            EGifPutLine(file, line.data(), frame.width);
        }
    }
    EGifCloseFile(file, &error);
}

QImage expected_first_frame(const GifFixture& gif) {
    QImage picture(gif.width, gif.height, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    const GifFrame& frame = gif.frames.front();
    const auto& colours = frame.local_colours.empty() ? gif.global_colours : frame.local_colours;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const int index = frame.pixels[static_cast<std::size_t>(y * frame.width + x)];
            if (index == frame.transparent || frame.left + x >= gif.width ||
                frame.top + y >= gif.height) {
                continue;
            }
            const Colour& colour = colours[static_cast<std::size_t>(index)];
            picture.setPixel(frame.left + x, frame.top + y,
                             qRgb(colour.red, colour.green, colour.blue));
        }
    }
    return picture;
}

QImage on_white(const QImage& picture) {
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            if (qAlpha(result.pixel(x, y)) == 0) {
                result.setPixel(x, y, qRgb(255, 255, 255));
            }
        }
    }
    return result.convertToFormat(QImage::Format_RGB32);
}

QImage smooth_picture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.setPixel(x, y,
                             qRgb(x * 255 / width, y * 255 / height,
                                  static_cast<int>(128 + 100 * std::sin((x + y) / 9.0))));
        }
    }
    return picture;
}

namespace {

struct JumpingErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

extern "C" void jump_back(j_common_ptr common) {
    std::longjmp(reinterpret_cast<JumpingErrors*>(common->err)->jump, 1);
}

std::vector<std::uint8_t> exif_segment(int orientation) {
    // "Exif\0\0", then a little-endian TIFF header and one directory of one entry.
    std::vector<std::uint8_t> data{'E', 'x', 'i', 'f', 0,    0,    'I', 'I', 42, 0, 8, 0,
                                   0,   0,   1,   0,   0x12, 0x01, 3,   0,   1,  0, 0, 0};
    data.push_back(static_cast<std::uint8_t>(orientation));
    for (int zero = 0; zero < 7; ++zero) {
        data.push_back(0);
    }
    return data;
}

std::vector<std::uint8_t> samples_of(const QImage& picture, JpegKind kind) {
    std::vector<std::uint8_t> samples;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (kind == JpegKind::greyscale) {
                samples.push_back(static_cast<std::uint8_t>(qGray(pixel)));
                continue;
            }
            samples.push_back(static_cast<std::uint8_t>(qRed(pixel)));
            samples.push_back(static_cast<std::uint8_t>(qGreen(pixel)));
            samples.push_back(static_cast<std::uint8_t>(qBlue(pixel)));
            if (kind == JpegKind::adobe_cmyk) {
                samples.push_back(255); // inverted CMYK: the stored values are 255 less the ink
            }
        }
    }
    return samples;
}

struct JpegJob {
    int width;
    int height;
    JpegKind kind;
    int orientation;
    bool xmp_first;
    int components;
    std::vector<std::uint8_t> samples;
    std::vector<std::uint8_t> exif;
};

// Every libjpeg call under setjmp, in a function that holds no local of its own.
bool compress(jpeg_compress_struct& info, JumpingErrors& errors, const JpegJob& job,
              std::FILE* file) {
    if (setjmp(errors.jump) != 0) {
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(job.width);
    info.image_height = static_cast<JDIMENSION>(job.height);
    info.input_components = job.components;
    info.in_color_space = job.kind == JpegKind::greyscale    ? JCS_GRAYSCALE
                          : job.kind == JpegKind::adobe_cmyk ? JCS_CMYK
                                                             : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (job.kind == JpegKind::progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    if (job.xmp_first) {
        const std::string xmp = "http://ns.adobe.com/xap/1.0/";
        std::vector<std::uint8_t> segment(xmp.begin(), xmp.end());
        segment.push_back(0);
        for (const char byte : std::string("<x:xmpmeta xmlns:x='adobe:ns:meta/'/>")) {
            segment.push_back(static_cast<std::uint8_t>(byte));
        }
        jpeg_write_marker(&info, JPEG_APP0 + 1, segment.data(),
                          static_cast<unsigned>(segment.size()));
    }
    if (job.orientation != 0) {
        jpeg_write_marker(&info, JPEG_APP0 + 1, job.exif.data(),
                          static_cast<unsigned>(job.exif.size()));
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(job.samples.data()) +
                       static_cast<std::size_t>(info.next_scanline) * job.width * job.components;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

void write_jpeg(const QImage& picture, const std::filesystem::path& path, JpegKind kind,
                int exif_orientation, bool xmp_first) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        throw std::runtime_error("cannot write the JPEG fixture");
    }
    const JpegJob job{picture.width(),
                      picture.height(),
                      kind,
                      exif_orientation,
                      xmp_first,
                      kind == JpegKind::greyscale    ? 1
                      : kind == JpegKind::adobe_cmyk ? 4
                                                     : 3,
                      samples_of(picture, kind),
                      exif_segment(exif_orientation)};
    jpeg_compress_struct info{};
    JumpingErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jump_back;
    const bool written = compress(info, errors, job, file);
    jpeg_destroy_compress(&info);
    std::fclose(file);
    if (!written) {
        throw std::runtime_error("libjpeg failed on the JPEG fixture");
    }
}

double psnr(const QImage& first, const QImage& second) {
    const QImage a = first.convertToFormat(QImage::Format_RGB32);
    const QImage b = second.convertToFormat(QImage::Format_RGB32);
    double squares = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (const int difference :
                 {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                squares += difference * difference;
            }
        }
    }
    const double mean = squares / (3.0 * a.width() * a.height());
    return mean == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mean);
}

int colour_count(const QImage& picture) {
    const QImage converted = picture.convertToFormat(QImage::Format_RGB32);
    std::set<QRgb> colours;
    for (int y = 0; y < converted.height(); ++y) {
        for (int x = 0; x < converted.width(); ++x) {
            colours.insert(converted.pixel(x, y));
        }
    }
    return static_cast<int>(colours.size());
}

} // namespace converters_test
