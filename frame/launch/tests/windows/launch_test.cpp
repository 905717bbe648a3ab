#include "frame/failure.h"
#include "frame/launch/launch.h"
#include "frame/testing/sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using frame::testing::Sandbox;

// The sandbox's program folder as a Windows program names it.
QString programFolder(const Sandbox& sandbox) {
    return QDir::toNativeSeparators(sandbox.programFolderNative());
}

void waitForEnd(const frame::Converter& converter) {
    frame::testing::waitForConverters();
    ASSERT_TRUE(converter.hasEnded());
}

// No shell reads the line: each name arrives whole as the C runtime splits it, whatever a
// command interpreter or the splitting rules would make of its characters.
TEST(WindowsLaunch, EachArgumentArrivesWholeAsTheRuntimeSplitsIt) {
    Sandbox sandbox;
    sandbox.installRecorder("conv.exe");
    const QString work = QDir::toNativeSeparators(sandbox.makeFolder("program/work"));
    QDir::setCurrent(work);
    const QStringList hostile = {
        "a b c.gif",
        "quote\"d'.gif",
        "\"",
        "50% %PATH%.gif",
        "ca^ret ^& amp & pipe | lt < gt > star *.gif",
        "trailing\\",
        "two trailing\\\\",
        "back\\\"slash quote",
        "back\\\\\"slashes",
        "in\\side\\",
        "tab\there",
        "-leading-dash.gif",
        "accentué Ωmega ✓.gif",
    };
    const frame::Converter converter = frame::launchConverter(
        programFolder(sandbox), "conv.exe", hostile, frame::WindowMode::NormalWithFocus);
    waitForEnd(converter);
    EXPECT_TRUE(converter.succeeded());

    const auto calls = sandbox.calls("conv.exe");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, hostile);
    EXPECT_EQ(QDir::cleanPath(calls[0].folder), QDir::cleanPath(work));
}

TEST(WindowsLaunch, EmptyArgumentsAreLeftOutAndTheCommandLineKeepsItsText) {
    Sandbox sandbox;
    sandbox.installRecorder("conv.exe");
    const frame::Converter converter = frame::launchConverter(
        programFolder(sandbox), "conv.exe", {"-q75", "", "c:\\windows\\temp\\x.gif", ""},
        frame::WindowMode::Hidden);
    EXPECT_EQ(converter.commandLine(),
              programFolder(sandbox) + "\\conv.exe -q75  c:\\windows\\temp\\x.gif ");
    EXPECT_EQ(converter.windowMode(), frame::WindowMode::Hidden);
    waitForEnd(converter);
    const auto calls = sandbox.calls("conv.exe");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, QStringList({"-q75", "c:\\windows\\temp\\x.gif"}));
}

TEST(WindowsLaunch, ConverterThatCannotStartFailsWithItsErrorNumber) {
    Sandbox sandbox;
    sandbox.writeFile("program/notaprogram.exe", "just text, no program\r\n");
    struct Case {
        const char* converter;
        int number;
    };
    for (const Case& c : {Case{"missing.exe", 2}, Case{"notaprogram.exe", 8}}) {
        SCOPED_TRACE(c.converter);
        const int before = frame::runningConverters();
        try {
            frame::launchConverter(programFolder(sandbox), c.converter, {"x"},
                                   frame::WindowMode::Hidden);
            ADD_FAILURE() << "the launch should have failed";
        } catch (const frame::Failure& failure) {
            EXPECT_EQ(failure.number(), c.number);
            EXPECT_TRUE(failure.description().contains(c.converter));
        }
        EXPECT_EQ(frame::runningConverters(), before);
    }
}

// The converter's lines reach the program through the file its output went to; a silent one's
// end is told by its exit code.
TEST(WindowsLaunch, ConverterEndAndMessagesAreKept) {
    const QFileInfo gif2bmp(QString::fromUtf8(GIF2BMP));
    const frame::Converter failing =
        frame::launchConverter(QDir::toNativeSeparators(gif2bmp.absolutePath()), gif2bmp.fileName(),
                               {"absent.gif"}, frame::WindowMode::Hidden);
    waitForEnd(failing);
    EXPECT_FALSE(failing.succeeded());
    EXPECT_TRUE(failing.messages().contains("Utilisation")) << failing.messages().toStdString();

    Sandbox sandbox;
    sandbox.installRecorder("conv.exe");
    const frame::Converter silent =
        frame::launchConverter(programFolder(sandbox), "conv.exe", {}, frame::WindowMode::Hidden);
    waitForEnd(silent);
    EXPECT_TRUE(silent.succeeded());
    EXPECT_EQ(silent.messages(), "conv.exe s'est terminé avec le code 0.");
}

} // namespace
