#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// File names are the system's bytes, which need not be valid UTF-8. Read as characters, each
// valid UTF-8 sequence gives its code point, and each byte that belongs to none gives the lone
// low surrogate U+DC80..U+DCFF that stands for it: a code that no valid sequence gives, so that
// such a byte is told apart from every character and turns back into itself.
namespace oslib {

constexpr char32_t escaped_byte_base = 0xDC00;

// The character at name[at]; moves at past it.
char32_t next_name_character(std::string_view name, std::size_t& at);

// All the characters of a name.
std::u32string name_characters(std::string_view name);

} // namespace oslib
