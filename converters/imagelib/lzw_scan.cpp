#include "imagelib/lzw_scan.h"

#include <array>
#include <cstdint>
#include <optional>

namespace imagelib {

namespace {

constexpr int max_code_bits = 12;
constexpr int table_size = 1 << max_code_bits;

// Clear codes that follow a clear code (or open the data) without a pixel between them. An
// encoder writes one at the start and one when its table is full; a few per row is already more
// than any writes. Past this many the data is taken as hostile: decoding them would cost about
// a microsecond each.
constexpr long long max_empty_clears = 65536;

// The bytes of the data sub-blocks, one at a time, within the allowance.
class BlockBytes {
public:
    BlockBytes(std::FILE* file, long long allowance) : file_(file), allowance_(allowance) {}

    // The next byte, or nothing with `stop` set to why there is none.
    std::optional<std::uint8_t> next() {
        if (position_ == length_ && !read_block()) {
            return std::nullopt;
        }
        return block_[position_++];
    }
    LzwScan stop() const { return stop_; }

private:
    bool read_block() {
        const int length = std::getc(file_);
        if (length == EOF) {
            stop_ = LzwScan::file_ends;
            return false;
        }
        if (length == 0) {
            stop_ = LzwScan::empty_block;
            return false;
        }
        allowance_ -= length + 1;
        if (allowance_ < 0) {
            stop_ = LzwScan::over_allowance;
            return false;
        }
        if (std::fread(block_.data(), 1, static_cast<std::size_t>(length), file_) !=
            static_cast<std::size_t>(length)) {
            stop_ = LzwScan::file_ends;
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
    LzwScan stop_ = LzwScan::decodable;
};

} // namespace

// The code widths and the growth of the table follow giflib's decoder step by step, so that the
// pass refuses only data that giflib would refuse too, or would spend seconds on.
LzwScan scan_lzw_data(std::FILE* file, int minimum_code_size, long long pixels,
                      long long allowance) {
    if (minimum_code_size < 0 || minimum_code_size > 8) {
        return LzwScan::decodable; // refused by giflib already
    }
    BlockBytes bytes(file, allowance);
    const int clear_code = 1 << minimum_code_size;
    const int end_code = clear_code + 1;
    int running_code = end_code + 1; // giflib's count: the next code to add, plus two
    int code_bits = minimum_code_size + 1;
    int code_limit = 1 << code_bits;
    int next_entry = clear_code + 2;                 // the first code not in the table
    std::array<std::uint16_t, table_size> lengths{}; // the pixels each code in the table gives
    int last_length = 0;                             // 0: no code since the clear
    long long empty_clears = 0;
    std::uint32_t bit_buffer = 0;
    int buffered_bits = 0;
    while (pixels > 0) {
        while (buffered_bits < code_bits) {
            const std::optional<std::uint8_t> byte = bytes.next();
            if (!byte) {
                return bytes.stop();
            }
            bit_buffer |= static_cast<std::uint32_t>(*byte) << buffered_bits;
            buffered_bits += 8;
        }
        const int code = static_cast<int>(bit_buffer & ((1u << code_bits) - 1));
        bit_buffer >>= code_bits;
        buffered_bits -= code_bits;
        if (running_code < table_size + 1 && ++running_code > code_limit &&
            code_bits < max_code_bits) {
            code_limit <<= 1;
            ++code_bits;
        }
        if (code == end_code) {
            return LzwScan::end_code_too_soon;
        }
        if (code == clear_code) {
            if (last_length == 0 && ++empty_clears > max_empty_clears) {
                return LzwScan::clear_code_flood;
            }
            running_code = end_code + 1;
            code_bits = minimum_code_size + 1;
            code_limit = 1 << code_bits;
            next_entry = clear_code + 2;
            last_length = 0;
            continue;
        }
        int length = 0;
        if (code < clear_code) {
            length = 1;
        } else if (code < next_entry) {
            length = lengths[static_cast<std::size_t>(code)];
        } else if (code == next_entry && last_length > 0) {
            length = last_length + 1; // the string being added, used at once
        } else {
            return LzwScan::decodable; // a code out of the table: giflib judges
        }
        if (last_length > 0 && next_entry < table_size && next_entry == running_code - 2) {
            lengths[static_cast<std::size_t>(next_entry++)] =
                static_cast<std::uint16_t>(last_length + 1);
        }
        last_length = length;
        pixels -= length;
    }
    return LzwScan::decodable;
}

} // namespace imagelib
