#include "frame/launch.h"

#include "frame/failure.h"
#include "frame/paths.h"

#include <cerrno>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace frame {

struct Converter::State {
    QString commandLine;
    WindowMode mode = WindowMode::NormalWithFocus;
    pid_t pid = 0;
    bool ended = false;
};

namespace {

// Every converter started and not yet seen to end.
std::vector<std::shared_ptr<Converter::State>>& started() {
    static std::vector<std::shared_ptr<Converter::State>> states;
    return states;
}

bool reap(Converter::State& state) {
    if (!state.ended && waitpid(state.pid, nullptr, WNOHANG) == state.pid) {
        state.ended = true;
    }
    return state.ended;
}

std::string nativeArgument(const QString& argument) {
    const QString native = paths::isWindowsPath(argument) ? paths::toNative(argument) : argument;
    return native.toStdString();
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
    return state_->pid;
}

bool Converter::hasEnded() const {
    reapEndedConverters();
    return state_->ended;
}

Converter launchConverter(const QString& programFolder, const QString& converter,
                          const QStringList& arguments, WindowMode mode) {
    auto state = std::make_shared<Converter::State>();
    state->commandLine = commandLine(programFolder, converter, arguments);
    state->mode = mode;

    const QString program = programFolder + QLatin1Char('\\') + converter;
    std::vector<std::string> words{paths::toNative(program).toStdString()};
    for (const QString& argument : arguments) {
        if (!argument.isEmpty()) {
            words.push_back(nativeArgument(argument));
        }
    }
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    reapEndedConverters();
    const int error = posix_spawn(&state->pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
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
