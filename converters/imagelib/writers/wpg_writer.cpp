#include "imagelib/writers/wpg_writer.h"

#include "imagelib/failure.h"
#include "imagelib/little_endian.h"
#include "oslib/error_texts.h"

#include <algorithm>
#include <cerrno>

namespace imagelib {

namespace {

enum RecordType : unsigned {
    colour_map_record = 0x0E,
    start_record = 0x0F,
    end_record = 0x10,
    bitmap_record = 0x0B,
};

constexpr unsigned wpg_units_per_inch = 1200;
constexpr std::size_t longest_run = 127;

// The record's type and length: one byte below 255, else 255 and a word, or 255 and two words
// (high word first, its top bit set) from 32768 up.
void record_header(LittleEndianBytes& out, unsigned type, std::size_t length) {
    out.byte(type);
    if (length < 0xFF) {
        out.byte(static_cast<unsigned>(length));
    } else if (length < 0x8000) {
        out.byte(0xFF);
        out.word(static_cast<unsigned>(length));
    } else {
        out.byte(0xFF);
        out.word(static_cast<unsigned>(length >> 16) | 0x8000);
        out.word(static_cast<unsigned>(length & 0xFFFF));
    }
}

// One row in the bitmap's run-length code: a byte 0x80 + n (n from 1 to 127) repeats the next
// byte n times; a byte n from 1 to 127 is followed by n bytes copied as they are. Runs never
// cross rows.
void encode_row(LittleEndianBytes& out, const std::uint8_t* row, std::size_t length) {
    std::size_t position = 0;
    while (position < length) {
        std::size_t run = 1;
        while (position + run < length && run < longest_run &&
               row[position + run] == row[position]) {
            ++run;
        }
        if (run >= 2) {
            out.byte(0x80 | static_cast<unsigned>(run));
            out.byte(row[position]);
            position += run;
            continue;
        }
        // Copy bytes until a run of two or more begins.
        std::size_t copied = 1;
        while (position + copied < length && copied < longest_run &&
               !(position + copied + 1 < length &&
                 row[position + copied] == row[position + copied + 1])) {
            ++copied;
        }
        out.byte(static_cast<unsigned>(copied));
        for (std::size_t index = 0; index < copied; ++index) {
            out.byte(row[position + index]);
        }
        position += copied;
    }
}

// The resolution written in the file: 300 dots per inch, or more when the picture's size in
// WPG units would not fit a word.
unsigned dots_per_inch(const Bitmap& bitmap) {
    const unsigned longest_side = static_cast<unsigned>(std::max(bitmap.width, bitmap.height));
    return std::max(300u, (longest_side * wpg_units_per_inch + 0xFFFE) / 0xFFFF);
}

} // namespace

void write_wpg(const Bitmap& bitmap, std::FILE* output) {
    LittleEndianBytes out;
    out.byte(0xFF);
    out.byte('W');
    out.byte('P');
    out.byte('C');
    out.dword(16);  // offset of the first record
    out.byte(1);    // product: WordPerfect
    out.byte(0x16); // file type: graphics
    out.byte(1);    // version 1.0
    out.byte(0);
    out.word(0); // not encrypted
    out.word(0);

    const unsigned dpi = dots_per_inch(bitmap);
    const auto width = static_cast<unsigned>(bitmap.width);
    const auto height = static_cast<unsigned>(bitmap.height);
    record_header(out, start_record, 6);
    out.byte(1);
    out.byte(0);
    out.word(width * wpg_units_per_inch / dpi);
    out.word(height * wpg_units_per_inch / dpi);

    record_header(out, colour_map_record, 4 + 2 * 3);
    out.word(0);
    out.word(2);
    for (const unsigned level : {0u, 255u}) {
        out.byte(level);
        out.byte(level);
        out.byte(level);
    }

    LittleEndianBytes rows;
    for (int y = 0; y < bitmap.height; ++y) {
        encode_row(rows, bitmap.bits.data() + bitmap.row_bytes() * y, bitmap.row_bytes());
    }
    record_header(out, bitmap_record, 10 + rows.bytes().size());
    out.word(width);
    out.word(height);
    out.word(1); // bits per pixel
    out.word(dpi);
    out.word(dpi);

    LittleEndianBytes end;
    record_header(end, end_record, 0);
    for (const auto* part : {&out, &rows, &end}) {
        const auto& bytes = part->bytes();
        if (std::fwrite(bytes.data(), 1, bytes.size(), output) != bytes.size()) {
            throw Failure("écriture impossible : " + oslib::describe_error(errno));
        }
    }
}

} // namespace imagelib
