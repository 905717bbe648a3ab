#pragma once

#include "frame/files/staged_file.h"

#include <QString>
#include <cstdio>
#include <memory>

namespace frame::files {

// A text file for the programs' lists: lines end with CR LF and are written in the system's
// 8-bit code page (the locale's encoding; UTF-8 on Linux), names with their own bytes. One file
// per object. The file takes its name exactly as written (see paths::toNativeNew), and nothing
// is ever written through a link: a new version is written beside the name and takes it when
// closed (a link of that name is replaced, its target never touched), and appending refuses a
// link.
class TextFile {
public:
    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    // A file opened for writing and never closed leaves its name as it was.
    ~TextFile();

    // Writes the file anew; it takes the name when it is closed.
    void openForWriting(const QString& path);
    // Creates the file when it is missing; writes go to its end, a whole line at a time or
    // nothing of it (a disk that fills leaves no half line). Fails on a link, on anything but a
    // plain file, and on a file that has other names (a hard link).
    void openForAppending(const QString& path);
    void writeLine(const QString& line);
    // Completes the file; for a file opened for writing, gives it its name.
    void close();

private:
    void discard();
    void appendLine(const QByteArray& bytes);

    // The file being written anew: the staged file's stream.
    std::FILE* file_ = nullptr;
    // The file appended to, unbuffered.
    int appended_ = -1;
    QString path_;
    std::unique_ptr<StagedFile> staged_;
};

} // namespace frame::files
