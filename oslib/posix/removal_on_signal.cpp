#include "oslib/removal_on_signal.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

namespace oslib {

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

} // namespace

int take_removal_slot() {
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

int fill_removal_slot(int slot, const std::string& temporary) {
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

void free_removal_slot(int slot) {
    if (slot >= 0) {
        slot_states[slot].store(slot_free);
    }
}

SignalsHeldBack::SignalsHeldBack() {
    static_assert(sizeof(sigset_t) <= sizeof previous_ && alignof(sigset_t) <= 8);
    sigset_t held;
    sigemptyset(&held);
    for (const int signal_number : handled_signals) {
        sigaddset(&held, signal_number);
    }
    pthread_sigmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t*>(previous_));
}

SignalsHeldBack::~SignalsHeldBack() {
    pthread_sigmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(previous_), nullptr);
}

} // namespace oslib
