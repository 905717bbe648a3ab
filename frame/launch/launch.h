#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <sys/types.h>

class QTimer;

namespace frame {

// How the converter's window shows: hidden (0) or normal with the focus (1). The converters are
// console programs and open no window in either mode; the mode is kept with the launch.
enum class WindowMode { Hidden = 0, NormalWithFocus = 1 };

// How the last argument, when it is a path in the Windows form, reaches the converter: found as
// the others are (without regard to letter case when the exact name is missing), or with its
// last name as written, for an output whose exact name the program has chosen itself.
enum class LastPath { Found, AsWritten };

// The command line as the programs write it: the program folder, "\", the converter's file
// name, then one blank and each argument, unquoted. An empty argument still adds its blank.
QString commandLine(const QString& programFolder, const QString& converter,
                    const QStringList& arguments);

// A started converter. The frame reaps it when it ends and never stops it: a converter
// outlives the program that started it. What the converter writes on its standard output and
// error goes to an unnamed file as it comes, so a converter is never held up by output that
// nobody reads, also after the program has ended.
class Converter {
public:
    struct State;
    explicit Converter(std::shared_ptr<State> state);

    const QString& commandLine() const;
    WindowMode windowMode() const;
    pid_t processId() const;
    // Whether the converter has ended (it is reaped then).
    bool hasEnded() const;
    // Once ended: whether it ended by itself with the status 0.
    bool succeeded() const;
    // Once ended: its French messages, the lines it wrote (the first 64 KiB of them); when it
    // wrote none, how it ended.
    QString messages() const;

private:
    std::shared_ptr<State> state_;
};

// Starts programFolder\converter with the arguments, in the current folder, without a shell:
// each argument reaches the converter as one argument; those in the Windows path form are
// turned into native paths (the last one as lastPath says), and empty ones are left out. Returns
// at once. Throws Failure with the error number when the converter cannot be started (2 missing,
// 13 not allowed to run, 8 not a program).
Converter launchConverter(const QString& programFolder, const QString& converter,
                          const QStringList& arguments, WindowMode mode,
                          LastPath lastPath = LastPath::Found);

// Calls onEnd once, on the window's thread, soon after the converter has ended, then deletes
// itself; the window goes on working meanwhile. Deleting the watch earlier, or its parent (the
// window), stops watching.
class ConverterWatch : public QObject {
    Q_OBJECT
public:
    ConverterWatch(Converter converter, std::function<void(const Converter&)> onEnd,
                   QObject* parent = nullptr);

private:
    void look();

    Converter converter_;
    std::function<void(const Converter&)> onEnd_;
    QTimer* timer_;
};

// Reaps every converter that has ended; the application calls it now and then.
void reapEndedConverters();

// The number of started converters that have not been seen to end (tests wait on it).
int runningConverters();

} // namespace frame
