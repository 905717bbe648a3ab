#pragma once

#include <QByteArray>

namespace frame::files {

// The hidden name beside a file under which a new version of it is written before it takes the
// file's name: the file's folder, ".", the file's name, then suffix (native, encoded paths). A
// long name is cut short, never inside a UTF-8 character, so that the hidden name still fits
// in the 255 bytes a file name may have.
QByteArray hiddenNameBeside(const QByteArray& target, const QByteArray& suffix);

// Creates a new, empty file under a fresh hidden name beside target (never through a link),
// with the rights a new file gets from the umask. Gives its descriptor and sets hidden to its
// name; -1 with errno set when it cannot be made.
int createHiddenBeside(const QByteArray& target, QByteArray& hidden);

} // namespace frame::files
