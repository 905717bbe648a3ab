#pragma once

#include <QByteArray>

// What the working copies' records take from the system, one side per system (posix/,
// windows/): whose a file is and who else may write it. working_copy.cpp keeps the records on it.
namespace frame::files::system {

// Whether the open file is this user's and nobody else may write it (the system's own accounts
// aside, where the system has such).
bool isPrivate(int descriptor);

// Whether the entry at a native path itself (a link is not followed) is a plain file of this
// user's.
bool isOwnPlainFile(const QByteArray& native);

// Makes an open file, just created, readable and writable by this user alone: 0 or the errno
// number.
int makePrivate(int descriptor);

} // namespace frame::files::system
