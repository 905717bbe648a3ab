#pragma once

namespace oslib {

// The number of cores this process may run on (its affinity), at least 1.
unsigned usable_cores();

} // namespace oslib
