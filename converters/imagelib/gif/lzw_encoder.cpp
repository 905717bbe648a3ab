#include "imagelib/gif/lzw_encoder.h"

#include "imagelib/parallel_work.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace imagelib {

namespace {

// The table is cleared when its next code would be 4095, the way giflib's own encoder does: the
// codes in use stay within 12 bits.
constexpr std::uint32_t code_limit = 4095;
// Each stretch starts with an empty table, and takes as long to compress as any other.
constexpr std::size_t stretch_pixels = std::size_t{1} << 18;
// The joined stream goes out in pieces of this many bytes or so.
constexpr std::size_t piece_bytes = std::size_t{1} << 16;

// Codes packed from the lowest bit of each byte, as GIF wants them, into room made beforehand.
class BitPacker {
public:
    BitPacker() = default;
    explicit BitPacker(std::size_t room_bytes)
        : room_(std::make_unique_for_overwrite<std::uint8_t[]>(room_bytes)) {}

    void put(std::uint32_t code, int width) {
        pending_ |= std::uint64_t{code} << pending_bits_;
        pending_bits_ += width;
        if (pending_bits_ >= 32) {
            const auto word = static_cast<std::uint32_t>(pending_);
            for (std::size_t byte = 0; byte < 4; ++byte) {
                room_[size_ + byte] = static_cast<std::uint8_t>(word >> (8 * byte));
            }
            size_ += 4;
            pending_ >>= 32;
            pending_bits_ -= 32;
        }
    }

    // Appends the bits another packer holds, handing them to `output` a piece at a time.
    void append(const BitPacker& other,
                const std::function<void(std::span<const std::uint8_t>)>& output) {
        const std::size_t whole_words = other.size_ / 4;
        for (std::size_t word = 0; word < whole_words; ++word) {
            std::uint32_t bits = 0;
            for (std::size_t byte = 0; byte < 4; ++byte) {
                bits |= std::uint32_t{other.room_[4 * word + byte]} << (8 * byte);
            }
            put(bits, 32);
            if (size_ >= piece_bytes) {
                hand_over(output);
            }
        }
        put(static_cast<std::uint32_t>(other.pending_), other.pending_bits_);
    }

    // Hands the whole bytes made so far to `output`, and forgets them.
    void hand_over(const std::function<void(std::span<const std::uint8_t>)>& output) {
        for (; pending_bits_ >= 8; pending_bits_ -= 8, pending_ >>= 8) {
            room_[size_++] = static_cast<std::uint8_t>(pending_);
        }
        output({room_.get(), size_});
        size_ = 0;
    }

    // Pads the last byte with zero bits.
    void pad_last_byte() { pending_bits_ = (pending_bits_ + 7) / 8 * 8; }

private:
    std::unique_ptr<std::uint8_t[]> room_;
    std::size_t size_ = 0;
    // Bits not yet in `room_`: always fewer than 32 between calls.
    std::uint64_t pending_ = 0;
    int pending_bits_ = 0;
};

// The most bytes a stretch of pixels can take: a code of at most 12 bits a pixel, a clear code
// each time the table is full (which takes more than 3,800 codes), and a word's slack.
std::size_t most_bytes(std::size_t pixels) {
    return (pixels + pixels / 1024 + 1) * 3 / 2 + 8;
}

// A stretch of pixels compressed from an empty table, without the clear code that opens it, and
// the code width in force at its end, for the code that follows it.
struct Stretch {
    BitPacker codes;
    int final_width = 0;
};

// The string table of an encoder: strings are keys (the code of a string less its last pixel,
// then that pixel), found in an open-addressed hash table each of whose slots holds a key and its
// code. The table is never more than half full.
class StringTable {
public:
    static constexpr std::uint32_t not_found = ~std::uint32_t{0};

    void clear() { std::fill(slots_.begin(), slots_.end(), empty); }

    // The code of the string, or `not_found` with `slot_` left where it would go.
    std::uint32_t find(std::uint32_t key) {
        slot_ = (key * 0x9E3779B1U) >> (32 - slot_bits);
        while (true) {
            const std::uint32_t held = slots_[slot_];
            if (held >> code_bits == key) {
                return held & code_mask;
            }
            if (held == empty) {
                return not_found;
            }
            slot_ = (slot_ + 1) & (slot_count - 1);
        }
    }
    // Adds the string last looked for and not found.
    void add_last_missing(std::uint32_t key, std::uint32_t code) {
        slots_[slot_] = key << code_bits | code;
    }

private:
    static constexpr int code_bits = 12;
    static constexpr std::uint32_t code_mask = (1U << code_bits) - 1;
    static constexpr int slot_bits = 13;
    static constexpr std::uint32_t slot_count = 1U << slot_bits;
    // No key is all ones: its string would extend code 4095, which is never given.
    static constexpr std::uint32_t empty = ~std::uint32_t{0};

    std::vector<std::uint32_t> slots_ = std::vector<std::uint32_t>(slot_count, empty);
    std::uint32_t slot_ = 0;
};

class StretchEncoder {
public:
    explicit StretchEncoder(int code_size)
        : code_size_(code_size), clear_code_(1U << code_size), pixel_mask_(clear_code_ - 1) {}

    Stretch compress(std::span<const std::uint8_t> pixels) {
        stretch_.codes = BitPacker(most_bytes(pixels.size()));
        start_table();
        std::uint32_t string = pixels[0] & pixel_mask_;
        for (const std::uint8_t byte : pixels.subspan(1)) {
            const std::uint32_t pixel = byte & pixel_mask_;
            const std::uint32_t key = string << 8 | pixel;
            if (const std::uint32_t code = table_.find(key); code != StringTable::not_found) {
                string = code;
                continue;
            }
            emit(string);
            if (next_code_ == code_limit) {
                emit(clear_code_);
                start_table();
            } else {
                table_.add_last_missing(key, next_code_++);
            }
            string = pixel;
        }
        emit(string);
        stretch_.final_width = width_;
        return std::move(stretch_);
    }

private:
    void start_table() {
        table_.clear();
        width_ = code_size_ + 1;
        next_code_ = clear_code_ + 2;
    }

    // Writes a code, and widens the codes once the next one to be given no longer fits, as a
    // decoder does after reading it.
    void emit(std::uint32_t code) {
        stretch_.codes.put(code, width_);
        if (next_code_ >= 1U << width_) {
            ++width_;
        }
    }

    int code_size_;
    std::uint32_t clear_code_;
    std::uint32_t pixel_mask_;
    StringTable table_;
    Stretch stretch_;
    int width_ = 0;
    std::uint32_t next_code_ = 0;
};

} // namespace

void compress_lzw(std::span<const std::uint8_t> pixels, int code_size,
                  const std::function<void(std::span<const std::uint8_t>)>& output) {
    const std::uint32_t clear_code = 1U << code_size;
    const std::size_t count = (pixels.size() + stretch_pixels - 1) / stretch_pixels;
    std::vector<Stretch> stretches(count);
    // Room for a piece and the few words that may follow it before it goes.
    BitPacker stream(piece_bytes + 32);
    // The first clear code is read at the starting width, each later one at the width that the
    // stretch before it ends with.
    int width = code_size + 1;
    run_parts(
        count,
        [&](std::size_t part) {
            const std::size_t start = part * stretch_pixels;
            StretchEncoder encoder(code_size);
            stretches[part] = encoder.compress(
                pixels.subspan(start, std::min(stretch_pixels, pixels.size() - start)));
        },
        [&](std::size_t part) {
            stream.put(clear_code, width);
            stream.append(stretches[part].codes, output);
            width = stretches[part].final_width;
            stretches[part] = {};
            stream.hand_over(output);
        });
    if (count == 0) {
        stream.put(clear_code, width);
    }
    stream.put(clear_code + 1, width);
    stream.pad_last_byte();
    stream.hand_over(output);
}

} // namespace imagelib
