#include "file_patterns.h"

#include "failure.h"

#include <algorithm>
#include <optional>

namespace imagelib {

namespace {

// The lower-case form of a letter of the Latin, Greek and Cyrillic alphabets (what file names
// written in European languages hold), by fixed rules rather than by the locale, so that names
// match alike whatever locale the process runs under, or none.
char32_t lower_case(char32_t c) {
    const auto in = [c](char32_t first, char32_t last) { return c >= first && c <= last; };
    // Ranges where capitals and small letters alternate, the capital first on an even or odd code.
    const auto pairs = [&](char32_t first, char32_t last) {
        return in(first, last) && (c - first) % 2 == 0 ? c + 1 : c;
    };
    if (in(U'A', U'Z') || (in(0xC0, 0xDE) && c != 0xD7) || in(0x391, 0x3AB) || in(0x410, 0x42F)) {
        return c == 0x3A2 ? c : c + 32;
    }
    if (c < 0x100) {
        return c;
    }
    if (c == 0x178) {
        return 0xFF; // Ÿ
    }
    if (in(0x400, 0x40F)) {
        return c + 80;
    }
    if (c == 0x386) {
        return 0x3AC;
    }
    if (in(0x388, 0x38A)) {
        return c + 37;
    }
    if (c == 0x38C) {
        return 0x3CC;
    }
    if (in(0x38E, 0x38F)) {
        return c + 63;
    }
    for (const auto& [first, last] : {std::pair<char32_t, char32_t>{0x100, 0x12F},
                                      {0x132, 0x137},
                                      {0x139, 0x148},
                                      {0x14A, 0x177},
                                      {0x179, 0x17E},
                                      {0x460, 0x481},
                                      {0x48A, 0x4BF},
                                      {0x4C1, 0x4CE},
                                      {0x4D0, 0x52F},
                                      {0x1E00, 0x1E95},
                                      {0x1EA0, 0x1EFF}}) {
        if (in(first, last)) {
            return pairs(first, last);
        }
    }
    return c;
}

// Decodes one UTF-8 character at `text[at]`; returns it and moves `at` past it. A byte that does
// not start a valid character stands for itself, as a code no character has (0x110000 and up),
// so that names which are not UTF-8 still match byte for byte.
char32_t next_character(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
    const unsigned first = byte(at);
    const std::size_t length = first < 0x80                    ? 1
                               : first >= 0xC2 && first < 0xE0 ? 2
                               : first >= 0xE0 && first < 0xF0 ? 3
                               : first >= 0xF0 && first < 0xF5 ? 4
                                                               : 0;
    if (length == 1) {
        ++at;
        return first;
    }
    char32_t c = length == 0 ? 0 : first & (0x7F >> length);
    bool valid = length != 0 && at + length <= text.size();
    for (std::size_t index = 1; valid && index < length; ++index) {
        valid = (byte(at + index) & 0xC0) == 0x80;
        c = c << 6 | (byte(at + index) & 0x3F);
    }
    // Overlong forms, surrogates and codes past Unicode are not valid characters.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && c >= least[length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    if (!valid) {
        ++at;
        return 0x110000 + first;
    }
    at += length;
    return c;
}

// The text as characters in lower case.
std::u32string folded(std::string_view text) {
    std::u32string result;
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        result.push_back(lower_case(next_character(text, at)));
    }
    return result;
}

bool matches(std::u32string_view pattern, std::u32string_view name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::optional<std::size_t> star;
    std::size_t star_name = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            star = p++;
            star_name = n;
        } else if (star) {
            p = *star + 1;
            n = ++star_name;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*') {
        ++p;
    }
    return p == pattern.size();
}

bool has_wildcards(std::string_view text) {
    return text.find_first_of("*?") != text.npos;
}

} // namespace

bool matches_ignoring_case(std::string_view pattern, std::string_view name) {
    return matches(folded(pattern), folded(name));
}

std::vector<std::filesystem::path> expand_argument(const std::string& argument) {
    std::error_code error;
    const std::filesystem::path path(argument);
    const std::string name_pattern = path.filename().string();
    if (std::filesystem::exists(path, error) || !has_wildcards(name_pattern) ||
        has_wildcards(path.parent_path().string())) {
        return {path};
    }
    const std::filesystem::path folder = path.parent_path();
    // Hidden names match only a pattern that starts with a dot, as in a shell; this also keeps
    // the converters' own temporary files out of a listing.
    const bool hidden_wanted = name_pattern.starts_with('.');
    std::vector<std::filesystem::path> found;
    for (const auto& entry :
         std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
        const std::string name = entry.path().filename().string();
        if ((hidden_wanted || !name.starts_with('.')) && entry.is_regular_file(error) &&
            matches_ignoring_case(name_pattern, name)) {
            found.push_back(folder / name);
        }
    }
    if (found.empty()) {
        throw Failure("aucun fichier ne correspond à ce motif");
    }
    // Names that differ only in case come in byte order, so that the order never varies.
    std::sort(found.begin(), found.end(), [](const auto& left, const auto& right) {
        const std::string left_name = left.filename().string();
        const std::string right_name = right.filename().string();
        const std::u32string left_folded = folded(left_name);
        const std::u32string right_folded = folded(right_name);
        return left_folded != right_folded ? left_folded < right_folded : left_name < right_name;
    });
    return found;
}

} // namespace imagelib
