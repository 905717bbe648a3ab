#include "frame/files/working_copy.h"

#include "frame/failure.h"
#include "frame/files/copy_record_system.h"
#include "frame/files/native_name.h"
#include "frame/files/paths.h"
#include "frame/files/staged_file.h"
#include "oslib/regular_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <unistd.h>

namespace frame::files {

namespace {

// The record: this first line, the copy's identity on the second, and the copy's native path,
// byte for byte, as the rest of the file.
constexpr char recordHeader[] = "copie de travail 1\n";
constexpr std::size_t recordLimit = 16384;

struct Record {
    FileIdentity identity;
    QByteArray path;
};

QByteArray recordText(const QByteArray& native, const FileIdentity& identity) {
    std::array<char, 128> line{};
    std::snprintf(line.data(), line.size(),
                  "%" PRIu64 " %" PRIu64 " %" PRId64 " %" PRId64 " %" PRId64 "\n", identity.device,
                  identity.inode, identity.length, identity.modifiedSeconds,
                  identity.modifiedNanoseconds);
    return QByteArray(recordHeader) + QByteArray(line.data()) + native;
}

// The record of a run of this user's, read without following a link or waiting on a FIFO;
// nothing when there is none or it is not one (another's file, one others may write, another
// text).
std::optional<Record> readRecord(const QByteArray& native, FileIdentity& recordIdentity) {
    const oslib::RegularFile file = oslib::open_regular_file(
        native.constData(), oslib::OpenFor::reading, oslib::AtLink::refuse);
    if (file.error != 0) {
        return std::nullopt;
    }
    QByteArray text;
    if (system::isPrivate(file.descriptor) && file.size < recordLimit) {
        text.resize(static_cast<qsizetype>(recordLimit));
        const auto got = ::read(file.descriptor, text.data(), recordLimit);
        text.resize(got > 0 ? got : 0);
        recordIdentity = identifyOpen(file.descriptor);
    }
    ::close(file.descriptor);
    if (!text.startsWith(recordHeader)) {
        return std::nullopt;
    }
    const qsizetype lineEnd = text.indexOf('\n', sizeof recordHeader - 1);
    Record record;
    if (lineEnd < 0 ||
        std::sscanf(text.constData() + sizeof recordHeader - 1,
                    "%" SCNu64 " %" SCNu64 " %" SCNd64 " %" SCNd64 " %" SCNd64,
                    &record.identity.device, &record.identity.inode, &record.identity.length,
                    &record.identity.modifiedSeconds, &record.identity.modifiedNanoseconds) != 5) {
        return std::nullopt;
    }
    record.path = text.mid(lineEnd + 1);
    return record;
}

// The folder part of a native path, without its last separator: '/', or on Windows '\\' too (a
// native path made from the programs' form holds a backslash only as a separator).
QByteArray folderOf(const QByteArray& native) {
    return native.left(std::max(native.lastIndexOf('/'), native.lastIndexOf('\\')));
}

} // namespace

WorkingCopy::WorkingCopy(const QString& folder, const QString& program)
    : recordPath_(folder + QStringLiteral("\\.") + program + QStringLiteral("-copie")) {
    try {
        lock_.emplace(recordPath_ + QStringLiteral(".lock"), QString());
    } catch (const Failure&) {
        // Another run of the program is alive (or the folder cannot be written): its copies
        // are its own, and this run's are not recorded.
        return;
    }
    Continue onFailure;
    onFailure.run([this] { removeLeftover(); });
}

WorkingCopy::~WorkingCopy() = default;

void WorkingCopy::removeLeftover() {
    const QByteArray recordNative = paths::nativeName(recordPath_);
    FileIdentity recordIdentity;
    const std::optional<Record> record = readRecord(recordNative, recordIdentity);
    if (!record) {
        return;
    }
    // Only a copy of this user's, in this folder, unchanged since it was recorded.
    if (folderOf(record->path) == folderOf(recordNative) && system::isOwnPlainFile(record->path)) {
        Continue onFailure;
        onFailure.run([&] {
            deleteIfUnchanged(paths::toWindows(paths::decodeName(record->path)), record->identity);
        });
    }
    deleteIfUnchanged(recordPath_, recordIdentity);
}

void WorkingCopy::make(const QString& source, const QString& destination) {
    const QByteArray native = paths::nativeName(destination);
    path_ = destination;
    try {
        made_ = copyToNewFile(source, destination, [&](const FileIdentity& identity) {
            if (lock_) {
                writeRecord(native, identity);
            }
        });
    } catch (const Failure&) {
        removeRecord();
        throw;
    }
}

void WorkingCopy::remove() {
    if (!made_) {
        return;
    }
    // The record goes whatever becomes of the copy: one changed since is no longer this run's.
    try {
        deleteMadeFile(path_, made_);
    } catch (const Failure&) {
        removeRecord();
        throw;
    }
    removeRecord();
}

// A record that cannot be written leaves the copy unrecorded, as in a run without the lock.
void WorkingCopy::writeRecord(const QByteArray& native, const FileIdentity& identity) {
    Continue onFailure;
    onFailure.run([&] {
        StagedFile record(paths::nativeNameNew(recordPath_), recordPath_);
        if (const int number = system::makePrivate(record.descriptor()); number != 0) {
            record.fail(number);
        }
        const QByteArray text = recordText(native, identity);
        std::FILE* stream = record.stream();
        if (std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stream) !=
                static_cast<std::size_t>(text.size()) ||
            std::fflush(stream) != 0) {
            record.fail(errno);
        }
        const FileIdentity written = identifyOpen(record.descriptor());
        if (record.placeIfFree()) {
            record_ = written;
        }
    });
}

void WorkingCopy::removeRecord() {
    if (!record_) {
        return;
    }
    const FileIdentity identity = *record_;
    record_.reset();
    Continue onFailure;
    onFailure.run([&] { deleteIfUnchanged(recordPath_, identity); });
}

} // namespace frame::files
