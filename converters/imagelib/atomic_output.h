#pragma once

#include <cstdio>
#include <filesystem>
#include <vector>

namespace imagelib {

// An output file written under a temporary name in its target's folder and given its final
// name only once complete, so that a reader never sees half a picture and a failed or killed
// conversion leaves the target as it was. Until then the temporary file is removed on
// destruction, and on SIGINT, SIGTERM or SIGHUP (for up to 64 outputs in progress at once).
enum class OutputKind {
    replaces_target, // keeps the mode of the file it replaces
    takes_free_name, // a new file, with the ordinary mode (0666 less the umask)
};

// Reads what outputs need from the process (the umask) while the process has one thread.
void prepare_outputs();

class AtomicOutput {
public:
    AtomicOutput(const std::filesystem::path& target, OutputKind kind);
    ~AtomicOutput();
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    std::FILE* stream() { return stream_; }

    // Flushes and closes the temporary file, reporting a failure to write it; the placing calls
    // below do it themselves when it has not been done.
    void finish_writing();

    // Puts the complete file in place of the target, replacing it.
    void replace_target();

    // Puts the complete file under the first free name among `stem.ext`, `stem (2).ext`,
    // `stem (3).ext`, ... in the target's folder, never replacing a file; returns that name.
    std::filesystem::path place_under_free_name();

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::vector<char> buffer_ = std::vector<char>(1 << 16);
    std::FILE* stream_ = nullptr;
    bool placed_ = false;
    int slot_ = -1; // where the signal handler finds the temporary name
};

} // namespace imagelib
