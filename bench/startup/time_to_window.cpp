// Times programs from their start to their first window shown on the X screen: it watches the
// screen for a window being mapped, so nothing polls. Each run starts a program, waits for its
// window, stops it. The programs take turns, one run each per round, so that a slow spell of the
// machine falls on all of them alike; the median of each program's runs is printed in
// milliseconds, one line per program, in the order given.
//
//   time_to_window RUNS PROGRAM...
#include <X11/Xlib.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

double oneRun(Display* display, char* program) {
    // Every start gets a data folder of its own, as a first start would (Ravelin makes its
    // output folder there and refuses to work when it is left from before).
    char data[] = "/tmp/time_to_window.XXXXXX";
    if (mkdtemp(data) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    setenv("XDG_DATA_HOME", data, 1);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    char* argv[] = {program, nullptr};
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
        std::perror(program);
        std::exit(1);
    }
    XEvent event;
    do {
        XNextEvent(display, &event);
    } while (event.type != MapNotify);
    const auto shown = std::chrono::steady_clock::now();
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::filesystem::remove_all(data);
    return std::chrono::duration<double, std::milli>(shown - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: time_to_window RUNS PROGRAM...\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);
    const int runs = std::atoi(argv[1]);
    const std::vector<char*> programs(argv + 2, argv + argc);
    std::vector<std::vector<double>> times(programs.size());
    for (char* program : programs) {
        oneRun(display, program); // warm-up: caches, fonts
        XSync(display, True);
    }
    for (int round = 0; round < runs; ++round) {
        for (std::size_t i = 0; i < programs.size(); ++i) {
            times[i].push_back(oneRun(display, programs[i]));
            XSync(display, True); // forget the events of the window's end
        }
    }
    for (std::vector<double>& programTimes : times) {
        std::sort(programTimes.begin(), programTimes.end());
        std::printf("%.1f\n", programTimes[programTimes.size() / 2]);
    }
    XCloseDisplay(display);
    return 0;
}
