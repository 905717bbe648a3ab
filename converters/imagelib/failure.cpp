/*
 * Turns a system error number into text through system_errors::describe.
 */
#include "failure.h"

#include "system_errors/french_errors.h"

namespace imagelib {

std::string describe_errno(int error_number) {
    return system_errors::describe(error_number);
}

} // namespace imagelib
