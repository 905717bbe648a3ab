#include "oslib/name_pattern.h"

#include "oslib/case_folding.h"
#include "oslib/name_characters.h"

#include <utility>

namespace oslib {

namespace {

std::u32string folded_characters(std::string_view name) {
    std::u32string folded = name_characters(name);
    for (char32_t& c : folded) {
        c = fold_case(c);
    }
    return folded;
}

} // namespace

CaseFreeName::CaseFreeName(std::string bytes)
    : name(std::move(bytes)), folded(folded_characters(name)) {}

namespace {

bool is_digit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// The end of the run of digits that starts at from.
std::size_t digits_end(std::u32string_view text, std::size_t from) {
    while (from < text.size() && is_digit(text[from])) {
        ++from;
    }
    return from;
}

// Compares two runs of digits by their value: leading zeros aside, the longer is the larger.
int compare_numbers(std::u32string_view a, std::u32string_view b) {
    const auto significant = [](std::u32string_view digits) {
        const std::size_t first = digits.find_first_not_of(U'0');
        return first == digits.npos ? std::u32string_view() : digits.substr(first);
    };
    a = significant(a);
    b = significant(b);
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    return a.compare(b);
}

// Character by character, a run of digits taken as one number.
int compare_as_read(std::u32string_view a, std::u32string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            const std::size_t a_end = digits_end(a, i);
            const std::size_t b_end = digits_end(b, j);
            const int by_value = compare_numbers(a.substr(i, a_end - i), b.substr(j, b_end - j));
            if (by_value != 0) {
                return by_value;
            }
            i = a_end;
            j = b_end;
        } else if (a[i] != b[j]) {
            return a[i] < b[j] ? -1 : 1;
        } else {
            ++i;
            ++j;
        }
    }
    return i < a.size() ? 1 : j < b.size() ? -1 : 0;
}

} // namespace

bool operator<(const CaseFreeName& a, const CaseFreeName& b) {
    if (const int as_read = compare_as_read(a.folded, b.folded); as_read != 0) {
        return as_read < 0;
    }
    const int by_folded = a.folded.compare(b.folded);
    return by_folded != 0 ? by_folded < 0 : a.name < b.name;
}

NamePattern::NamePattern(std::string_view pattern) : folded_(folded_characters(pattern)) {}

bool NamePattern::matches_folded(std::u32string_view text) const {
    const std::u32string& glob = folded_;
    std::size_t t = 0;
    std::size_t g = 0;
    std::size_t star_at = std::u32string::npos; // position in glob just after the last "*"
    std::size_t resume_at = 0;                  // position in text that this "*" covers up to
    while (t < text.size()) {
        if (g < glob.size() && glob[g] == U'*') {
            star_at = ++g;
            resume_at = t;
        } else if (g < glob.size() && (glob[g] == U'?' || glob[g] == text[t])) {
            ++g;
            ++t;
        } else if (star_at != std::u32string::npos) {
            g = star_at;
            t = ++resume_at;
        } else {
            return false;
        }
    }
    while (g < glob.size() && glob[g] == U'*') {
        ++g;
    }
    return g == glob.size();
}

} // namespace oslib
