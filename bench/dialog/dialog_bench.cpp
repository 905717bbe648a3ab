// The open-file dialog over a large folder, as a user meets it pressing « Ouvrir » again after
// choosing a file there: the time from the press (the dialog made, the file picked, the window
// shown) to the first rows on screen, to the folder read whole and in order, and the longest
// time the window went without answering meanwhile (a timer that should tick every 5 ms), and the
// CPU time of the window's thread and of the whole process over that time; then a click on the
// « Type » header: the time to the rows in that order and the longest time the window went
// without answering meanwhile. Qt's own file model over the same folder, to its first rows, is
// given for comparison. Medians of a few runs, for two sizes so that the growth shows. The
// process's resident memory before the first opening, with the dialog open on the folder read
// whole, and once it has closed.
//
//   build/default/bin/dialog_bench [repetitions [names...]]
#include "frame/background_work.h"
#include "frame/dialog/file_dialog.h"
#include "frame/dialog/folder_model.h"
#include "frame/program.h"
#include "frame/testing/sandbox.h"
#include "median.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::median;

struct Times {
    double firstRows = 0;
    double whole = 0;
    double longestStall = 0;
    double windowCpu = 0;
    double allCpu = 0;
    double qtFirstRows = 0;
    double toSorted = 0;
    double sortStall = 0;
    double memoryBefore = 0;
    double memoryOpen = 0;
    double memoryAfter = 0;
};

// The process's resident memory, in megabytes.
double residentMegabytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

// CPU time in milliseconds, of the calling thread or of the whole process.
double cpuMilliseconds(clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void makeFolder(const QString& folder, int names) {
    for (int number = 0; number < names; ++number) {
        const QByteArray path = QStringLiteral("%1/photo_%2.gif").arg(folder).arg(number).toUtf8();
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::close(fd) != 0) {
            std::perror(path.constData());
            std::exit(1);
        }
    }
}

// Lets events run until the condition holds, sleeping between them (a timer wakes it).
template <class Condition> void waitFor(Condition condition) {
    while (!condition()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

Times timeDialog(const QString& folder, int names) {
    Times times;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    ticker.start(5);
    const double windowCpu = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
    const double allCpu = cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
    times.memoryBefore = residentMegabytes();
    clock.start();
    {
        frame::FileDialog dialog(nullptr, QStringLiteral("Fichiers Gif|*.gif"));
        dialog.selectFile(QStringLiteral("%1/photo_%2.gif").arg(folder).arg(names / 2));
        dialog.show();
        auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        auto* model = qobject_cast<frame::FolderModel*>(list->model());
        waitFor([model] { return model->rowCount() > 0; });
        QCoreApplication::processEvents(); // painted
        times.firstRows = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        waitFor([model] { return !model->reading(); });
        QCoreApplication::processEvents();
        times.whole = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        times.longestStall = static_cast<double>(longest) / 1e6;
        times.windowCpu = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) - windowCpu;
        times.allCpu = cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - allCpu;
        times.memoryOpen = residentMegabytes();

        const qint64 sortStart = clock.nsecsElapsed();
        lastTick = sortStart;
        longest = 0;
        list->header()->setSortIndicator(2, Qt::AscendingOrder);
        waitFor([model] { return !model->reading(); });
        QCoreApplication::processEvents();
        times.toSorted = static_cast<double>(clock.nsecsElapsed() - sortStart) / 1e6;
        times.sortStall = static_cast<double>(longest) / 1e6;
    }
    ticker.stop();
    QCoreApplication::processEvents();
    times.memoryAfter = residentMegabytes();

    clock.restart();
    QTimer waker; // wakes the waiting loop while Qt's model reads on its own thread
    waker.start(5);
    QFileSystemModel qtModel;
    const QModelIndex root = qtModel.setRootPath(folder);
    waitFor([&] { return qtModel.rowCount(root) > 0; });
    times.qtFirstRows = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    return times;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    frame::setUpApplication(app);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const frame::testing::Sandbox sandbox;

    std::printf("| names | to first rows (ms) | to all rows in order (ms) | longest stall (ms) | "
                "CPU of the window's thread, of all (ms) | « Type »: to sorted, longest stall "
                "(ms) | Qt's file model, to first rows (ms) | memory before, open, closed (MB) "
                "|\n|---|---|---|---|---|---|---|---|\n");
    std::vector<int> sizes;
    for (int argument = 2; argument < argc; ++argument) {
        sizes.push_back(std::max(1, std::atoi(argv[argument])));
    }
    if (sizes.empty()) {
        sizes = {10000, 100000};
    }
    // Qt's own first costs (the dialog's widgets, icons, file types) out of the way.
    const QString small = sandbox.makeFolder(QStringLiteral("n1"));
    makeFolder(small, 1);
    timeDialog(small, 1);
    for (const int names : sizes) {
        const QString folder = sandbox.makeFolder(QStringLiteral("n%1").arg(names));
        makeFolder(folder, names);
        // The first opening also puts the folder's entries in the system's caches.
        const Times first = timeDialog(folder, names);
        std::vector<double> firstRows;
        std::vector<double> whole;
        std::vector<double> toSorted;
        std::vector<double> sortStall;
        std::vector<double> stall;
        std::vector<double> qtFirst;
        std::vector<double> windowCpu;
        std::vector<double> allCpu;
        for (int run = 0; run < repetitions; ++run) {
            const Times times = timeDialog(folder, names);
            firstRows.push_back(times.firstRows);
            toSorted.push_back(times.toSorted);
            sortStall.push_back(times.sortStall);
            whole.push_back(times.whole);
            stall.push_back(times.longestStall);
            qtFirst.push_back(times.qtFirstRows);
            windowCpu.push_back(times.windowCpu);
            allCpu.push_back(times.allCpu);
        }
        std::printf("| %d | %.0f | %.0f | %.0f | %.0f, %.0f | %.0f, %.0f | %.0f | %.0f, %.0f, %.0f "
                    "|\n",
                    names, median(firstRows), median(whole), median(stall), median(windowCpu),
                    median(allCpu), median(toSorted), median(sortStall), median(qtFirst),
                    first.memoryBefore, first.memoryOpen, first.memoryAfter);
        std::fflush(stdout);
    }
    return frame::settleBackgroundWork(0);
}
