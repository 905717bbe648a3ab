#include "atomic_output.h"

#include "failure.h"

#include <atomic>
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

// The temporary files being written, for the signal handler: fixed buffers, since a handler may
// not allocate. A batch writes several outputs at once, each in a slot of its own; a slot is
// `ready` once its name is complete, and only then does the handler remove that file.
constexpr std::size_t slot_count = 64;
enum SlotState : int { slot_free, slot_filling, slot_ready };
char pending_temporaries[slot_count][PATH_MAX];
std::atomic<int> slot_states[slot_count];

extern "C" void remove_pending_and_die(int signal_number) {
    for (std::size_t slot = 0; slot < slot_count; ++slot) {
        if (slot_states[slot].load() == slot_ready) {
            unlink(pending_temporaries[slot]);
        }
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// Returns the slot that now holds the name, or -1 when none is free (or the name is too long):
// that file is then left behind by a signal, as nothing else would go wrong.
int watch_for_signals(const std::string& temporary) {
    static const bool installed = [] {
        for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
            std::signal(signal_number, remove_pending_and_die);
        }
        return true;
    }();
    (void)installed;
    if (temporary.size() >= PATH_MAX) {
        return -1;
    }
    for (std::size_t slot = 0; slot < slot_count; ++slot) {
        int expected = slot_free;
        if (slot_states[slot].compare_exchange_strong(expected, slot_filling)) {
            std::memcpy(pending_temporaries[slot], temporary.c_str(), temporary.size() + 1);
            slot_states[slot].store(slot_ready);
            return static_cast<int>(slot);
        }
    }
    return -1;
}

void stop_watching(int slot) {
    if (slot >= 0) {
        slot_states[slot].store(slot_free);
    }
}

[[noreturn]] void fail_writing(int error_number) {
    throw Failure("écriture impossible : " + describe_errno(error_number));
}

// 0666 less the umask, the mode of an ordinary new file. The umask can only be read by setting
// it, so it is read once, before any other thread could create a file meanwhile.
mode_t ordinary_mode() {
    static const mode_t mode = [] {
        const mode_t mask = umask(0);
        umask(mask);
        return 0666 & ~mask;
    }();
    return mode;
}

// The permissions the output gets: those of the regular file it replaces, if any, else the
// ordinary ones. A file under a free name is new, whatever the name it avoided.
mode_t permissions_for(const std::filesystem::path& target, OutputKind kind) {
    struct stat status {};
    if (kind == OutputKind::replaces_target && stat(target.c_str(), &status) == 0 &&
        S_ISREG(status.st_mode)) {
        return status.st_mode & 07777;
    }
    return ordinary_mode();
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

void prepare_outputs() {
    ordinary_mode();
}

AtomicOutput::AtomicOutput(const std::filesystem::path& target, OutputKind kind) : target_(target) {
    std::string pattern = temporary_pattern(target);
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) {
        fail_writing(errno);
    }
    temporary_ = pattern;
    slot_ = watch_for_signals(pattern);
    fchmod(descriptor, permissions_for(target, kind));
    stream_ = fdopen(descriptor, "wb");
    if (stream_ == nullptr) {
        const int error_number = errno;
        close(descriptor);
        unlink(temporary_.c_str());
        stop_watching(slot_);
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
        stop_watching(slot_);
    }
}

void AtomicOutput::finish_writing() {
    if (stream_ == nullptr) {
        return;
    }
    const bool written = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
    const int error_number = errno;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    buffer_ = {};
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
    stop_watching(slot_);
}

std::filesystem::path AtomicOutput::place_under_free_name() {
    finish_writing();
    for (int number = 1;; ++number) {
        const std::filesystem::path name = numbered_name(target_, number);
        if (rename_if_free(temporary_, name)) {
            placed_ = true;
            stop_watching(slot_);
            return name;
        }
    }
}

} // namespace imagelib
