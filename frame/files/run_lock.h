#pragma once

#include <QString>

namespace frame {

// One run at a time: an advisory lock on a file, held from construction to destruction. The
// system drops it when the process ends, a crash included, so a lock left by an ended run never
// blocks. The file is created when missing and never deleted: a later run locks the same file.
// Converters started meanwhile do not inherit the lock.
class RunLock {
public:
    // Takes the lock on the file at path (Windows form). Throws Failure when the file cannot be
    // opened (a link is never followed), and, with busyMessage as its description, when another
    // run holds the lock.
    RunLock(const QString& path, const QString& busyMessage);
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

private:
    int file_ = -1;
};

} // namespace frame
