#include "oslib/name_characters.h"

namespace oslib {

char32_t next_name_character(std::string_view name, std::size_t& at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(name[at + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    std::size_t length = 0;
    char32_t c = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        smallest = 0x10000;
    }
    bool valid = length != 0 && at + length <= name.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
        valid = (byte(k) & 0xC0) == 0x80;
        c = c << 6 | (byte(k) & 0x3F);
    }
    // Overlong forms, surrogates and codes past Unicode are no characters.
    if (!valid || c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++at;
        return escaped_byte_base + lead;
    }
    at += length;
    return c;
}

std::u32string name_characters(std::string_view name) {
    std::u32string characters;
    characters.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        characters.push_back(next_name_character(name, at));
    }
    return characters;
}

} // namespace oslib
