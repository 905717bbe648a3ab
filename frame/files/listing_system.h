#pragma once

#include <QString>

// What the two sides of folder_listing.h (folder_listing.cpp, and folderContents in posix/ and
// windows/) share.
namespace frame::files {

// The failure of a folder that cannot be read, named as the user knows it.
[[noreturn]] void cannotRead(int error, const QString& shownFolder);

} // namespace frame::files
