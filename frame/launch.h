#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <sys/types.h>

namespace frame {

// How the converter's window shows: hidden (0) or normal with the focus (1). The converters are
// console programs and open no window in either mode; the mode is kept with the launch.
enum class WindowMode { Hidden = 0, NormalWithFocus = 1 };

// The command line as the programs write it: the program folder, "\", the converter's file
// name, then one blank and each argument, unquoted. An empty argument still adds its blank.
QString commandLine(const QString& programFolder, const QString& converter,
                    const QStringList& arguments);

// A started converter. The frame reaps it when it ends and never stops it: a converter
// outlives the program that started it.
class Converter {
public:
    struct State;
    explicit Converter(std::shared_ptr<State> state);

    const QString& commandLine() const;
    WindowMode windowMode() const;
    pid_t processId() const;
    // Whether the converter has ended (it is reaped then).
    bool hasEnded() const;

private:
    std::shared_ptr<State> state_;
};

// Starts programFolder\converter with the arguments, in the current folder, without a shell:
// each argument reaches the converter as one argument; those in the Windows path form are
// turned into native paths, and empty ones are left out. Returns at once. Throws Failure with
// the error number when the converter cannot be started (2 missing, 13 not allowed to run,
// 8 not a program).
Converter launchConverter(const QString& programFolder, const QString& converter,
                          const QStringList& arguments, WindowMode mode);

// Reaps every converter that has ended; the application calls it now and then.
void reapEndedConverters();

// The number of started converters that have not been seen to end (tests wait on it).
int runningConverters();

} // namespace frame
