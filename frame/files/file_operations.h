#pragma once

#include <QString>
#include <cstdint>

// File operations on paths in the Windows form; each throws Failure with the system's error
// number when it fails.
namespace frame::files {

// The file's current length in bytes, also while another process writes it. A missing file fails.
std::int64_t fileLength(const QString& path);

// Deletes a file. A missing file fails.
void deleteFile(const QString& path);

// Makes a folder. Fails when it exists already or cannot be made.
void makeFolder(const QString& path);

// Whether a file or folder exists (looked up without regard to case, like every path here).
bool exists(const QString& path);

// Whether a folder lies at path (a link to one counts).
bool isFolder(const QString& path);

} // namespace frame::files
