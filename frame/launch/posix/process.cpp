/*
 * Runs a converter with posix_spawn and follows it by its process id. Its standard output and
 * error go to one unnamed file that both processes hold open, and the program reads it from the
 * start whenever asked, with no pipe that could fill up and block the converter. hasEnded() must
 * have returned true before succeeded() and howItEnded() mean anything, since it alone stores the
 * wait status.
 */
#include "frame/launch/process.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace frame::launch {

namespace {

// A file without a name in the temporary folder, or in memory where that folder cannot hold
// one. It goes away with its last descriptor: the program's and the converter's.
int unnamedFile() {
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    const int file = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    return file >= 0 ? file : ::memfd_create("convertisseur", MFD_CLOEXEC);
}

class PosixProcess : public Process {
public:
    explicit PosixProcess(int output) : output_(output) {}
    PosixProcess(const PosixProcess&) = delete;
    PosixProcess& operator=(const PosixProcess&) = delete;
    ~PosixProcess() override {
        if (output_ >= 0) {
            ::close(output_);
        }
    }

    pid_t& pid() { return pid_; }
    int outputFile() const { return output_; }

    bool hasEnded() override {
        // ended_ is tested first because a reaped id no longer belongs to this converter: the
        // system may give it to another process. WNOHANG makes waitpid return 0 while the
        // converter still runs.
        if (!ended_ && waitpid(pid_, &status_, WNOHANG) == pid_) {
            ended_ = true;
        }
        return ended_;
    }
    bool succeeded() const override {
        return ended_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
    }
    QString howItEnded(const QString& converter) const override {
        if (WIFSIGNALED(status_)) {
            return QStringLiteral("%1 a été arrêté par le signal %2.")
                .arg(converter)
                .arg(WTERMSIG(status_));
        }
        return QStringLiteral("%1 s'est terminé avec le code %2.")
            .arg(converter)
            .arg(WEXITSTATUS(status_));
    }
    QByteArray output(qint64 limit) const override {
        if (output_ < 0) {
            return {};
        }
        QByteArray bytes(limit, Qt::Uninitialized);
        // pread leaves the file offset alone; the converter shares that offset through its
        // duplicated descriptors, so a plain read would move the place where its next line is
        // written.
        const ssize_t got = ::pread(output_, bytes.data(), bytes.size(), 0);
        bytes.truncate(std::max<ssize_t>(got, 0));
        return bytes;
    }
    pid_t id() const override { return pid_; }

private:
    // The unnamed file that takes the converter's standard output and error; -1 when none
    // could be made, and the converter then writes where the program writes.
    int output_;
    pid_t pid_ = 0;
    bool ended_ = false;
    int status_ = 0;
};

} // namespace

std::unique_ptr<Process> startProcess(const QByteArray& program,
                                      const std::vector<QByteArray>& arguments, WindowMode,
                                      int& error) {
    std::vector<std::string> words{program.toStdString()};
    for (const QByteArray& argument : arguments) {
        words.push_back(argument.toStdString());
    }
    std::vector<char*> argv;
    // Pointers are taken only once words is complete: a later push_back could move the strings and
    // leave argv pointing at freed memory.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    auto process = std::make_unique<PosixProcess>(unnamedFile());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (process->outputFile() >= 0) {
        // Both streams share one file offset, so their lines follow each other instead of
        // overwriting. The duplicates stay open in the converter, while the original descriptor
        // closes there through its close-on-exec flag.
        posix_spawn_file_actions_adddup2(&actions, process->outputFile(), STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, process->outputFile(), STDERR_FILENO);
    }
    error = posix_spawn(&process->pid(), argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        return nullptr;
    }
    return process;
}

} // namespace frame::launch
