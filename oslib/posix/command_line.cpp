#include "oslib/command_line.h"

namespace oslib {

CommandLine::CommandLine(int argc, char** argv) : arguments_(argv, argv + argc) {
    for (std::string& argument : arguments_) {
        pointers_.push_back(argument.data());
    }
    pointers_.push_back(nullptr);
}

void use_utf8_console() {}

} // namespace oslib
