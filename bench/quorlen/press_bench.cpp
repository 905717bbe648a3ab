// What one press of Ouvrir costs Quorlen before its converter runs: the dialog answered at once,
// the previous copy deleted, the chosen file copied into the program folder (written to a hidden
// name, flushed to disk, then linked under its own name) and the converter started. Measured
// for chosen files of several sizes, against a plain QFile::copy of the same file and against a
// press on a file of the program folder itself, which makes no copy.
//
//   quorlen_press_bench [RUNS [MEGABYTES...]]

#include "bench_platform.h"
#include "frame/files/paths.h"
#include "frame/program.h"
#include "median.h"
#include "quorlen/form1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::BenchPlatform;
using bench::median;

bool writeFile(const QString& native, qint64 bytes) {
    QFile file(native);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray block(1 << 20, '\0');
    for (int i = 0; i < block.size(); ++i) {
        block[i] = static_cast<char>((i * 131) & 0xFF);
    }
    for (qint64 written = 0; written < bytes; written += block.size()) {
        if (file.write(block.constData(), std::min<qint64>(block.size(), bytes - written)) < 0) {
            return false;
        }
    }
    return true;
}

// Milliseconds of one press of Ouvrir that picks this file.
double press(Form1& form, BenchPlatform& platform, const QString& native) {
    platform.answer = frame::paths::toWindows(native);
    auto* open = form.findChild<QPushButton*>(QStringLiteral("Command1"));
    QElapsedTimer timer;
    timer.start();
    open->click();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    frame::setUpApplication(app);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
        sizes.push_back(std::max(1, std::atoi(argv[i])));
    }
    if (sizes.empty()) {
        sizes = {1, 16, 64};
    }

    QTemporaryDir root;
    const QString program = root.path() + QStringLiteral("/program");
    const QString images = root.path() + QStringLiteral("/images");
    if (!root.isValid() || !QDir().mkpath(program) || !QDir().mkpath(images)) {
        std::fprintf(stderr, "cannot make the folders\n");
        return 1;
    }
    // A converter that does nothing, so that only the program's own work is timed.
    QFile converter(program + QStringLiteral("/Gif2Jpg.exe"));
    if (!converter.open(QIODevice::WriteOnly) || converter.write("#!/bin/sh\nexit 0\n") < 0) {
        std::fprintf(stderr, "cannot write the stand-in converter\n");
        return 1;
    }
    converter.close();
    converter.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                             QFileDevice::ExeOwner);

    BenchPlatform platform;
    platform.folder = frame::paths::toWindows(program);
    Form1 form(platform);
    form.start();

    std::printf("Medians of %d runs; the converter is a script that does nothing.\n\n", runs);
    std::printf("| chosen file | press of Ouvrir | plain QFile::copy | press on a file of the "
                "program folder (deletes the last copy, makes none) |\n|---|---|---|---|\n");
    for (const int megabytes : sizes) {
        const QString chosen = images + QStringLiteral("/picture.gif");
        const QString inProgram = program + QStringLiteral("/own.gif");
        const qint64 bytes = qint64{megabytes} << 20;
        if (!writeFile(chosen, bytes) || !writeFile(inProgram, bytes)) {
            std::fprintf(stderr, "cannot write the chosen files\n");
            return 1;
        }
        std::vector<double> pressed;
        std::vector<double> plain;
        std::vector<double> noCopy;
        for (int run = 0; run < runs; ++run) {
            pressed.push_back(press(form, platform, chosen));
            noCopy.push_back(press(form, platform, inProgram));
            const QString target = root.path() + QStringLiteral("/plain.gif");
            QFile::remove(target);
            QElapsedTimer timer;
            timer.start();
            QFile::copy(chosen, target);
            plain.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("| %d MB | %.1f ms | %.1f ms | %.1f ms |\n", megabytes, median(pressed),
                    median(plain), median(noCopy));
    }
    frame::reapEndedConverters();
    return 0;
}
