#pragma once

#include <cstdio>
#include <filesystem>
#include <vector>

namespace imagelib {

// An output file written under a temporary name in its target's folder and given its final
// name only once complete, so that a reader never sees half a picture and a failed or killed
// conversion leaves the target as it was. Until then the temporary file is removed on
// destruction, and on SIGINT, SIGTERM or SIGHUP.
class AtomicOutput {
public:
    explicit AtomicOutput(const std::filesystem::path& target);
    ~AtomicOutput();
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    std::FILE* stream() { return stream_; }

    // Puts the complete file in place of the target, replacing it.
    void replace_target();

    // Puts the complete file under the first free name among `stem.ext`, `stem (2).ext`,
    // `stem (3).ext`, ... in the target's folder, never replacing a file; returns that name.
    std::filesystem::path place_under_free_name();

private:
    void finish_writing();

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::vector<char> buffer_ = std::vector<char>(1 << 16);
    std::FILE* stream_ = nullptr;
    bool placed_ = false;
};

} // namespace imagelib
