#include "imagelib/large_allocation.h"

#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace imagelib {

namespace {

constexpr std::size_t huge_page = std::size_t{2} << 20;
// Below two huge pages, a buffer is left to the heap.
constexpr std::size_t smallest_large = 2 * huge_page;

} // namespace

void* allocate_large(std::size_t bytes) {
    if (bytes < smallest_large) {
        return ::operator new(bytes);
    }
    void* place = nullptr;
    if (posix_memalign(&place, huge_page, bytes) != 0) {
        throw std::bad_alloc();
    }
    // Only whole huge pages can be laid there; where the system has none to give, or keeps
    // them off, the buffer simply stays on ordinary pages.
    madvise(place, bytes / huge_page * huge_page, MADV_HUGEPAGE);
    return place;
}

void release_large(void* place, std::size_t bytes) noexcept {
    if (bytes < smallest_large) {
        ::operator delete(place);
    } else {
        std::free(place);
    }
}

} // namespace imagelib
