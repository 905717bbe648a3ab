#include "oslib/case_folding.h"
#include "oslib/name_pattern.h"

#include <QChar>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(NamePattern, MatchesStarAndQuestionMarkWithoutRegardToCase) {
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.gif", "Chat.GIF", true},
        {"?.gif", "a.gif", true},
        {"?.gif", "ab.gif", false},
        {"a*b*c", "AxxBxxC", true},
        {"a*b*c", "AxxBxxCx", false},
        {"*", "", true},
        {"", "a", false},
        {"été*", "Été.GIF", true},       // Latin with accents
        {"ωΜΈΓΑ.*", "Ωμέγα.gif", true},  // Greek, with a tonos
        {"ΣΟΦΟΣ", "σοφος", true},        // capital sigma folds with the final one
        {"жУК.gi?", "Жук.gif", true},    // Cyrillic
        {"\u1e9e*", "\u00df.gif", true}, // capital sharp s
        {"k*", "\u212a.gif", true},      // the Kelvin sign is a K
        {"?.gif", "\u00e9.gif", true},   // "?" is one character, not one byte
        {"?.gif", "\xf0\x9f\x90\x88.gif", true},
        {"\xff*", "\xff.gif", true},     // a byte that is not UTF-8 matches itself...
        {"\xff*", "\xfe.gif", false},    // ...and nothing else,
        {"\u00ff*", "\xff.gif", false},  // not the character of that number,
        {"?.gif", "\xff.gif", true},     // and counts as one character
        {"\xed\xb3\xbf", "\xff", false}, // an encoded surrogate is three such bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(oslib::NamePattern(c.pattern).matches(c.name), c.matches)
            << c.pattern << " on " << c.name;
    }
}

// One folding for the whole suite, Unicode's simple one, which Qt applies too.
TEST(CaseFolding, AgreesWithQtForEveryCharacter) {
    int differences = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        const char32_t qt = QChar::toCaseFolded(c);
        if (oslib::fold_case(c) != qt && ++differences <= 10) {
            ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c) << " folds to U+"
                          << static_cast<unsigned>(oslib::fold_case(c)) << ", Qt gives U+"
                          << static_cast<unsigned>(qt);
        }
    }
    EXPECT_EQ(differences, 0);
}

// The names in the case-free order that listings and batches follow.
std::vector<std::string> in_case_free_order(const std::vector<std::string>& names) {
    std::vector<oslib::CaseFreeName> keyed(names.begin(), names.end());
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> sorted;
    for (const oslib::CaseFreeName& name : keyed) {
        sorted.push_back(name.name);
    }
    return sorted;
}

TEST(CaseFreeOrder, SortsByFoldedCharactersThenBytes) {
    std::vector<std::string> names{
        "b.gif", "\xc3\x89t\xc3\xa9.gif", "B.gif", "a.gif", "\xff.gif", "ab.gif",
        "A.gif", "\xc3\xa9t\xc3\xa9.gif"};
    EXPECT_EQ(
        in_case_free_order(names),
        (std::vector<std::string>{"A.gif", "a.gif", "ab.gif", "B.gif", "b.gif",
                                  "\xc3\x89t\xc3\xa9.gif", "\xc3\xa9t\xc3\xa9.gif", "\xff.gif"}));
}

// Numbers by their value, as a reader orders them; zeros before a number or letter case decide
// only between names that are otherwise alike.
TEST(CaseFreeOrder, RunsOfDigitsCompareAsNumbers) {
    std::vector<std::string> names{"img10.gif", "img2.gif",  "IMG1.gif", "img02.gif",
                                   "img.gif",   "img2b.gif", "img2.GIF", "img9x.gif",
                                   "1000",      "999",       "img_2"};
    EXPECT_EQ(
        in_case_free_order(names),
        (std::vector<std::string>{"999", "1000", "img.gif", "IMG1.gif", "img02.gif", "img2.GIF",
                                  "img2.gif", "img2b.gif", "img9x.gif", "img10.gif", "img_2"}));
}

} // namespace
