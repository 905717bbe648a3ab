#include "imagelib/gif/lzw_scan.h"

#include <algorithm>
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

// The bits of the data sub-blocks, lowest first, within the allowance.
class BlockBits {
public:
    BlockBits(std::FILE* file, long long allowance) : file_(file), allowance_(allowance) {}

    // Takes the next `width` bits, once the data has them; nothing, with `stop` set to why, when
    // it has not. The buffer is topped up several bytes at a time, so that most codes find their
    // bits there; a block is read only once its bytes are wanted.
    std::optional<std::uint32_t> take(int width) {
        if (buffered_ < width) {
            top_up();
            if (buffered_ < width) {
                return std::nullopt;
            }
        }
        const auto bits = static_cast<std::uint32_t>(buffer_ & ((std::uint64_t{1} << width) - 1));
        buffer_ >>= width;
        buffered_ -= width;
        return bits;
    }
    LzwScan stop() const { return stop_; }

private:
    void top_up() {
        while (buffered_ <= 56) {
            if (position_ == length_ && !read_block()) {
                return;
            }
            buffer_ |= std::uint64_t{block_[position_++]} << buffered_;
            buffered_ += 8;
        }
    }

    bool read_block() {
        if (stop_ != LzwScan::decodable) {
            return false;
        }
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
    std::uint64_t buffer_ = 0;
    int buffered_ = 0;
    // Why the data has no more bytes, once it has none.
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
    BlockBits bits(file, allowance);
    const int clear_code = 1 << minimum_code_size;
    const int end_code = clear_code + 1;
    int running_code = end_code + 1; // giflib's count: the next code to add, plus two
    int code_bits = minimum_code_size + 1;
    int code_limit = 1 << code_bits;
    int next_entry = clear_code + 2; // the first code not in the table
    // The pixels each code in the table gives: one for each literal, whose codes come first, so
    // that a literal and a string are looked up alike.
    std::array<std::uint16_t, table_size> lengths{};
    std::fill_n(lengths.begin(), clear_code, std::uint16_t{1});
    int last_length = 0; // 0: no code since the clear
    long long empty_clears = 0;
    while (pixels > 0) {
        const std::optional<std::uint32_t> taken = bits.take(code_bits);
        if (!taken) {
            return bits.stop();
        }
        const int code = static_cast<int>(*taken);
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
        if (code < next_entry) {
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
