#include "frame/temporary_name.h"

#include <QString>
#include <climits>
#include <gtest/gtest.h>

namespace {

using frame::files::hiddenNameBeside;

TEST(HiddenNameBeside, KeepsAShortNameWhole) {
    EXPECT_EQ(hiddenNameBeside("/dossier/chat.gif", ".abc.tmp"), "/dossier/.chat.gif.abc.tmp");
    EXPECT_EQ(hiddenNameBeside("chat.gif", ".tmp"), ".chat.gif.tmp");
}

// A name near the longest a file may have still gets a hidden name that fits, cut between
// characters: "é" takes two bytes in UTF-8 and is never halved.
TEST(HiddenNameBeside, CutsALongNameBetweenCharactersToFit) {
    struct Case {
        const char* what;
        QByteArray name;
    };
    const Case cases[] = {
        {"ASCII", QByteArray(250, 'n')},
        {"two-byte letters", QByteArray("n") + QByteArray("\xc3\xa9").repeated(126)},
        {"four-byte letters", QByteArray("\xf0\x90\x8c\xb2").repeated(63)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray hidden = hiddenNameBeside("/dossier/" + c.name, ".XXXXXX.tmp");
        ASSERT_TRUE(hidden.startsWith("/dossier/."));
        const QByteArray name = hidden.mid(9);
        EXPECT_LE(name.size(), NAME_MAX);
        EXPECT_GE(name.size(), NAME_MAX - 3);
        EXPECT_TRUE(name.endsWith(".XXXXXX.tmp"));
        const QByteArray kept = name.mid(1, name.size() - 12);
        EXPECT_TRUE(c.name.startsWith(kept));
        EXPECT_TRUE(QString::fromUtf8(kept).toUtf8() == kept) << "a character was cut in half";
    }
}

} // namespace
