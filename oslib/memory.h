#pragma once

#include <cstddef>

namespace oslib {

// Memory aligned to `alignment` (a power of two, a multiple of the pointer's size), nullptr when
// there is none; `huge_pages` asks the system to lay it on huge pages where it offers them, which
// it may ignore. Given back with release_aligned.
void* allocate_aligned(std::size_t bytes, std::size_t alignment, bool huge_pages);
void release_aligned(void* place) noexcept;

// Gives the memory that the heap holds free back to the system, where the heap keeps it
// otherwise (glibc's after a burst of small blocks).
void return_free_memory() noexcept;

} // namespace oslib
