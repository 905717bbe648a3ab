#pragma once

#include "frame/files/file_identity.h"

#include <QByteArray>
#include <functional>

// What the identities of files take from the system, one side per system (posix/, windows/);
// file_identity.cpp builds the frame's operations on it. Each gives 0 or the errno number.
namespace frame::files::system {

// The identity of the entry at a native path itself (a link is not followed).
int identifyNative(const QByteArray& native, FileIdentity& identity);

// The identity of an open file, by its descriptor.
int identifyDescriptor(int descriptor, FileIdentity& identity);

// Removes the entry at a native path (a file, or an empty folder) only while same() holds for
// its identity, checked as close to the removal as the system allows: ESTALE when it does not.
int removeIfSame(const QByteArray& native, bool folder,
                 const std::function<bool(const FileIdentity&)>& same);

} // namespace frame::files::system
