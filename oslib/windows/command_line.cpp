#include "oslib/command_line.h"

#include "oslib/windows/wide_names.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <streambuf>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace oslib {

CommandLine::CommandLine(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide != nullptr) {
        for (int index = 0; index < count; ++index) {
            arguments_.push_back(windows::utf8_of(wide[index]));
        }
        LocalFree(wide);
    } else {
        arguments_.assign(argv, argv + argc);
    }
    for (std::string& argument : arguments_) {
        pointers_.push_back(argument.data());
    }
    pointers_.push_back(nullptr);
}

namespace {

// Text for a console, written as UTF-16 once its UTF-8 characters are whole: the console's own
// code page would garble every letter beyond ASCII.
class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) {}

protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) {
            pending_.push_back(static_cast<char>(c));
            if (c == '\n') {
                write_whole_characters();
            }
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        pending_.append(text, static_cast<std::size_t>(count));
        write_whole_characters();
        return count;
    }
    int sync() override {
        write_whole_characters();
        return 0;
    }

private:
    void write_whole_characters() {
        // A UTF-8 sequence cut at the end waits for its continuation bytes.
        std::size_t whole = pending_.size();
        for (std::size_t back = 1; back <= 3 && back <= pending_.size(); ++back) {
            const auto byte = static_cast<unsigned char>(pending_[pending_.size() - back]);
            if ((byte & 0xC0) == 0xC0) {
                const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
                if (length > back) {
                    whole = pending_.size() - back;
                }
                break;
            }
            if ((byte & 0x80) == 0) {
                break;
            }
        }
        const std::wstring wide = windows::wide_of(std::string_view(pending_).substr(0, whole));
        DWORD written = 0;
        WriteConsoleW(console_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        pending_.erase(0, whole);
    }

    HANDLE console_;
    std::string pending_;
};

bool missing(DWORD handle_name) {
    const HANDLE handle = GetStdHandle(handle_name);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

// A window program has no console of its own, nor standard handles when started from one: it
// takes its parent's console (cmd.exe's, PowerShell's), for the handles it lacks.
void attach_parent_console() {
    if ((!missing(STD_OUTPUT_HANDLE) && !missing(STD_ERROR_HANDLE)) ||
        AttachConsole(ATTACH_PARENT_PROCESS) == 0) {
        return;
    }
    for (const DWORD handle_name : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        if (missing(handle_name)) {
            SetStdHandle(handle_name, CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                  OPEN_EXISTING, 0, nullptr));
        }
    }
}

void route_to_console(std::FILE* file, DWORD handle_name, std::ostream& stream) {
    const HANDLE handle = GetStdHandle(handle_name);
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0) {
        static ConsoleBuffer* buffers[2] = {};
        ConsoleBuffer*& buffer = buffers[handle_name == STD_OUTPUT_HANDLE ? 0 : 1];
        if (buffer == nullptr) {
            buffer = new ConsoleBuffer(handle);
        }
        stream.rdbuf(buffer);
    } else {
        // A file or a pipe gets the bytes as they are, lines ending in "\n" as on Linux.
        std::fflush(file);
        _setmode(_fileno(file), _O_BINARY);
    }
}

} // namespace

void use_utf8_console() {
    attach_parent_console();
    route_to_console(stdout, STD_OUTPUT_HANDLE, std::cout);
    route_to_console(stderr, STD_ERROR_HANDLE, std::cerr);
}

} // namespace oslib
