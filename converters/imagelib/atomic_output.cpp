#include "imagelib/atomic_output.h"

#include "imagelib/failure.h"
#include "oslib/error_texts.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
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

[[noreturn]] void fail_writing(int error_number) {
    throw Failure("écriture impossible : " + oslib::describe_error(error_number));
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

} // namespace

AtomicOutput::AtomicOutput(const std::filesystem::path& target, OutputKind kind) : target_(target) {
    if (const int error_number = staged_.create(target.string())) {
        fail_writing(error_number);
    }
    slot_ = watch_for_signals(staged_.hidden_path());
    // A replaced file keeps its permissions; a new one has those of any new file.
    struct stat status {};
    if (kind == OutputKind::replaces_target && stat(target.c_str(), &status) == 0 &&
        S_ISREG(status.st_mode)) {
        fchmod(staged_.descriptor(), status.st_mode & 07777);
    }
    stream_ = staged_.stream();
    if (stream_ == nullptr) {
        const int error_number = errno;
        staged_.discard();
        stop_watching();
        fail_writing(error_number);
    }
}

AtomicOutput::~AtomicOutput() {
    staged_.discard();
    stop_watching();
}

void AtomicOutput::stop_watching() {
    if (slot_ >= 0) {
        slot_states[slot_].store(slot_free);
        slot_ = -1;
    }
}

void AtomicOutput::finish_writing() {
    stream_ = nullptr;
    if (const int error_number = staged_.finish()) {
        fail_writing(error_number);
    }
}

void AtomicOutput::replace_target() {
    finish_writing();
    if (const int error_number = staged_.replace_target()) {
        fail_writing(error_number);
    }
    stop_watching();
}

std::filesystem::path AtomicOutput::place_under_free_name() {
    finish_writing();
    for (int number = 1;; ++number) {
        const std::filesystem::path name = numbered_name(target_, number);
        const int error_number = staged_.place_if_free(name.filename().string());
        if (error_number == 0) {
            stop_watching();
            return name;
        }
        if (error_number != EEXIST) {
            fail_writing(error_number);
        }
    }
}

} // namespace imagelib
