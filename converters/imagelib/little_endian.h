#pragma once

#include <cstdint>
#include <vector>

namespace imagelib {

// Appends whole numbers in little-endian order, as BMP and WPG store them.
class LittleEndianBytes {
public:
    void byte(unsigned value) { bytes_.push_back(static_cast<std::uint8_t>(value)); }
    void word(unsigned value) {
        byte(value & 0xFF);
        byte((value >> 8) & 0xFF);
    }
    void dword(std::uint32_t value) {
        word(value & 0xFFFF);
        word(value >> 16);
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace imagelib
