#include "oslib/hidden_name.h"

#include "oslib/path_separators.h"

#include <cstdint>
#include <random>

namespace oslib {

namespace {

// NAME_MAX of Linux's file systems, in bytes; Windows counts 255 UTF-16 units, never more than
// the same name's UTF-8 bytes.
constexpr std::size_t longest_name = 255;

} // namespace

std::string hidden_name_beside(std::string_view target, std::string_view suffix) {
    const std::size_t slash = last_separator(target);
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : target.substr(0, slash + 1);
    std::string_view name = slash == std::string_view::npos ? target : target.substr(slash + 1);
    const std::size_t room = longest_name - 1 - suffix.size();
    if (name.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        name = name.substr(0, cut);
    }
    std::string hidden;
    hidden.reserve(folder.size() + 1 + name.size() + suffix.size());
    hidden.append(folder).append(1, '.').append(name).append(suffix);
    return hidden;
}

std::string random_hidden_suffix() {
    thread_local std::mt19937 generator(std::random_device{}());
    auto value = static_cast<std::uint32_t>(generator());
    std::string digits;
    do {
        digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36]);
        value /= 36;
    } while (value != 0);
    return '.' + digits + ".tmp";
}

} // namespace oslib
