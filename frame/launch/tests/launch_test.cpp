#include "frame/failure.h"
#include "frame/files/paths.h"
#include "frame/launch/launch.h"
#include "frame/testing/sandbox.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using frame::testing::Sandbox;

TEST(CommandLine, JoinsFolderConverterAndArgumentsWithSingleBlanks) {
    struct Case {
        QStringList arguments;
        QString expected;
    };
    const Case cases[] = {
        {{}, "C:\\Conv\\Gif2bmp.exe"},
        {{"C:\\Conv\\temp.gif", "c:\\windows\\temp\\GifBmp\\photo.bmp"},
         "C:\\Conv\\Gif2bmp.exe C:\\Conv\\temp.gif c:\\windows\\temp\\GifBmp\\photo.bmp"},
        {{"", "chat.jpg"}, "C:\\Conv\\Gif2bmp.exe  chat.jpg"},
        {{"a b", "c"}, "C:\\Conv\\Gif2bmp.exe a b c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frame::commandLine("C:\\Conv", "Gif2bmp.exe", c.arguments), c.expected);
    }
}

TEST(Launch, ConverterThatCannotStartFailsWithItsErrorNumberAndStartsNothing) {
    Sandbox sandbox;
    sandbox.writeFile("program/notaprogram.exe", "just text, no program\n");
    QFile::setPermissions(sandbox.programFolderNative() + "/notaprogram.exe",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    sandbox.writeFile("program/notallowed.exe", "#!/bin/sh\n");

    struct Case {
        const char* converter;
        int number;
    };
    const Case cases[] = {{"missing.exe", 2}, {"notallowed.exe", 13}, {"notaprogram.exe", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.converter);
        const int before = frame::runningConverters();
        try {
            frame::launchConverter(sandbox.programFolder(), c.converter, {"x"},
                                   frame::WindowMode::Hidden);
            ADD_FAILURE() << "the launch should have failed";
        } catch (const frame::Failure& failure) {
            EXPECT_EQ(failure.number(), c.number);
            EXPECT_FALSE(failure.description().isEmpty());
        }
        EXPECT_EQ(frame::runningConverters(), before);
    }
}

TEST(Launch, EachArgumentArrivesWholeAndRunsNothing) {
    Sandbox sandbox;
    sandbox.installRecorder("conv.exe");
    const QString work = sandbox.makeFolder("work");
    QDir::setCurrent(work);
    const QStringList hostile = {
        "a b c.gif",          "quote\"d'.gif",           "semi;colon.gif",    "$(touch pwned1).gif",
        "`touch pwned2`.gif", "amp & pipe | star *.gif", "-leading-dash.gif", "accentué ключ.gif",
    };
    const frame::Converter converter = frame::launchConverter(
        sandbox.programFolder(), "conv.exe", hostile, frame::WindowMode::NormalWithFocus);
    EXPECT_EQ(converter.windowMode(), frame::WindowMode::NormalWithFocus);

    const auto calls = sandbox.calls("conv.exe");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, hostile);
    EXPECT_EQ(calls[0].folder, work);
    EXPECT_TRUE(converter.hasEnded());
    EXPECT_FALSE(QFile::exists(work + "/pwned1"));
    EXPECT_FALSE(QFile::exists(work + "/pwned2"));
}

TEST(Launch, WindowsPathsBecomeNativeAndEmptyArgumentsAreLeftOut) {
    Sandbox sandbox;
    sandbox.installRecorder("conv.exe");
    const QString native = sandbox.writeFile("images/Photo.gif", "GIF");
    const QString windows = frame::paths::toWindows(native);
    const frame::Converter converter = frame::launchConverter(
        sandbox.programFolder(), "conv.exe",
        {"-q75", "", windows, "c:\\windows\\temp\\x.gif", "*.gif"}, frame::WindowMode::Hidden);
    EXPECT_EQ(converter.commandLine(), sandbox.programFolder() + "\\conv.exe -q75  " + windows +
                                           " c:\\windows\\temp\\x.gif *.gif");

    const auto calls = sandbox.calls("conv.exe");
    ASSERT_EQ(calls.size(), 1u);
    const QStringList expected = {"-q75", native,
                                  frame::paths::driveFolder('c') + "/windows/temp/x.gif", "*.gif"};
    EXPECT_EQ(calls[0].arguments, expected);
}

TEST(Launch, ConverterOutlivesItsHandleAndIsReapedWhenItEnds) {
    Sandbox sandbox;
    sandbox.installScript("slow.exe", "sleep 0.3");
    {
        const frame::Converter converter = frame::launchConverter(
            sandbox.programFolder(), "slow.exe", {}, frame::WindowMode::Hidden);
        EXPECT_FALSE(converter.hasEnded());
    }
    EXPECT_EQ(frame::runningConverters(), 1);
    frame::testing::waitForConverters();
    EXPECT_EQ(frame::runningConverters(), 0);
}

// How a converter ended and what it said reach the program, however much it writes: its output
// goes to a file as it comes, never to a pipe that nobody reads.
TEST(Launch, ConverterEndAndMessagesAreKept) {
    Sandbox sandbox;
    struct Case {
        const char* script;
        bool succeeded;
        QString messages; // the start of them
    };
    const Case cases[] = {
        {"echo fait", true, "fait"},
        {"echo \"conv.exe : « $1 » n'est pas une image GIF\" >&2\nexit 1", false,
         "conv.exe : « a.gif » n'est pas une image GIF"},
        {"printf 'un\\r\\n\\n  deux  \\n' >&2\nexit 1", false, "un\ndeux"},
        {"exit 3", false, "conv.exe s'est terminé avec le code 3."},
        {"kill -9 $$", false, "conv.exe a été arrêté par le signal 9."},
        // Megabytes on both outputs: the converter still finishes; the first 64 KiB are kept.
        {"yes 'ligne de sortie' | head -n 400000\nyes 'ligne d erreur' | head -n 400000 >&2\n"
         "exit 1",
         false, "ligne de sortie\nligne de sortie"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        sandbox.installScript("conv.exe", c.script);
        const frame::Converter converter = frame::launchConverter(
            sandbox.programFolder(), "conv.exe", {"a.gif"}, frame::WindowMode::Hidden);
        frame::testing::waitForConverters();
        ASSERT_TRUE(converter.hasEnded());
        EXPECT_EQ(converter.succeeded(), c.succeeded);
        EXPECT_TRUE(converter.messages().startsWith(c.messages))
            << converter.messages().left(200).toStdString();
        EXPECT_LE(converter.messages().size(), 64 * 1024 + 1);
    }
}

TEST(Launch, WatchReportsTheEndOnceWhileEventsRun) {
    Sandbox sandbox;
    sandbox.installScript("conv.exe", "sleep 0.3\nexit 1");
    QObject owner;
    int calls = 0;
    bool succeeded = true;
    new frame::ConverterWatch(
        frame::launchConverter(sandbox.programFolder(), "conv.exe", {}, frame::WindowMode::Hidden),
        [&](const frame::Converter& ended) {
            ++calls;
            succeeded = ended.succeeded();
        },
        &owner);
    EXPECT_EQ(calls, 0); // the launch returned at once
    EXPECT_TRUE(frame::testing::processEventsUntil([&] { return calls > 0; }));
    EXPECT_FALSE(succeeded);
    // It reported once and then went away.
    EXPECT_TRUE(frame::testing::processEventsUntil(
        [&] { return owner.findChildren<frame::ConverterWatch*>().isEmpty(); }));
    EXPECT_EQ(calls, 1);
}

} // namespace
