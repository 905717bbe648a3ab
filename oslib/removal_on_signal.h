#pragma once

#include <string>

namespace oslib {

// Hidden files that a signal ending the process (SIGINT, SIGTERM, SIGHUP) removes, up to 64 at
// once, for a staged file that has a hidden name (StagedFile::hidden_path): a file without a name,
// and on Windows a hidden file marked for deletion, goes by itself and needs no slot.

// Takes a free slot for a file about to be made, or -1 when none is free: that file is then left
// behind by a signal, as nothing else would go wrong. The handler is in place from the first call
// on, before any file exists. Call it and fill_removal_slot with the signals held back.
int take_removal_slot();
// Gives the slot the path of the file just made and returns it, or frees it and returns -1 when
// no file was made (an empty path, or one too long to keep: the file is then left to its
// destructor).
int fill_removal_slot(int slot, const std::string& path);
// Frees the slot (-1 is none) once its file is placed or removed.
void free_removal_slot(int slot);

// Keeps the handled signals from this thread while it lives: a handler run by the thread that is
// filling a slot would wait for itself.
class SignalsHeldBack {
public:
    SignalsHeldBack();
    ~SignalsHeldBack();
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

private:
    alignas(8) unsigned char previous_[128]{}; // the thread's signal mask before (sigset_t)
};

} // namespace oslib
