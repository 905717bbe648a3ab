// What Ravelin adds to its converter: the time from a press of Open (the dialog answered at
// once) to the preview shown, against Gif2bmp.exe's own time on the same GIF; and the CPU time
// the program spends while it waits on a converter that writes nothing for five seconds.
//
//   ravelin_bench GIF2BMP [WIDTH HEIGHT RUNS]

#include "bench_platform.h"
#include "frame/files/paths.h"
#include "frame/program.h"
#include "median.h"
#include "ravelin/form1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <gif_lib.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

// Sets up a throwaway home and program folder, draws a test GIF and times the converter on it
// alone, started directly as a child process. The same GIF then goes through the form: a click on
// its button is timed while the platform object answers the file dialog. Last, a sleeping script
// takes the converter's name and a second form is pressed once, its CPU time set against the wall
// time. The order matters: the environment is set before the application object exists, and the
// first form is gone before the converter is replaced.
extern char** environ;

namespace {

using bench::BenchPlatform;
using bench::median;

// Fills the picture with 8-pixel blocks of changing colour. A failure is carried in ok instead of
// returning early, so the file is still closed and the colour map still freed.
bool writeGif(const QString& native, int width, int height) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(QFile::encodeName(native).constData(), false, &error);
    if (gif == nullptr) {
        return false;
    }
    std::vector<GifColorType> colours(256);
    for (int c = 0; c < 256; ++c) {
        // Entry 100, for example, is red 100, green 155 and blue 188 (700 & 255).
        colours[static_cast<size_t>(c)] = {static_cast<GifByteType>(c),
                                           static_cast<GifByteType>(255 - c),
                                           static_cast<GifByteType>((c * 7) & 255)};
    }
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    for (int y = 0; ok && y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // At x = 20, y = 17 the index is 2 + 2 * 3 = 8; the remainder keeps large pictures
            // within the 256 colours.
            line[static_cast<size_t>(x)] = static_cast<GifPixelType>((x / 8 + y / 8 * 3) % 256);
        }
        ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
    }
    // The close stands left of && so that it runs even after a failed line.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    return ok;
}

// Runs the converter on its own and gives the milliseconds until it has ended.
double converterAlone(const QString& converter, const QString& gif, const QString& bmp) {
    std::string program = QFile::encodeName(converter).toStdString();
    std::string source = QFile::encodeName(gif).toStdString();
    std::string target = QFile::encodeName(bmp).toStdString();
    // posix_spawn wants writable, null-terminated arguments; these pointers lead into the three
    // strings above, which must outlive the call.
    char* argv[] = {program.data(), source.data(), target.data(), nullptr};
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
        return -1;
    }
    int status = 0;
    // Without this wait the timer would cover only the launch, and the ended child would stay a
    // zombie.
    waitpid(pid, &status, 0);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// User plus system time of this process, all its threads included. RUSAGE_SELF leaves out child
// processes, so a converter's own work is not counted.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ravelin_bench GIF2BMP [WIDTH HEIGHT RUNS]\n");
        return 2;
    }
    // Width and height count only as a pair: with a width alone, both keep their defaults.
    const int width = argc > 3 ? std::atoi(argv[2]) : 1024;
    const int height = argc > 3 ? std::atoi(argv[3]) : 768;
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 15;

    QTemporaryDir root;
    qputenv("HOME", root.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (root.path() + "/share").toLocal8Bit());
    // Qt picks its platform plugin while QApplication is constructed, so this must come first;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    frame::setUpApplication(app);

    const QString programNative = root.path() + "/program";
    QDir().mkpath(programNative);
    QFile::copy(QString::fromLocal8Bit(argv[1]), programNative + "/Gif2bmp.exe");
    const QString gif = root.path() + "/photo.gif";
    if (!writeGif(gif, width, height)) {
        std::fprintf(stderr, "cannot write the GIF\n");
        return 1;
    }

    std::vector<double> alone;
    for (int run = 0; run < runs; ++run) {
        alone.push_back(
            converterAlone(programNative + "/Gif2bmp.exe", gif, root.path() + "/alone.bmp"));
    }

    BenchPlatform platform;
    platform.folder = frame::paths::toWindows(programNative);
    platform.answer = frame::paths::toWindows(gif);
    std::vector<double> pressed;
    {
        Form1 form(platform);
        form.start();
        auto* open = form.findChild<QPushButton*>(QStringLiteral("Command1"));
        auto* frame1 = form.findChild<QWidget*>(QStringLiteral("Frame1"));
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            // click() runs directly connected slots before it returns, so the reading covers the
            // handler's work, and Frame1 can be checked straight after.
            open->click();
            pressed.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            if (frame1->isHidden()) {
                std::fprintf(stderr, "the conversion failed\n");
                return 1;
            }
        }
        form.close();
    }

    // A converter that writes nothing and ends after five seconds: the program waits for it.
    QFile script(programNative + "/Gif2bmp.exe");
    script.remove();
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\nsleep 5\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    // Clears the output folder left by the first form, so that the second starts without it.
    QDir(frame::paths::driveFolder('c') + "/windows/temp/GifBmp").removeRecursively();
    double waitCpu = 0;
    double waitWall = 0;
    {
        Form1 form(platform);
        form.start();
        const double before = cpuSeconds();
        QElapsedTimer timer;
        timer.start();
        form.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        waitWall = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        waitCpu = cpuSeconds() - before;
        form.close();
    }

    const double converter = median(alone);
    const double press = median(pressed);
    std::printf("GIF %d x %d, %lld bytes; medians of %d runs\n\n", width, height,
                static_cast<long long>(QFile(gif).size()), runs);
    std::printf("| measure | value | goal |\n|---|---|---|\n");
    std::printf("| Gif2bmp.exe alone | %.1f ms | |\n", converter);
    std::printf("| press of Open to preview shown | %.1f ms | |\n", press);
    // A difference of two medians, not a median of differences: 140 ms pressed and 120 ms alone
    // give 20 ms.
    std::printf("| overhead beyond the converter | %.1f ms | under 50 ms |\n", press - converter);
    // For example, 0.05 s of CPU over a 5 s wait prints as 1 % and 50 ms.
    std::printf("| CPU during a %.1f s wait on a silent converter | %.2f %% of one core (%.0f ms) "
                "| under 5 %% |\n",
                waitWall, 100 * waitCpu / waitWall, waitCpu * 1000);
    return 0;
}
