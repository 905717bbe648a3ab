// The check behind the anomaly report that Tassock writes when its window closes, timed against
// a large folder: N conversions recorded, c:\windows\temp holding M GIF names. A quarter of the
// conversions have no output, a quarter only an output older than their start, the rest a fresh
// one; the other names of the folder belong to nobody. Prints the time of finding the missing
// outputs (the report's work on the folder; writing its lines is not timed), and apart that of
// two frame services that also go through the whole folder (the check itself reads it once,
// with neither): the folder listing of a batch, and finding that a new name has no other-case
// twin. Medians of a few runs, for three sizes so that the growth shows.
//
//   build/default/bin/tassock_bench [repetitions]
#include "frame/files/file_times.h"
#include "frame/files/folder_listing.h"
#include "frame/files/paths.h"
#include "frame/program.h"
#include "frame/testing/sandbox.h"
#include "median.h"
#include "tassock/missing_outputs.h"

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::median;

void touch(const QByteArray& path, time_t when) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::close(fd) != 0) {
        std::perror(path.constData());
        std::exit(1);
    }
    if (when != 0) {
        const timespec times[2] = {{when, 0}, {when, 0}};
        ::utimensat(AT_FDCWD, path.constData(), times, 0);
    }
}

void measure(qsizetype conversions, qsizetype names, int repetitions) {
    const frame::testing::Sandbox sandbox;
    const QByteArray temp =
        QFile::encodeName(frame::paths::driveFolder('c') + QStringLiteral("/windows/temp/"));
    const time_t hourAgo = ::time(nullptr) - 3600;

    // Outputs older than the conversions: every fourth conversion, from its second on.
    for (qsizetype k = 2; k <= conversions; k += 4) {
        touch(temp + QByteArray::number(k) + "photo_.gif", hourAgo);
    }
    const frame::files::FileTime started = frame::files::fileClockNow();
    QStringList outputs;
    for (qsizetype k = 1; k <= conversions; ++k) {
        outputs.append(QStringLiteral("c:\\windows\\temp\\%1photo_.gif").arg(k));
    }
    const std::vector<frame::files::FileTime> starts(static_cast<std::size_t>(conversions),
                                                     started);
    qsizetype written = 0;
    for (qsizetype k = 1; k <= conversions; ++k) {
        if (k % 4 == 1 || k % 4 == 3) { // fresh outputs, some of them in capitals
            touch(temp + QByteArray::number(k) + (k % 8 == 1 ? "PHOTO_.GIF" : "photo_.gif"), 0);
            ++written;
        }
    }
    const qsizetype stale = (conversions + 2) / 4;
    for (qsizetype other = written + stale; other < names; ++other) {
        touch(temp + "autre_" + QByteArray::number(other) + ".gif", 0);
    }

    std::vector<double> reports;
    std::vector<double> listings;
    std::vector<double> lookups;
    std::vector<qsizetype> missing;
    for (int run = 0; run < repetitions; ++run) {
        QElapsedTimer timer;
        timer.start();
        frame::files::FolderListing listing;
        qsizetype listed = 0;
        for (QString name = listing.first(QStringLiteral("c:\\windows\\temp\\*.gif"));
             !name.isEmpty(); name = listing.next()) {
            ++listed;
        }
        listings.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (listed != names) {
            std::fprintf(stderr, "the folder holds %lld names, not %lld\n",
                         static_cast<long long>(listed), static_cast<long long>(names));
            std::exit(1);
        }

        // As after a run without anomaly, no list is there yet. Finding that a name is new
        // means looking through the folder for it in other letter case.
        QFile::remove(QFile::decodeName(temp) + QStringLiteral("GifGif.txt"));
        timer.restart();
        frame::paths::toNative(QStringLiteral("c:\\windows\\temp\\GifGif.txt"));
        lookups.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);

        timer.restart();
        missing = tassock::missingOutputs(QStringLiteral("c:\\windows\\temp"), outputs, starts);
        reports.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("%6lld conversions, %7lld names: check %6.1f ms; apart: listing %6.1f ms, "
                "new name %6.1f ms; %zu missing\n",
                static_cast<long long>(conversions), static_cast<long long>(names), median(reports),
                median(listings), median(lookups), missing.size());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    frame::setUpApplication(app);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    measure(8192, 25000, repetitions);
    measure(16384, 50000, repetitions);
    measure(32767, 100000, repetitions);
    return 0;
}
