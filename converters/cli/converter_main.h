#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace cli {

// What a converter says about itself in its help.
struct ConverterInfo {
    const char* name;              // its file name, when the command line gives none
    const char* usage;             // the arguments, after the name
    const char* about;             // what it does, in a few French lines
    const char* options = nullptr; // the converter's own options, lines ending in "\n"
};

// Writes the converted picture into the output file.
using WriteStep = std::function<void(std::FILE* output)>;
// Reads and converts one source file; returns how to write the result. The source is read whole
// before the output's hidden file exists, so that a source that fails, or a kill while it is
// decoded, leaves nothing beside the target.
using Conversion = std::function<WriteStep(const std::filesystem::path& source)>;
// Reads one argument as an option of this converter; returns false when it is none. Throws
// UsageError when the argument is this converter's option written wrong.
using OptionReader = std::function<bool(const std::string& argument)>;

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The help and every message name the converter as it was started (the base name of argv[0]:
// gif2bmp on the PATH, Gif2bmp.exe in the programs' folder).

// The main of a converter given SOURCE TARGET: the result replaces TARGET.
int run_source_target(const ConverterInfo& info, int argc, char** argv,
                      const Conversion& conversion);

// The main of a converter given FILE...: each result goes beside its source, under the source's
// name with `extension` in place of its own, or the first free numbered form of that name. The
// files are converted on every core; the outputs get their names, and failures their message
// lines, in the order of the arguments. `conversion` is called from several threads at once.
int run_per_file(const ConverterInfo& info, int argc, char** argv, const std::string& extension,
                 const Conversion& conversion, const OptionReader& read_option = nullptr);

} // namespace cli
