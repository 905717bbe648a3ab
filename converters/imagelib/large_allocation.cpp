#include "imagelib/large_allocation.h"

#include "oslib/memory.h"

#include <new>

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
    void* place = oslib::allocate_aligned(bytes, huge_page, true);
    if (place == nullptr) {
        throw std::bad_alloc();
    }
    return place;
}

void release_large(void* place, std::size_t bytes) noexcept {
    if (bytes < smallest_large) {
        ::operator delete(place);
    } else {
        oslib::release_aligned(place);
    }
}

} // namespace imagelib
