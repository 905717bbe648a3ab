#include "imagelib/gif/lzw_decoder.h"

#include <array>
#include <cstring>

namespace imagelib {

namespace {

constexpr int max_code_bits = 12;
constexpr int table_size = 1 << max_code_bits;

// Clear codes in a row without a pixel between them. An encoder writes one at the start and one
// when its table is full, or one before each pixel; past this many the data is taken as hostile
// and refused at once, however long it goes on.
constexpr long long max_clears_without_pixel = 65536;

// The bits of a frame's data sub-blocks, lowest first, read within an allowance. A sub-block is
// read only once its bits are wanted, so that the file stands after the last one used when the
// pixels are complete.
class SubBlocks {
public:
    SubBlocks(std::FILE* file, long long allowance) : file_(file), allowance_(allowance) {}

    // True when `width` bits are buffered; otherwise false, with stop() saying why.
    bool have(int width) { return buffered_ >= width || refill(width); }

    std::uint32_t take(int width) {
        const auto bits = static_cast<std::uint32_t>(buffer_ & ((std::uint64_t{1} << width) - 1));
        buffer_ >>= width;
        buffered_ -= width;
        return bits;
    }

    LzwStop stop() const { return stop_; }

    // Passes over the sub-blocks left, up to and including the zero-length one that ends them.
    LzwStop skip_rest() {
        while (!ended_ && read_block()) {
        }
        return ended_ ? LzwStop::complete : stop_;
    }

private:
    // Called with fewer than `width` (at most 12) bits buffered.
    bool refill(int width) {
        for (;;) {
            if (length_ - position_ >= 8) {
                // Eight bytes at once; those past the whole bytes that fit are the stream's next
                // ones, in their place, and are counted at the next refill.
                std::uint64_t word = 0;
                std::memcpy(&word, block_.data() + position_, sizeof word);
                buffer_ |= word << buffered_;
                const int bytes = (63 - buffered_) >> 3;
                position_ += bytes;
                buffered_ += bytes * 8;
                return true;
            }
            while (position_ < length_ && buffered_ <= 56) {
                buffer_ |= std::uint64_t{block_[static_cast<std::size_t>(position_++)]}
                           << buffered_;
                buffered_ += 8;
            }
            if (buffered_ >= width) {
                return true;
            }
            if (!read_block()) {
                return false;
            }
        }
    }

    bool read_block() {
        if (stop_ != LzwStop::complete) {
            return false;
        }
        const int length = std::getc(file_);
        if (length == EOF) {
            stop_ = LzwStop::file_ends;
            return false;
        }
        if (length == 0) {
            ended_ = true;
            stop_ = LzwStop::empty_block;
            return false;
        }
        allowance_ -= length + 1;
        if (allowance_ < 0) {
            stop_ = LzwStop::over_allowance;
            return false;
        }
        if (std::fread(block_.data(), 1, static_cast<std::size_t>(length), file_) !=
            static_cast<std::size_t>(length)) {
            stop_ = LzwStop::file_ends;
            return false;
        }
        length_ = length;
        position_ = 0;
        return true;
    }

    std::FILE* file_;
    long long allowance_;
    std::array<std::uint8_t, 255> block_{};
    int length_ = 0;
    int position_ = 0;
    std::uint64_t buffer_ = 0;
    int buffered_ = 0;
    bool ended_ = false; // the zero-length sub-block read
    // Why the data has no more bytes, once it has none.
    LzwStop stop_ = LzwStop::complete;
};

// Copies `length` pixels from `from` to `to`, further on in the same output, where `room` pixels
// are left; the source may run into the copy itself when it starts less than eight pixels before.
inline void copy_string(std::uint8_t* to, const std::uint8_t* from, std::size_t length,
                        std::size_t room) {
    if (to - from >= 8 && length + 8 <= room) {
        // Whole words, each read from pixels written before it; the last one may write up to
        // seven pixels past the string, which the next strings overwrite.
        for (std::size_t done = 0; done < length; done += 8) {
            std::memcpy(to + done, from + done, 8);
        }
        return;
    }
    const std::size_t copied = length < room ? length : room;
    for (std::size_t done = 0; done < copied; ++done) {
        to[done] = from[done];
    }
}

} // namespace

long long lzw_data_allowance(long long pixels) {
    return pixels * 36 / 8 * 256 / 255 + 4096;
}

// Every string of the table has been written out before, whole, where its code was decoded: an
// entry is where that was (the string before it and the first pixel of the next), so that a code
// is one copy from the output, forward, and a clear code only resets a few counters.
LzwResult decode_lzw(std::FILE* file, int minimum_code_size, std::uint8_t* pixels,
                     std::size_t count, long long allowance) {
    if (minimum_code_size < 0 || minimum_code_size > 8) {
        return {LzwStop::bad_code_size, 0};
    }
    SubBlocks data(file, allowance);
    const int clear_code = 1 << minimum_code_size;
    const int end_code = clear_code + 1;
    // giflib's count, which sets the code width: the next entry plus two, counted on every code.
    int running_code = end_code + 1;
    int code_bits = minimum_code_size + 1;
    int code_limit = 1 << code_bits;
    int next_entry = clear_code + 2;
    std::array<std::uint32_t, table_size> starts{};
    std::array<std::uint16_t, table_size> lengths{};
    bool has_last = false; // a string decoded since the last clear code
    std::size_t last_start = 0;
    std::size_t last_length = 0;
    long long clears = 0;
    std::size_t done = 0;
    while (done < count) {
        if (!data.have(code_bits)) {
            return {data.stop(), done};
        }
        const int code = static_cast<int>(data.take(code_bits));
        if (running_code < table_size + 1 && ++running_code > code_limit &&
            code_bits < max_code_bits) {
            code_limit <<= 1;
            ++code_bits;
        }
        std::size_t length = 1;
        if (code < clear_code) {
            pixels[done] = static_cast<std::uint8_t>(code);
        } else if (code == clear_code) {
            if (++clears > max_clears_without_pixel) {
                return {LzwStop::clear_code_flood, done};
            }
            running_code = end_code + 1;
            code_bits = minimum_code_size + 1;
            code_limit = 1 << code_bits;
            next_entry = clear_code + 2;
            has_last = false;
            continue;
        } else if (code == end_code) {
            return {LzwStop::end_code_too_soon, done};
        } else if (code < next_entry) {
            length = lengths[static_cast<std::size_t>(code)];
            copy_string(pixels + done, pixels + starts[static_cast<std::size_t>(code)], length,
                        count - done);
        } else if (code == next_entry && has_last) {
            // The entry being made: the last string and its own first pixel.
            length = last_length + 1;
            copy_string(pixels + done, pixels + last_start, length, count - done);
        } else {
            return {LzwStop::invalid_code, done};
        }
        if (has_last && next_entry < table_size) {
            starts[static_cast<std::size_t>(next_entry)] = static_cast<std::uint32_t>(last_start);
            lengths[static_cast<std::size_t>(next_entry)] =
                static_cast<std::uint16_t>(last_length + 1);
            ++next_entry;
        }
        has_last = true;
        last_start = done;
        last_length = length;
        done += length;
        clears = 0;
    }
    return {data.skip_rest(), count};
}

} // namespace imagelib
