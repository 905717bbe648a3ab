#pragma once

#include <QByteArray>
#include <QString>

// What the one-run lock takes from the system, one side per system (posix/, windows/);
// run_lock.cpp builds the lock on it.
namespace frame::files::system {

// Opens the lock file at a native path, made empty when missing, without following a link or
// waiting on a FIFO: 0 and its descriptor; or, when something else than a plain file lies there,
// what it is in French ("un lien symbolique", "un dossier", ...); or the errno number.
int openLockFile(const QByteArray& native, int& descriptor, QString& otherKind);

// Takes the lock on the open file without waiting: 0, EWOULDBLOCK when another process holds
// it, or the errno number. The system drops it with the process.
int tryLock(int descriptor);

} // namespace frame::files::system
