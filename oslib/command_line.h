#pragma once

#include <string>
#include <vector>

namespace oslib {

// A program's arguments in UTF-8, as main's argc and argv: on a POSIX system the bytes given, on
// Windows the wide command line read again, since argv there holds only what the ANSI code page
// can write (a name like "Ωmega.gif" would arrive as "?mega.gif").
class CommandLine {
public:
    CommandLine(int argc, char** argv);
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    int argc() const { return static_cast<int>(arguments_.size()); }
    // Null-terminated, as argv is; valid as long as this object lives.
    char** argv() { return pointers_.data(); }

private:
    std::vector<std::string> arguments_;
    std::vector<char*> pointers_;
};

// Makes what the program writes on a console read right: text written to std::cout and std::cerr
// is UTF-8, and a Windows console shows it as such; redirected to a file or a pipe, and on a
// POSIX system, the bytes go out unchanged. A Windows window program started from a console
// writes there too.
void use_utf8_console();

} // namespace oslib
