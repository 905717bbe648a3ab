#pragma once

#include "frame/files/file_identity.h"
#include "frame/files/run_lock.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace frame::files {

// The copy that a program keeps in its working folder while it works (Ravelin's temp.gif,
// Quorlen's copy of the chosen file), one at a time, made only where nothing lies and removed
// only while unchanged (see file_identity.h).
//
// A run that was killed cannot remove its copy, so each copy is recorded: the run that holds the
// program's lock in the folder (".<program>-copie.lock", an advisory lock that the system drops
// when the process ends, a kill included) writes the copy's identity and path into
// ".<program>-copie" before the copy takes its name, and removes the record with the copy. A
// record that the next holder of the lock finds is therefore a dead run's: the file it names is
// removed while it is still the very file recorded (same device, inode, length and time), then
// the record goes too. A file the program did not make never matches a record and is never
// touched. A run started while another is alive gets no lock: its copies are made and removed
// as before, without a record.
class WorkingCopy {
public:
    // folder is the working folder in the Windows form; program names the lock and the record.
    // A copy left by a dead run of the program is removed here; a failure to do so is passed
    // over (the copy then stays, and the next copy fails as over any file already there).
    WorkingCopy(const QString& folder, const QString& program);
    ~WorkingCopy();
    WorkingCopy(const WorkingCopy&) = delete;
    WorkingCopy& operator=(const WorkingCopy&) = delete;

    // Copies source to destination (a file of the working folder) as copyToNewFile does: never
    // over an existing file (EEXIST), a source that is no regular file refused at once.
    void make(const QString& source, const QString& destination);

    // Deletes the copy made last, as deleteMadeFile does (ESTALE when it has changed since,
    // ENOENT when it has gone), and its record; nothing when no copy is made.
    void remove();

private:
    void removeLeftover();
    void writeRecord(const QByteArray& native, const FileIdentity& identity);
    void removeRecord();

    QString recordPath_;
    std::optional<RunLock> lock_;
    QString path_;
    std::optional<FileIdentity> made_;
    std::optional<FileIdentity> record_;
};

} // namespace frame::files
