#pragma once

#include <functional>

namespace frame {

// Work done on a thread of its own that the window's thread never waits for, such as reading a
// folder that the file system may hold as long as it likes. Such a thread may still run when
// the program ends; it must not meet the libraries' global objects as they are destroyed.
void startBackgroundWork(std::function<void()> work);

// At the end of main: gives the background work still running a moment to end, and returns
// status once every thread has ended. When some work is still held (by the file system), the
// process ends at once with status, its output flushed, without running the global objects'
// destructors.
int settleBackgroundWork(int status);

} // namespace frame
