#include "oslib/name_pattern.h"

#include "oslib/case_folding.h"
#include "oslib/name_characters.h"

#include <algorithm>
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

bool operator<(const CaseFreeName& a, const CaseFreeName& b) {
    const int by_folded = a.folded.compare(b.folded);
    return by_folded != 0 ? by_folded < 0 : a.name < b.name;
}

void sort_ignoring_case(std::vector<std::string>& names) {
    std::vector<CaseFreeName> keyed;
    keyed.reserve(names.size());
    for (std::string& name : names) {
        keyed.emplace_back(std::move(name));
    }
    std::sort(keyed.begin(), keyed.end());
    for (std::size_t k = 0; k < names.size(); ++k) {
        names[k] = std::move(keyed[k].name);
    }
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
