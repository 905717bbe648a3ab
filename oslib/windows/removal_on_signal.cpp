#include "oslib/removal_on_signal.h"

// A staged file on Windows is marked for deletion from the moment it exists, until it is placed:
// the system removes it whatever ends the process, and no handler need keep its name.
namespace oslib {

int take_removal_slot() {
    return -1;
}

int fill_removal_slot(int /*slot*/, const std::string& /*path*/) {
    return -1;
}

void free_removal_slot(int /*slot*/) {}

SignalsHeldBack::SignalsHeldBack() = default;
SignalsHeldBack::~SignalsHeldBack() = default;

} // namespace oslib
