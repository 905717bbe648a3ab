#pragma once

#include "oslib/staged_file.h"

#include <cstdio>
#include <filesystem>

namespace cli {

// An output file staged beside its target (see oslib/staged_file.h): written in the target's
// folder without a name (or under a hidden one where the file system needs it), and given its
// final name only once complete (not waiting for the disk), so that a reader never sees half a
// picture and a failed, killed or crashed conversion leaves the target as it was. Until then a
// hidden file is removed on destruction, and on SIGINT, SIGTERM or SIGHUP (for up to 64 outputs
// in progress at once); a file without a name goes by itself, even on SIGKILL.
enum class OutputKind {
    replaces_target, // keeps the mode of the file it replaces
    takes_free_name, // a new file, with the ordinary mode (0666 less the umask)
};

class AtomicOutput {
public:
    AtomicOutput(const std::filesystem::path& target, OutputKind kind);
    ~AtomicOutput();
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    std::FILE* stream() { return stream_; }

    // Writes out and closes the file, reporting a failure to write it; the placing calls below
    // do it themselves when it has not been done.
    void finish_writing();

    // Puts the complete file in place of the target, replacing it.
    void replace_target();

    // Puts the complete file under the first free name among `stem.ext`, `stem (2).ext`,
    // `stem (3).ext`, ... in the target's folder, never replacing a file; returns that name.
    std::filesystem::path place_under_free_name();

private:
    void stop_watching();

    std::filesystem::path target_;
    oslib::StagedFile staged_;
    std::FILE* stream_ = nullptr;
    int slot_ = -1; // where the signal handler finds the hidden name
};

// The first name among `stem.ext`, `stem (2).ext`, `stem (3).ext`, ... in the target's folder
// that nothing has: the one an output placed now would get.
std::filesystem::path first_free_name(const std::filesystem::path& target);

} // namespace cli
