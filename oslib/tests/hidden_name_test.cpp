#include "oslib/hidden_name.h"

#include <QString>
#include <climits>
#include <gtest/gtest.h>
#include <string>

namespace {

using oslib::hidden_name_beside;

TEST(HiddenNameBeside, KeepsAShortNameWhole) {
    EXPECT_EQ(hidden_name_beside("/dossier/chat.gif", ".abc.tmp"), "/dossier/.chat.gif.abc.tmp");
    EXPECT_EQ(hidden_name_beside("chat.gif", ".tmp"), ".chat.gif.tmp");
}

std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int k = 0; k < times; ++k) {
        result += text;
    }
    return result;
}

// A name near the longest a file may have still gets a hidden name that fits, cut between
// characters: "é" takes two bytes in UTF-8 and is never halved.
TEST(HiddenNameBeside, CutsALongNameBetweenCharactersToFit) {
    struct Case {
        const char* what;
        std::string name;
    };
    const Case cases[] = {
        {"ASCII", std::string(250, 'n')},
        {"two-byte letters", "n" + repeated("\xc3\xa9", 126)},
        {"four-byte letters", repeated("\xf0\x90\x8c\xb2", 63)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string hidden = hidden_name_beside("/dossier/" + c.name, ".XXXXXX.tmp");
        ASSERT_TRUE(hidden.starts_with("/dossier/."));
        const std::string name = hidden.substr(9);
        EXPECT_LE(name.size(), static_cast<std::size_t>(NAME_MAX));
        EXPECT_GE(name.size(), static_cast<std::size_t>(NAME_MAX - 3));
        EXPECT_TRUE(name.ends_with(".XXXXXX.tmp"));
        const std::string kept = name.substr(1, name.size() - 12);
        EXPECT_TRUE(c.name.starts_with(kept));
        const QByteArray keptBytes = QByteArray::fromStdString(kept);
        EXPECT_TRUE(QString::fromUtf8(keptBytes).toUtf8() == keptBytes)
            << "a character was cut in half";
    }
}

} // namespace
