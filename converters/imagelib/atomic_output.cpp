#include "atomic_output.h"

#include "failure.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace imagelib {

namespace {

// The temporary file being written, for the signal handler: a fixed buffer, since a handler may
// not allocate.
char pending_temporary[4096];

extern "C" void remove_pending_and_die(int signal_number) {
    if (pending_temporary[0] != '\0') {
        unlink(pending_temporary);
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void watch_for_signals(const std::string& temporary) {
    if (temporary.size() >= sizeof pending_temporary) {
        return;
    }
    std::memcpy(pending_temporary, temporary.c_str(), temporary.size() + 1);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(signal_number, remove_pending_and_die);
    }
}

void stop_watching() {
    pending_temporary[0] = '\0';
}

[[noreturn]] void fail_writing(int error_number) {
    throw Failure("écriture impossible : " + describe_errno(error_number));
}

// The permissions a newly created file gets: those of the file it replaces, or 0666 less umask.
mode_t permissions_for(const std::filesystem::path& target) {
    struct stat status {};
    if (stat(target.c_str(), &status) == 0) {
        return status.st_mode & 07777;
    }
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

std::filesystem::path numbered_name(const std::filesystem::path& target, int number) {
    if (number == 1) {
        return target;
    }
    std::filesystem::path name = target.parent_path() / target.stem();
    name += " (" + std::to_string(number) + ")";
    name += target.extension();
    return name;
}

// Renames without replacing; false when the name is taken.
bool rename_if_free(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        fail_writing(errno);
    }
    // A file system without the no-replace rename: a hard link cannot replace either.
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    fail_writing(errno);
}

// "." + the target's name + ".XXXXXX" in the target's folder. A long name is cut short, never
// inside a UTF-8 character, so that the temporary name still fits in NAME_MAX bytes.
std::string temporary_pattern(const std::filesystem::path& target) {
    const std::string suffix = ".XXXXXX";
    std::string name = target.filename().string();
    const std::size_t room = NAME_MAX - 1 - suffix.size();
    if (name.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        name.resize(cut);
    }
    const std::filesystem::path folder = target.parent_path();
    return (folder.empty() ? std::string() : folder.string() + "/") + "." + name + suffix;
}

} // namespace

AtomicOutput::AtomicOutput(const std::filesystem::path& target) : target_(target) {
    std::string pattern = temporary_pattern(target);
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) {
        fail_writing(errno);
    }
    temporary_ = pattern;
    watch_for_signals(pattern);
    fchmod(descriptor, permissions_for(target));
    stream_ = fdopen(descriptor, "wb");
    if (stream_ == nullptr) {
        const int error_number = errno;
        close(descriptor);
        unlink(temporary_.c_str());
        stop_watching();
        fail_writing(error_number);
    }
    std::setvbuf(stream_, buffer_.data(), _IOFBF, buffer_.size());
}

AtomicOutput::~AtomicOutput() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
    }
    if (!placed_) {
        unlink(temporary_.c_str());
        stop_watching();
    }
}

void AtomicOutput::finish_writing() {
    const bool written = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
    const int error_number = errno;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!written || !closed) {
        fail_writing(written ? errno : error_number);
    }
}

void AtomicOutput::replace_target() {
    finish_writing();
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        fail_writing(errno);
    }
    placed_ = true;
    stop_watching();
}

std::filesystem::path AtomicOutput::place_under_free_name() {
    finish_writing();
    for (int number = 1;; ++number) {
        const std::filesystem::path name = numbered_name(target_, number);
        if (rename_if_free(temporary_, name)) {
            placed_ = true;
            stop_watching();
            return name;
        }
    }
}

} // namespace imagelib
