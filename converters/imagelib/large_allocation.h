#pragma once

#include <cstddef>

namespace imagelib {

// Memory for picture-sized buffers. From a few MB on, a buffer is laid on huge pages where the
// system offers them: its first writing then takes one page fault every 2 MB rather than every
// 4 KB, which on a 12-megapixel picture spares thousands of faults. A smaller one is plain heap
// memory. Throws std::bad_alloc when there is no memory.
void* allocate_large(std::size_t bytes);
// Gives back what allocate_large gave for the same number of bytes.
void release_large(void* place, std::size_t bytes) noexcept;

} // namespace imagelib
