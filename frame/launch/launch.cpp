#include "frame/launch/launch.h"

#include "frame/failure.h"
#include "frame/files/native_name.h"
#include "frame/files/paths.h"
#include "frame/launch/process.h"

#include <QTimer>
#include <algorithm>
#include <vector>

namespace frame {

struct Converter::State {
    QString converter;
    QString commandLine;
    WindowMode mode = WindowMode::NormalWithFocus;
    std::unique_ptr<launch::Process> process;
    bool ended = false;
};

namespace {

// How much of a converter's output is kept for the user: enough for many lines of messages.
constexpr qint64 messagesLimit = 64 * 1024;
constexpr int watchMilliseconds = 100;

// Every converter started and not yet seen to end.
std::vector<std::shared_ptr<Converter::State>>& started() {
    static std::vector<std::shared_ptr<Converter::State>> states;
    return states;
}

bool reap(Converter::State& state) {
    state.ended = state.ended || state.process->hasEnded();
    return state.ended;
}

// The converter's own lines, without blank ones; "…" when there was more.
QString readMessages(const launch::Process& process) {
    QByteArray bytes = process.output(messagesLimit + 1);
    const bool cut = bytes.size() > messagesLimit;
    bytes.truncate(std::min<qsizetype>(bytes.size(), messagesLimit));
    QStringList lines;
    for (const QByteArray& line : bytes.split('\n')) {
        const QString text = QString::fromLocal8Bit(line).trimmed();
        if (!text.isEmpty()) {
            lines << text;
        }
    }
    if (cut) {
        lines << QStringLiteral("…");
    }
    return lines.join(QLatin1Char('\n'));
}

QByteArray nativeArgument(const QString& argument, LastPath asPath) {
    if (!paths::isWindowsPath(argument)) {
        return paths::encodeName(argument);
    }
    return asPath == LastPath::AsWritten ? paths::nativeNameNew(argument)
                                         : paths::nativeName(argument);
}

} // namespace

QString commandLine(const QString& programFolder, const QString& converter,
                    const QStringList& arguments) {
    QString line = programFolder + QLatin1Char('\\') + converter;
    for (const QString& argument : arguments) {
        line += QLatin1Char(' ') + argument;
    }
    return line;
}

Converter::Converter(std::shared_ptr<State> state) : state_(std::move(state)) {}

const QString& Converter::commandLine() const {
    return state_->commandLine;
}
WindowMode Converter::windowMode() const {
    return state_->mode;
}
pid_t Converter::processId() const {
    return state_->process->id();
}

bool Converter::hasEnded() const {
    reapEndedConverters();
    return state_->ended;
}

bool Converter::succeeded() const {
    return state_->ended && state_->process->succeeded();
}

QString Converter::messages() const {
    const QString written = readMessages(*state_->process);
    return written.isEmpty() ? state_->process->howItEnded(state_->converter) : written;
}

ConverterWatch::ConverterWatch(Converter converter, std::function<void(const Converter&)> onEnd,
                               QObject* parent)
    : QObject(parent), converter_(std::move(converter)), onEnd_(std::move(onEnd)),
      timer_(new QTimer(this)) {
    connect(timer_, &QTimer::timeout, this, &ConverterWatch::look);
    timer_->start(watchMilliseconds);
}

void ConverterWatch::look() {
    if (!converter_.hasEnded()) {
        return;
    }
    timer_->stop();
    onEnd_(converter_);
    deleteLater();
}

Converter launchConverter(const QString& programFolder, const QString& converter,
                          const QStringList& arguments, WindowMode mode, LastPath lastPath) {
    auto state = std::make_shared<Converter::State>();
    state->converter = converter;
    state->commandLine = commandLine(programFolder, converter, arguments);
    state->mode = mode;

    const QString program = programFolder + QLatin1Char('\\') + converter;
    std::vector<QByteArray> words;
    for (qsizetype k = 0; k < arguments.size(); ++k) {
        if (!arguments[k].isEmpty()) {
            const bool last = k + 1 == arguments.size();
            words.push_back(nativeArgument(arguments[k], last ? lastPath : LastPath::Found));
        }
    }
    reapEndedConverters();
    int error = 0;
    state->process = launch::startProcess(paths::nativeName(program), words, mode, error);
    if (!state->process) {
        throw Failure::fromErrno(error, QStringLiteral("Impossible de lancer"), program);
    }
    started().push_back(state);
    return Converter(state);
}

void reapEndedConverters() {
    auto& states = started();
    std::erase_if(states, [](const auto& state) { return reap(*state); });
}

int runningConverters() {
    reapEndedConverters();
    return static_cast<int>(started().size());
}

} // namespace frame
