#include "frame/launch/launch.h"

#include "frame/failure.h"
#include "frame/files/native_name.h"
#include "frame/files/paths.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace frame {

struct Converter::State {
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        if (output >= 0) {
            ::close(output);
        }
    }

    QString converter;
    QString commandLine;
    WindowMode mode = WindowMode::NormalWithFocus;
    pid_t pid = 0;
    bool ended = false;
    int status = 0;
    // The unnamed file that takes the converter's standard output and error; -1 when none
    // could be made, and the converter then writes where the program writes.
    int output = -1;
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
    if (!state.ended && waitpid(state.pid, &state.status, WNOHANG) == state.pid) {
        state.ended = true;
    }
    return state.ended;
}

// A file without a name in the temporary folder, or in memory where that folder cannot hold
// one. It goes away with its last descriptor: the program's and the converter's.
int unnamedFile() {
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    const int file = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    return file >= 0 ? file : ::memfd_create("convertisseur", MFD_CLOEXEC);
}

// The converter's own lines, without blank ones; "…" when there was more.
QString readMessages(int file) {
    QByteArray bytes(messagesLimit + 1, Qt::Uninitialized);
    const ssize_t got = ::pread(file, bytes.data(), bytes.size(), 0);
    bytes.truncate(std::max<ssize_t>(got, 0));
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

std::string nativeArgument(const QString& argument, LastPath asPath) {
    if (!paths::isWindowsPath(argument)) {
        return paths::encodeName(argument).toStdString();
    }
    return (asPath == LastPath::AsWritten ? paths::nativeNameNew(argument)
                                          : paths::nativeName(argument))
        .toStdString();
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

bool Converter::succeeded() const {
    return state_->ended && WIFEXITED(state_->status) && WEXITSTATUS(state_->status) == 0;
}

QString Converter::messages() const {
    const QString written = state_->output >= 0 ? readMessages(state_->output) : QString();
    if (!written.isEmpty()) {
        return written;
    }
    const int status = state_->status;
    if (WIFSIGNALED(status)) {
        return QStringLiteral("%1 a été arrêté par le signal %2.")
            .arg(state_->converter)
            .arg(WTERMSIG(status));
    }
    return QStringLiteral("%1 s'est terminé avec le code %2.")
        .arg(state_->converter)
        .arg(WEXITSTATUS(status));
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
    std::vector<std::string> words{paths::nativeName(program).toStdString()};
    for (qsizetype k = 0; k < arguments.size(); ++k) {
        if (!arguments[k].isEmpty()) {
            const bool last = k + 1 == arguments.size();
            words.push_back(nativeArgument(arguments[k], last ? lastPath : LastPath::Found));
        }
    }
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    state->output = unnamedFile();
    if (state->output >= 0) {
        posix_spawn_file_actions_adddup2(&actions, state->output, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, state->output, STDERR_FILENO);
    }
    reapEndedConverters();
    const int error = posix_spawn(&state->pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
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
