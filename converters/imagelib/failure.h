#pragma once

#include <stdexcept>
#include <string>

namespace imagelib {

// A conversion that cannot go on. The message is French and meant for the user: it says what is
// wrong with the file or the disk, without naming the file (the caller adds it).
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

// The French description of a system error number, as strerror gives it in the French locale,
// with a plain French fallback when the locale is missing.
std::string describe_errno(int error_number);

} // namespace imagelib
