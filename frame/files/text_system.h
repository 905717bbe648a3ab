#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// What the programs' text files take from the system, one side per system (posix/, windows/);
// text_file.cpp writes the lists on it. The calls that can fail give 0 or the errno number.
namespace frame::files::system {

// A line's bytes in the system's 8-bit code page: on POSIX the names' own bytes (the locale's
// encoding), on Windows the ANSI code page.
QByteArray codePageBytes(const QString& line);

// Whether a new version may take the native name: nothing lies there, or a plain file, or a
// link (replaced, its target never touched). EISDIR for a folder, EINVAL for anything else.
int replaceable(const QByteArray& native);

// How many names an open file has (more than one: a hard link).
int nameCount(int descriptor, int& count);

// An open file's length, and its cutting back to a length.
int lengthOf(int descriptor, std::int64_t& length);
int cutBack(int descriptor, std::int64_t length);

} // namespace frame::files::system
