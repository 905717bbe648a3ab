#pragma once

#include <QByteArray>

// What the common dialog takes from the system, one side per system (posix/, windows/). Each
// gives 0 or the errno number.
namespace frame::dialog_system {

// Makes the folder at a native path the process's current folder.
int enterFolder(const QByteArray& native);

// Whether a file lies at a native path (a link followed) and is a regular one.
int isRegularFile(const QByteArray& native, bool& regular);

} // namespace frame::dialog_system
