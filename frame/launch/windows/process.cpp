#include "frame/launch/process.h"

#include "oslib/windows/wide_names.h"

#include <QDir>
#include <atomic>
#include <string>
#include <windows.h>

namespace frame::launch {

namespace {

// One argument as the C runtime splits a command line (and CommandLineToArgvW alike): always in
// quotes, a quote inside taking a backslash before it, and the backslashes just before a quote
// (inside, or the closing one) doubled. Any other character stands for itself: no shell reads
// the line, so blanks, %, ^ and & are only letters.
void appendQuoted(std::wstring& line, const std::wstring& argument) {
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        const std::size_t doubled = c == L'"' ? 2 * backslashes + 1 : backslashes;
        line.append(doubled, L'\\');
        line += c;
        backslashes = 0;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

// The converter's command line: its path (which no quote can hold on Windows) in quotes, then
// each argument.
std::wstring commandLineOf(const std::wstring& program, const std::vector<QByteArray>& arguments) {
    std::wstring line = L"\"" + program + L"\"";
    for (const QByteArray& argument : arguments) {
        line += L' ';
        appendQuoted(line, oslib::windows::wide_of(argument.toStdString()));
    }
    return line;
}

// A file in the temporary folder that the system deletes with its last handle, the program's or
// the converter's; the converter gets an inheritable handle to it. Made exclusively, under a
// name of this process's own.
HANDLE unnamedFile() {
    static std::atomic<unsigned> counter{0};
    const QString name =
        QDir::toNativeSeparators(QDir::tempPath() + QStringLiteral("/convertisseur-%1-%2.txt")
                                                        .arg(GetCurrentProcessId())
                                                        .arg(counter.fetch_add(1)));
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    return CreateFileW(
        oslib::windows::wide_path(name.toStdString()).c_str(), GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited, CREATE_NEW,
        FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

class WindowsProcess : public Process {
public:
    WindowsProcess(PROCESS_INFORMATION started, HANDLE output)
        : process_(started.hProcess), id_(static_cast<pid_t>(started.dwProcessId)),
          output_(output) {
        CloseHandle(started.hThread);
    }
    WindowsProcess(const WindowsProcess&) = delete;
    WindowsProcess& operator=(const WindowsProcess&) = delete;
    ~WindowsProcess() override {
        CloseHandle(process_);
        if (output_ != INVALID_HANDLE_VALUE) {
            CloseHandle(output_);
        }
    }

    bool hasEnded() override {
        if (!ended_ && WaitForSingleObject(process_, 0) == WAIT_OBJECT_0) {
            GetExitCodeProcess(process_, &status_);
            ended_ = true;
        }
        return ended_;
    }
    bool succeeded() const override { return ended_ && status_ == 0; }
    QString howItEnded(const QString& converter) const override {
        return QStringLiteral("%1 s'est terminé avec le code %2.").arg(converter).arg(status_);
    }
    QByteArray output(qint64 limit) const override {
        if (output_ == INVALID_HANDLE_VALUE) {
            return {};
        }
        QByteArray bytes(limit, Qt::Uninitialized);
        // Read from the start, wherever the converter left the file's position.
        OVERLAPPED start{};
        DWORD got = 0;
        if (ReadFile(output_, bytes.data(), static_cast<DWORD>(bytes.size()), &got, &start) == 0) {
            got = 0;
        }
        bytes.truncate(got);
        return bytes;
    }
    pid_t id() const override { return id_; }

private:
    HANDLE process_;
    pid_t id_;
    HANDLE output_;
    bool ended_ = false;
    DWORD status_ = 0;
};

} // namespace

std::unique_ptr<Process> startProcess(const QByteArray& program,
                                      const std::vector<QByteArray>& arguments, WindowMode mode,
                                      int& error) {
    const std::wstring path = oslib::windows::wide_path(program.toStdString());
    std::wstring line = commandLineOf(path, arguments);
    const HANDLE output = unnamedFile();

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = mode == WindowMode::Hidden ? SW_HIDE : SW_SHOWNORMAL;
    if (output != INVALID_HANDLE_VALUE) {
        startup.dwFlags |= STARTF_USESTDHANDLES;
        startup.hStdInput = INVALID_HANDLE_VALUE;
        startup.hStdOutput = output;
        startup.hStdError = output;
    }
    PROCESS_INFORMATION started{};
    // A console converter started from a window would open a console of its own: it gets none.
    if (CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, output != INVALID_HANDLE_VALUE,
                       CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup,
                       &started) == 0) {
        error = oslib::windows::last_errno();
        if (output != INVALID_HANDLE_VALUE) {
            CloseHandle(output);
        }
        return nullptr;
    }
    error = 0;
    return std::make_unique<WindowsProcess>(started, output);
}

} // namespace frame::launch
