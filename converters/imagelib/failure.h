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

} // namespace imagelib
