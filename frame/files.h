#pragma once

#include "frame/paths.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>

// File operations on paths in the Windows form; each throws Failure with the system's error
// number when it fails.
namespace frame::files {

// Copies source to destination, replacing it; complete on return.
void copyFile(const QString& source, const QString& destination);

// The file's current length in bytes, also while another process writes it. A missing file fails.
std::int64_t fileLength(const QString& path);

// Deletes a file. A missing file fails.
void deleteFile(const QString& path);

// Makes a folder. Fails when it exists already or cannot be made.
void makeFolder(const QString& path);

// Whether a file or folder exists (looked up without regard to case, like every path here).
bool exists(const QString& path);

// Listing of a folder by pattern, e.g. "\home\anne\Images\*.gif". The first call to first()
// takes a snapshot: the regular files whose names match the pattern without regard to case,
// sorted without regard to case. Each call to next() gives the following name; "" at the end.
// Names carry no folder. A folder that cannot be read fails.
class FolderListing {
public:
    QString first(const QString& pattern);
    QString next();

    // The matching names of the last snapshot that hold a backslash: the Windows form cannot
    // carry them, so they are left out of the listing. refusal() is the failure that tells the
    // user so, naming their native paths.
    const QStringList& refused() const { return refused_; }
    paths::UnwritableName refusal() const;

private:
    QStringList names_;
    qsizetype position_ = 0;
    QString nativeFolder_;
    QStringList refused_;
};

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
    // Creates the file when it is missing; writes go to its end. Fails on a link, on anything
    // but a plain file, and on a file that has other names (a hard link).
    void openForAppending(const QString& path);
    void writeLine(const QString& line);
    // Completes the file; for a file opened for writing, gives it its name.
    void close();

private:
    void adopt(int descriptor, const QString& path);
    void discard();

    std::FILE* file_ = nullptr;
    QString path_;
    QByteArray target_;
    // The hidden name a file opened for writing has until it is closed.
    QByteArray hidden_;
};

} // namespace frame::files
