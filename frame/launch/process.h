#pragma once

#include "frame/launch/launch.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

// The started converter as the system knows it, behind one interface: the launch builds its
// arguments and keeps its state, and each system's side (posix/, windows/) starts and watches it.
namespace frame::launch {

class Process {
public:
    virtual ~Process() = default;

    // Whether it has ended; never waits. An ended process is reaped at once.
    virtual bool hasEnded() = 0;
    // Once ended: whether it ended by itself with the status 0.
    virtual bool succeeded() const = 0;
    // Once ended and silent: how it ended, in French ("conv.exe s'est terminé avec le code 3.").
    virtual QString howItEnded(const QString& converter) const = 0;
    // What it wrote on its standard output and error, at most limit bytes from the start.
    virtual QByteArray output(qint64 limit) const = 0;
    virtual pid_t id() const = 0;
};

// Starts the program (a native path) with the arguments (native names, each given whole) in
// the current folder, without a shell, its standard output and error going to a file without a
// name. When it cannot be started: nothing, and error holds the errno number (2 missing, 13 not
// allowed to run, 8 not a program).
std::unique_ptr<Process> startProcess(const QByteArray& program,
                                      const std::vector<QByteArray>& arguments, WindowMode mode,
                                      int& error);

} // namespace frame::launch
