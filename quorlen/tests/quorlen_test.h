#pragma once

#include "frame/files/paths.h"
#include "frame/testing/child.h"
#include "frame/testing/fake_platform.h"
#include "frame/testing/sandbox.h"
#include "quorlen/form1.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <gtest/gtest.h>
#include <memory>

// One run of Quorlen in a sandbox: a program folder to put converters in, a steered dialog. The
// fixture of its tests on each system.
struct Session {
    Session() {
        platform.setProgramFolder(sandbox.programFolder());
        form = std::make_unique<Form1>(platform);
        form->start();
    }

    template <class W> W* child(const char* name) const {
        return frame::testing::child<W>(*form, name);
    }
    void pressOpen() const { child<QPushButton>("Command1")->click(); }
    // Presses Ouvrir and picks the file at this native path.
    void choose(const QString& native) {
        platform.answerDialog(frame::paths::toWindows(native));
        pressOpen();
    }
    void cancel() {
        platform.cancelDialog();
        pressOpen();
    }
    void setDirection(bool gifToJpeg) const {
        child<QRadioButton>(gifToJpeg ? "Option1" : "Option2")->click();
    }
    QString inProgram(const QString& name) const {
        return sandbox.programFolderNative() + QLatin1Char('/') + name;
    }
    // The command line of the converter that the last press started; "" when none started.
    QString lastCommandLine() const {
        return form->lastConverter() ? form->lastConverter()->commandLine() : QString();
    }

    frame::testing::Sandbox sandbox;
    frame::testing::FakePlatform platform;
    std::unique_ptr<Form1> form;
};

inline QByteArray contentOf(const QString& native) {
    QFile file(native);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A press of Ouvrir on a file of an "images" folder, and what the converter then receives, with
// the command-line text as the window writes it.
struct ArgumentsCase {
    const char* what;
    bool gifToJpeg;
    int slider;
    bool multi;
    QString name;
    QString converter;
    QStringList arguments;
    QString lineEnd; // the command line after the program folder's "\"
};

inline void expectConverterArguments(const ArgumentsCase& c) {
    SCOPED_TRACE(c.what);
    Session run;
    run.sandbox.installRecorder("Gif2Jpg.exe");
    run.sandbox.installRecorder("Jpg2Gif.exe");
    const QString folder = QDir::toNativeSeparators(run.sandbox.makeFolder("images"));
    const QString chosen = run.sandbox.writeFile("images/" + c.name, "picture");
    run.setDirection(c.gifToJpeg);
    run.child<QSlider>("Slider1")->setValue(c.slider);
    if (c.multi) {
        run.child<QRadioButton>("Option3")->click();
    }
    run.choose(QDir::toNativeSeparators(chosen));

    EXPECT_EQ(run.lastCommandLine(), run.sandbox.programFolder() + "\\" + c.lineEnd);
    const auto calls = run.sandbox.calls(c.converter);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, c.arguments);
    EXPECT_EQ(calls[0].folder, folder);
    // The chosen file itself is copied into the program folder, also for a pattern.
    EXPECT_EQ(contentOf(run.inProgram(c.name)), "picture");

    ASSERT_EQ(run.platform.dialogShowings().size(), 1u);
    EXPECT_EQ(run.platform.dialogShowings()[0].filter, c.gifToJpeg ? "Gif|*.gif" : "Jpeg|*.jpg");
    EXPECT_EQ(run.platform.dialogShowings()[0].fileName, "");
}
