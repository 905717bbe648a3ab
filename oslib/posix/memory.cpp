#include "oslib/memory.h"

#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>

namespace oslib {

void* allocate_aligned(std::size_t bytes, std::size_t alignment, bool huge_pages) {
    void* place = nullptr;
    if (posix_memalign(&place, alignment, bytes) != 0) {
        return nullptr;
    }
    // Only whole pages of the alignment's size can be laid there; where the system has none to
    // give, or keeps them off, the memory simply stays on ordinary pages.
    if (huge_pages) {
        madvise(place, bytes / alignment * alignment, MADV_HUGEPAGE);
    }
    return place;
}

void release_aligned(void* place) noexcept {
    std::free(place);
}

void return_free_memory() noexcept {
    malloc_trim(0);
}

} // namespace oslib
