#pragma once

#include "imagelib/failure.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace fuzz {

// An anonymous in-memory file, reachable by path through /proc/self/fd, for the library's
// readers, which open the path they are given. One is made per process and reused for every
// input.
class MemoryFile {
public:
    MemoryFile() : descriptor_(memfd_create("fuzz-input", MFD_CLOEXEC)) {
        if (descriptor_ < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        path_ = "/proc/self/fd/" + std::to_string(descriptor_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    ~MemoryFile() { close(descriptor_); }

    // Makes the file hold exactly these bytes; returns its path.
    const std::string& hold(const std::uint8_t* data, std::size_t size) {
        if (ftruncate(descriptor_, 0) != 0) {
            std::perror("ftruncate");
            std::abort();
        }
        std::size_t written = 0;
        while (written < size) {
            const ssize_t part =
                pwrite(descriptor_, data + written, size - written, static_cast<off_t>(written));
            if (part <= 0) {
                std::perror("pwrite");
                std::abort();
            }
            written += static_cast<std::size_t>(part);
        }
        return path_;
    }

    // The file's bytes are replaced by what `write` puts in the stream it is given; returns its
    // path. The stream is flushed and closed before the path is handed back.
    template <typename Write> const std::string& fill(Write&& write) {
        hold(nullptr, 0);
        lseek(descriptor_, 0, SEEK_SET); // the stream shares the descriptor's offset
        std::FILE* stream = fdopen(dup(descriptor_), "wb");
        if (stream == nullptr) {
            std::perror("fdopen");
            std::abort();
        }
        try {
            write(stream);
        } catch (...) {
            std::fclose(stream);
            throw;
        }
        std::fclose(stream);
        return path_;
    }

private:
    int descriptor_;
    std::string path_;
};

// The null device, opened once, for output that is only produced, not read back.
inline std::FILE* null_output() {
    static std::FILE* const output = std::fopen("/dev/null", "wb");
    if (output == nullptr) {
        std::perror("/dev/null");
        std::abort();
    }
    return output;
}

// A campaign may skip, before decoding, the inputs that announce a picture of more pixels than
// FUZZ_MAX_PIXELS: a few bytes can announce 128 million pixels, and decoding those takes most
// of a run's time. bench/fuzz sets it; the regression run does not, and decodes every input up
// to the library's own limits, the pictures at those limits included. `pixels_in_header` reads
// the input's header, and is called only when a cap is set.
template <typename Announced> bool skipped_for_size(Announced&& pixels_in_header) {
    static const long long cap = [] {
        const char* value = std::getenv("FUZZ_MAX_PIXELS");
        return value == nullptr ? 0LL : std::atoll(value);
    }();
    return cap > 0 && pixels_in_header() > cap;
}

// Gives the input to `read` through an in-memory file; returns the picture it makes, or nothing
// when it refuses the input or when the picture has more pixels than `writer_pixel_limit`: larger
// ones (up to the library's limit) are only decoded, so that a few large pictures do not take
// most of a run's time in the writers.
template <typename Read>
auto read_accepted(const std::uint8_t* data, std::size_t size, long long writer_pixel_limit,
                   Read&& read) -> std::optional<decltype(read(std::string()))> {
    static MemoryFile source;
    try {
        auto picture = read(source.hold(data, size));
        if (static_cast<long long>(picture.width) * picture.height > writer_pixel_limit) {
            return std::nullopt;
        }
        return picture;
    } catch (const imagelib::Failure&) {
        return std::nullopt;
    }
}

} // namespace fuzz
