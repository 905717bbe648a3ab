#include "frame/text.h"

#include <gtest/gtest.h>

namespace {

struct SeparatorCase {
    const char* text;
    qsizetype start;
    qsizetype expected;
};

TEST(LastSeparator, FindsTheLastBackslashAtOrBeforeStart) {
    const SeparatorCase cases[] = {
        {"", 0, 0},
        {"", 5, 0},
        {"c:\\a\\b.gif", 0, 0},
        {"c:\\a\\b.gif", -3, 0},
        {"c:\\a\\b.gif", 10, 5},
        {"c:\\a\\b.gif", 100, 5}, // a start past the end counts from the end
        {"c:\\a\\b.gif", 5, 5},   // the position itself is included
        {"c:\\a\\b.gif", 4, 3},   // start below the length
        {"c:\\a\\b.gif", 2, 0},
        {"c:\\temp\\", 8, 8}, // text ending with a backslash
        {"\\", 1, 1},         // only a backslash
        {"\\chat.gif", 9, 1},
        {"/home/anne/chat.gif", 19, 0}, // "/" and ":" are no separators
        {"c:chat.gif", 10, 0},
    };
    for (const SeparatorCase& c : cases) {
        EXPECT_EQ(frame::lastSeparator(QString::fromUtf8(c.text), c.start), c.expected)
            << "text \"" << c.text << "\" start " << c.start;
    }
}

TEST(LastSeparator, CountsCharactersNotBytes) {
    EXPECT_EQ(frame::lastSeparator(QStringLiteral("é\\à\\ü"), 5), 4);
    EXPECT_EQ(frame::lastSeparator(QStringLiteral("é\\à\\ü"), 3), 2);
}

} // namespace
