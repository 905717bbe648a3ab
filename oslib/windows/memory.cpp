#include "oslib/memory.h"

#include <malloc.h>

namespace oslib {

// Large pages on Windows need a privilege that ordinary users lack: the memory stays on ordinary
// pages.
void* allocate_aligned(std::size_t bytes, std::size_t alignment, bool /*huge_pages*/) {
    return _aligned_malloc(bytes, alignment);
}

void release_aligned(void* place) noexcept {
    _aligned_free(place);
}

void return_free_memory() noexcept {
    _heapmin();
}

} // namespace oslib
