#include "oslib/processor_cores.h"

#include <algorithm>
#include <sched.h>
#include <thread>

namespace oslib {

unsigned usable_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
    }
    return std::max(std::thread::hardware_concurrency(), 1u);
}

} // namespace oslib
