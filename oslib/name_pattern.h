#pragma once

#include <string>
#include <string_view>

namespace oslib {

// A file name as it is matched and sorted without regard to case: its bytes, and its characters
// (see name_characters.h) case-folded.
struct CaseFreeName {
    explicit CaseFreeName(std::string bytes);

    std::string name;
    std::u32string folded;
};

// By the folded characters, a run of the digits 0 to 9 counting as one number ("2.gif" before
// "10.gif", as a reader orders them); names that differ only in case or in the zeros before a
// number come in byte order, so that the order never varies.
bool operator<(const CaseFreeName& a, const CaseFreeName& b);

// A file name pattern of "*" (any run of characters) and "?" (one character), matched character
// by character without regard to case. A byte that is not UTF-8 matches only itself.
class NamePattern {
public:
    explicit NamePattern(std::string_view pattern);

    bool matches(const CaseFreeName& name) const { return matches_folded(name.folded); }
    bool matches(std::string_view name) const { return matches(CaseFreeName(std::string(name))); }
    // For a name's characters already case-folded (CaseFreeName::folded).
    bool matches_folded(std::u32string_view text) const;

private:
    std::u32string folded_;
};

} // namespace oslib
