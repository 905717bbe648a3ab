#pragma once

#include <cstddef>
#include <functional>

namespace imagelib {

// Runs `work` for the items 0 to count - 1 on every core the process may use, and `finish` for
// each item on the calling thread, in the items' order, once that item's work is done. Work runs
// at most a few items ahead of the last finished one, so that what the finished steps hand over
// stays bounded; with one core, or one item, everything runs on the calling thread.
void run_batch(std::size_t count, const std::function<void(std::size_t)>& work,
               const std::function<void(std::size_t)>& finish);

// Runs the parts of one piece of work as run_batch runs items. Once the work or the finish of a
// part throws, the later parts are left undone, unfinished, and the exception of the earliest
// part is thrown again here once every thread is done.
void run_parts(std::size_t count, const std::function<void(std::size_t)>& work,
               const std::function<void(std::size_t)>& finish);

} // namespace imagelib
