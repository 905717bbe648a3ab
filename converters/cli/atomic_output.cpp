#include "cli/atomic_output.h"

#include "imagelib/failure.h"
#include "oslib/error_texts.h"
#include "oslib/numbered_name.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <string>
#include <time.h>
#include <unistd.h>

namespace cli {

namespace {

// The temporary files being written, for the signal handler: fixed buffers, since a handler may
// not allocate. A batch writes several outputs at once, each in a slot of its own. A slot is
// `filling` from before its file is made until its name is complete, then `ready`: the handler
// removes the files of ready slots, and first waits for the filling ones, so that a file made at
// the moment of the signal is removed too.
constexpr std::size_t slot_count = 64;
enum SlotState : int { slot_free, slot_filling, slot_ready };
char pending_temporaries[slot_count][PATH_MAX];
std::atomic<int> slot_states[slot_count];
constexpr int handled_signals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void remove_pending_and_die(int signal_number) {
    for (std::size_t slot = 0; slot < slot_count; ++slot) {
        // The thread filling a slot holds these signals back meanwhile, so it runs on and
        // finishes within microseconds; a second is the most a busy machine could make it wait.
        const timespec pause{0, 1000000};
        for (int waited = 0; slot_states[slot].load() == slot_filling && waited < 1000; ++waited) {
            nanosleep(&pause, nullptr);
        }
        if (slot_states[slot].load() == slot_ready) {
            unlink(pending_temporaries[slot]);
        }
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// Keeps the handled signals from this thread while it lives: a handler run by the thread that is
// filling a slot would wait for itself.
class SignalsHeldBack {
public:
    SignalsHeldBack() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal_number : handled_signals) {
            sigaddset(&held, signal_number);
        }
        pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~SignalsHeldBack() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

private:
    sigset_t previous_{};
};

// Takes a free slot for a file about to be made, or -1 when none is free: that file is then left
// behind by a signal, as nothing else would go wrong. The handler is in place from the first
// call on, before any file exists.
int take_slot() {
    static const bool installed = [] {
        for (const int signal_number : handled_signals) {
            std::signal(signal_number, remove_pending_and_die);
        }
        return true;
    }();
    (void)installed;
    for (std::size_t slot = 0; slot < slot_count; ++slot) {
        int expected = slot_free;
        if (slot_states[slot].compare_exchange_strong(expected, slot_filling)) {
            return static_cast<int>(slot);
        }
    }
    return -1;
}

// Gives the slot the name of the file just made and returns it, or frees it and returns -1 when
// no file was made (or its name is too long to keep: the file is then left to its destructor).
int fill_slot(int slot, const std::string& temporary) {
    if (slot < 0) {
        return -1;
    }
    if (temporary.empty() || temporary.size() >= PATH_MAX) {
        slot_states[slot].store(slot_free);
        return -1;
    }
    std::memcpy(pending_temporaries[slot], temporary.c_str(), temporary.size() + 1);
    slot_states[slot].store(slot_ready);
    return slot;
}

[[noreturn]] void fail_writing(int error_number) {
    throw imagelib::Failure("écriture impossible : " + oslib::describe_error(error_number));
}

} // namespace

AtomicOutput::AtomicOutput(const std::filesystem::path& target, OutputKind kind) : target_(target) {
    {
        const SignalsHeldBack held;
        slot_ = take_slot();
        // A converter's output is not waited for on the disk: its source stays as it was, the
        // rename is atomic (and a file renamed over another is written out first on ext4), and
        // waiting for each file would slow a folder's conversion by a fifth.
        const int error_number =
            staged_.create(target.string(), oslib::StagedFile::Sync::left_to_system);
        slot_ = fill_slot(slot_, staged_.hidden_path());
        if (error_number != 0) {
            fail_writing(error_number);
        }
    }
    // A replaced file keeps its permissions; a new one has those of any new file.
    if (kind == OutputKind::replaces_target) {
        staged_.keep_target_mode();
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
    // A file without a name takes a hidden one for the rename, which no handler would remove.
    const SignalsHeldBack held;
    if (const int error_number = staged_.replace_target()) {
        fail_writing(error_number);
    }
    stop_watching();
}

std::filesystem::path AtomicOutput::place_under_free_name() {
    finish_writing();
    for (int number = 1;; ++number) {
        const std::filesystem::path name = oslib::numbered_name(target_, number);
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

std::filesystem::path first_free_name(const std::filesystem::path& target) {
    for (int number = 1;; ++number) {
        const std::filesystem::path name = oslib::numbered_name(target, number);
        std::error_code unknown;
        if (!std::filesystem::exists(std::filesystem::symlink_status(name, unknown))) {
            return name;
        }
    }
}

} // namespace cli
