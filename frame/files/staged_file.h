#pragma once

#include "frame/failure.h"
#include "oslib/staged_file.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <sys/stat.h>

// Every file the programs write goes through a staged file: written beside its name under a
// hidden one, put on the disk, and only then given the name (see oslib/staged_file.h).
namespace frame::files {

// The refusal of a source that is not a regular file (a FIFO, a device, a folder): such a file is
// never read, since a FIFO would wait for a writer and a device might never end.
class NotARegularFile : public Failure {
public:
    explicit NotARegularFile(const QString& source);
};

// A file opened to be copied, at once and without waiting. Fails as the copy of source when it
// cannot be read, and with NotARegularFile when it is not a regular file.
class CopySource {
public:
    explicit CopySource(const QString& source);
    ~CopySource();
    CopySource(const CopySource&) = delete;
    CopySource& operator=(const CopySource&) = delete;

    const QString& path() const { return path_; }
    const struct stat& status() const { return status_; }
    int descriptor() const { return descriptor_; }

private:
    QString path_;
    int descriptor_ = -1;
    struct stat status_ {};
};

// A staged file for destination, a path in the programs' form whose native form is target.
// Each failure throws Failure: "Impossible d'écrire « destination »" with the system's reason.
class StagedFile {
public:
    StagedFile(const QByteArray& target, const QString& destination);

    int descriptor() const { return staged_.descriptor(); }
    std::FILE* stream();
    // Copies what is left to read of source; a failure to read or write fails as the copy.
    void copyFrom(const CopySource& source);

    void replaceTarget();
    // Gives the file its name only while no file has it; false when one does.
    bool placeIfFree();

    [[noreturn]] void fail(int number) const;

private:
    oslib::StagedFile staged_;
    QString destination_;
};

} // namespace frame::files
