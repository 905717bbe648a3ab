// What one press of Tassock's Suivant costs during a folder batch, with c:\windows\temp empty of
// other files and holding 20,000 that have nothing to do with the run: the next file's numbered
// output name chosen (never one that a file the run did not make has), the converter started,
// the conversion recorded. The converter is a script that does nothing, so that the program's
// own work is timed. The ratio of the two medians is the figure: it is to stay at most 1.2.
//
//   build/default/bin/tassock_press_bench [PRESSES [OTHER_FILES]]
#include "bench/bench_platform.h"
#include "frame/files/paths.h"
#include "frame/launch/launch.h"
#include "frame/program.h"
#include "frame/testing/sandbox.h"
#include "tassock/form1.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::BenchPlatform;
using bench::median;

void touch(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::close(fd) != 0) {
        std::perror(path.constData());
        std::exit(1);
    }
}

struct Presses {
    double median = 0;
    double first = 0; // the batch's first press, which reads c:\windows\temp once
};

// Times a batch of presses over a folder of that many GIFs, with others files in c:\windows\temp.
Presses measure(int presses, int others) {
    const frame::testing::Sandbox sandbox;
    sandbox.installScript(QStringLiteral("simplgif.exe"), "exit 0");
    const QString images = sandbox.makeFolder(QStringLiteral("images"));
    for (int k = 0; k <= presses; ++k) {
        touch(QFile::encodeName(images +
                                QStringLiteral("/image%1.gif").arg(k, 5, 10, QLatin1Char('0'))));
    }
    const QByteArray temp = QFile::encodeName(sandbox.windowsTemp()) + '/';
    for (int k = 0; k < others; ++k) {
        touch(temp + "Autre fichier " + QByteArray::number(k) + ".gif");
    }

    BenchPlatform platform;
    platform.folder = sandbox.programFolder();
    platform.answer = frame::paths::toWindows(images + QStringLiteral("/image00000.gif"));
    Presses result;
    {
        Form1 form(platform);
        form.start();
        form.findChild<QCheckBox*>(QStringLiteral("Check1"))->setChecked(true);
        auto* command1 = form.findChild<QPushButton*>(QStringLiteral("Command1"));
        std::vector<double> times;
        for (int k = 0; k <= presses; ++k) {
            QElapsedTimer timer;
            timer.start();
            command1->click();
            times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            frame::reapEndedConverters();
        }
        result.first = times.front();
        times.erase(times.begin());
        result.median = median(times);
        while (frame::runningConverters() > 0) {
            ::usleep(10000);
        }
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    frame::setUpApplication(app);
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int others = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20000;
    const Presses empty = measure(presses, 0);
    const Presses full = measure(presses, others);
    std::printf("| other files in c:\\windows\\temp | first press | median of %d presses |\n"
                "|---|---|---|\n",
                presses);
    std::printf("| 0 | %.2f ms | %.2f ms |\n", empty.first, empty.median);
    std::printf("| %d | %.2f ms | %.2f ms |\n", others, full.first, full.median);
    std::printf("\nratio of the medians: %.2f (goal: at most 1.2)\n", full.median / empty.median);
    return 0;
}
