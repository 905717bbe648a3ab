#include "imagelib/gif/lzw_encoder.h"

#include "imagelib/parallel_work.h"

#include <algorithm>
#include <array>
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

// An encoder that can stop after any pixel and go on with the next ones: the string it is
// matching stays pending until more pixels or the end decide its code.
class Encoder {
public:
    explicit Encoder(int code_size)
        : code_size_(code_size), clear_code_(1U << code_size), pixel_mask_(clear_code_ - 1) {
        start_table();
    }

    // Codes the pixels after those given before, into `codes`.
    void encode(std::span<const std::uint8_t> pixels, BitPacker& codes) {
        if (pixels.empty()) {
            return;
        }
        std::size_t index = 0;
        if (!pending_) {
            string_ = pixels[0] & pixel_mask_;
            run_colour_ = string_;
            run_length_ = 1;
            pending_ = true;
            index = 1;
        }
        std::uint32_t string = string_;
        std::uint32_t run_colour = run_colour_;
        std::size_t run_length = run_length_;
        while (index < pixels.size()) {
            const std::uint32_t pixel = pixels[index] & pixel_mask_;
            if (pixel == run_colour && run_length != 0 && run_length <= runs_[pixel].size()) {
                // The string is a run of one colour that the table knows longer: its code comes
                // from the run's length, as far as the pixels go on in that colour.
                const std::size_t limit =
                    std::min(pixels.size(), index + runs_[pixel].size() + 1 - run_length);
                const std::size_t start = index;
                while (index < limit && (pixels[index] & pixel_mask_) == pixel) {
                    ++index;
                }
                run_length += index - start;
                string = runs_[pixel][run_length - 2];
                continue;
            }
            ++index;
            const std::uint32_t key = string << 8 | pixel;
            if (const std::uint32_t code = table_.find(key); code != StringTable::not_found) {
                string = code;
                run_length = 0;
                continue;
            }
            emit(string, codes);
            if (next_code_ == code_limit) {
                emit(clear_code_, codes);
                start_table();
                ++clears_;
            } else {
                if (pixel == run_colour && run_length != 0) {
                    runs_[pixel].push_back(static_cast<std::uint16_t>(next_code_));
                }
                table_.add_last_missing(key, next_code_++);
            }
            string = pixel;
            run_colour = pixel;
            run_length = 1;
        }
        string_ = string;
        run_colour_ = run_colour;
        run_length_ = run_length;
    }

    // Writes the pending string's code: the pixels given so far are all coded.
    void finish(BitPacker& codes) {
        if (pending_) {
            emit(string_, codes);
            pending_ = false;
        }
    }

    // The width of the next code.
    int width() const { return width_; }
    // How many times the table filled up and was cleared.
    std::size_t clears() const { return clears_; }

private:
    void start_table() {
        table_.clear();
        for (std::vector<std::uint16_t>& runs : runs_) {
            runs.clear();
        }
        width_ = code_size_ + 1;
        next_code_ = clear_code_ + 2;
    }

    // Writes a code, and widens the codes once the next one to be given no longer fits, as a
    // decoder does after reading it.
    void emit(std::uint32_t code, BitPacker& codes) {
        codes.put(code, width_);
        if (next_code_ >= 1U << width_) {
            ++width_;
        }
    }

    int code_size_;
    std::uint32_t clear_code_;
    std::uint32_t pixel_mask_;
    StringTable table_;
    int width_ = 0;
    std::uint32_t next_code_ = 0;
    // The codes of the runs of each colour in the table, by length from 2 pixels on: a run is
    // only ever added one pixel longer than the longest the table holds.
    std::array<std::vector<std::uint16_t>, 256> runs_;
    std::uint32_t string_ = 0;
    // When the pending string is a run of one colour, that colour and the run's length; the
    // length is 0 otherwise.
    std::uint32_t run_colour_ = 0;
    std::size_t run_length_ = 0;
    bool pending_ = false;
    std::size_t clears_ = 0;
};

// A stretch of pixels coded from an empty table, without the clear code that would open it; its
// encoder still holds the table and the pending string, should the stream go on from there.
struct Stretch {
    BitPacker codes;
    std::unique_ptr<Encoder> encoder;
};

} // namespace

void compress_lzw(std::span<const std::uint8_t> pixels, int code_size,
                  const std::function<void(std::span<const std::uint8_t>)>& output) {
    const std::uint32_t clear_code = 1U << code_size;
    const std::size_t count = (pixels.size() + stretch_pixels - 1) / stretch_pixels;
    const auto stretch_of = [&](std::size_t part) {
        const std::size_t start = part * stretch_pixels;
        return pixels.subspan(start, std::min(stretch_pixels, pixels.size() - start));
    };
    std::vector<Stretch> stretches(count);
    // Room for a piece and the few words that may follow it before it goes.
    BitPacker stream(piece_bytes + 32);
    // The encoder of the stream so far, which a stretch may carry on.
    std::unique_ptr<Encoder> current = std::make_unique<Encoder>(code_size);
    stream.put(clear_code, current->width());
    run_parts(
        count,
        [&](std::size_t part) {
            const std::span<const std::uint8_t> stretch = stretch_of(part);
            stretches[part] = {BitPacker(most_bytes(stretch.size())),
                               std::make_unique<Encoder>(code_size)};
            stretches[part].encoder->encode(stretch, stretches[part].codes);
        },
        [&](std::size_t part) {
            // A stretch whose table never filled is coded again by the stream's own encoder:
            // its long strings make that quick, and a fresh table would cost more bytes than
            // the stretch itself on a flat picture. Every other stretch opens with a clear code
            // and is joined as it was made.
            if (part == 0) {
                stream.append(stretches[part].codes, output);
                current = std::move(stretches[part].encoder);
            } else if (stretches[part].encoder->clears() == 0) {
                BitPacker codes(most_bytes(stretch_pixels));
                current->encode(stretch_of(part), codes);
                stream.append(codes, output);
            } else {
                current->finish(stream);
                stream.put(clear_code, current->width());
                stream.append(stretches[part].codes, output);
                current = std::move(stretches[part].encoder);
            }
            stretches[part] = {};
            stream.hand_over(output);
        });
    current->finish(stream);
    stream.put(clear_code + 1, current->width());
    stream.pad_last_byte();
    stream.hand_over(output);
}

} // namespace imagelib
