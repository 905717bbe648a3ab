#include "frame/failure.h"
#include "frame/launch/launch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// A program folder of its own with the stand-in converter in it under the name given.
struct ProgramFolder {
    explicit ProgramFolder(const QString& converter) {
        EXPECT_TRUE(QFile::copy(QString::fromUtf8(ARGV_RECORDER), path(converter)));
    }
    QString path(const QString& name) const {
        return QDir::toNativeSeparators(folder.filePath(name));
    }
    QString native() const { return QDir::toNativeSeparators(folder.path()); }

    // Each run's fields (its current folder first) as the stand-in recorded them.
    std::vector<QStringList> calls(const QString& converter) const {
        QFile file(path(converter) + ".calls");
        std::vector<QStringList> records;
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& record : file.readAll().split('\n')) {
                if (!record.isEmpty()) {
                    QStringList fields;
                    for (const QByteArray& field : record.chopped(1).split('\0')) {
                        fields << QString::fromUtf8(field);
                    }
                    records.push_back(fields);
                }
            }
        }
        return records;
    }

    QTemporaryDir folder;
};

void waitForEnd(const frame::Converter& converter) {
    QElapsedTimer timer;
    timer.start();
    while (!converter.hasEnded() && timer.elapsed() < 20000) {
        QThread::msleep(20);
    }
    ASSERT_TRUE(converter.hasEnded());
}

// No shell reads the line: each name arrives whole as the C runtime splits it, whatever a
// command interpreter or the splitting rules would make of its characters.
TEST(WindowsLaunch, EachArgumentArrivesWholeAsTheRuntimeSplitsIt) {
    ProgramFolder program("conv.exe");
    const QString work = program.path("work");
    ASSERT_TRUE(QDir().mkdir(work));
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
    const frame::Converter converter = frame::launchConverter(program.native(), "conv.exe", hostile,
                                                              frame::WindowMode::NormalWithFocus);
    waitForEnd(converter);
    EXPECT_TRUE(converter.succeeded());

    const auto calls = program.calls("conv.exe");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mid(1), hostile);
    EXPECT_EQ(QDir::cleanPath(calls[0].value(0)), QDir::cleanPath(work));
}

TEST(WindowsLaunch, EmptyArgumentsAreLeftOutAndTheCommandLineKeepsItsText) {
    ProgramFolder program("conv.exe");
    const frame::Converter converter = frame::launchConverter(
        program.native(), "conv.exe", {"-q75", "", "c:\\windows\\temp\\x.gif", ""},
        frame::WindowMode::Hidden);
    EXPECT_EQ(converter.commandLine(),
              program.native() + "\\conv.exe -q75  c:\\windows\\temp\\x.gif ");
    EXPECT_EQ(converter.windowMode(), frame::WindowMode::Hidden);
    waitForEnd(converter);
    const auto calls = program.calls("conv.exe");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mid(1), QStringList({"-q75", "c:\\windows\\temp\\x.gif"}));
}

TEST(WindowsLaunch, ConverterThatCannotStartFailsWithItsErrorNumber) {
    ProgramFolder program("conv.exe");
    QFile text(program.path("notaprogram.exe"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just text, no program\r\n");
    text.close();
    struct Case {
        const char* converter;
        int number;
    };
    for (const Case& c : {Case{"missing.exe", 2}, Case{"notaprogram.exe", 8}}) {
        SCOPED_TRACE(c.converter);
        const int before = frame::runningConverters();
        try {
            frame::launchConverter(program.native(), c.converter, {"x"}, frame::WindowMode::Hidden);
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

    ProgramFolder program("conv.exe");
    const frame::Converter silent =
        frame::launchConverter(program.native(), "conv.exe", {}, frame::WindowMode::Hidden);
    waitForEnd(silent);
    EXPECT_TRUE(silent.succeeded());
    EXPECT_EQ(silent.messages(), "conv.exe s'est terminé avec le code 0.");
}

} // namespace
