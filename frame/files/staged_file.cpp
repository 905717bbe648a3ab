#include "frame/files/staged_file.h"

#include "frame/failure.h"
#include "frame/files/paths.h"
#include "oslib/error_texts.h"
#include "oslib/regular_file.h"

#include <array>
#include <cerrno>
#include <unistd.h>

namespace frame::files {

namespace {

const QString copyAction = QStringLiteral("Impossible de copier");

// Copies the rest of source into destination; false with errno set when a read or write fails.
bool copyContents(int source, int destination) {
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t got = ::read(source, buffer.data(), buffer.size());
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        ssize_t written = 0;
        while (written < got) {
            // At most the buffer's size, which every system's write takes (Windows' as unsigned).
            const ssize_t put =
                ::write(destination, buffer.data() + written, static_cast<unsigned>(got - written));
            if (put < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return false;
            }
            written += put;
        }
    }
}

} // namespace

NotARegularFile::NotARegularFile(const QString& source)
    : Failure(EINVAL, QStringLiteral("%1 « %2 » : %3")
                          .arg(copyAction, source, QString::fromUtf8(oslib::not_a_regular_file))) {}

CopySource::CopySource(const QString& source) : path_(source) {
    const oslib::RegularFile file = oslib::open_regular_file(
        paths::nativeName(source).constData(), oslib::OpenFor::reading, oslib::AtLink::follow);
    if (file.error == oslib::not_regular) {
        throw NotARegularFile(source);
    }
    if (file.error != 0) {
        throw Failure::fromErrno(file.error, copyAction, source);
    }
    descriptor_ = file.descriptor;
    status_ = file.status;
}

CopySource::~CopySource() {
    ::close(descriptor_);
}

StagedFile::StagedFile(const QByteArray& target, const QString& destination)
    : destination_(destination) {
    if (const int number = staged_.create(target.toStdString())) {
        fail(number);
    }
}

std::FILE* StagedFile::stream() {
    std::FILE* opened = staged_.stream();
    if (opened == nullptr) {
        fail(errno);
    }
    return opened;
}

void StagedFile::copyFrom(const CopySource& source) {
    if (!copyContents(source.descriptor(), staged_.descriptor())) {
        throw Failure::fromErrno(errno, copyAction, source.path());
    }
}

void StagedFile::replaceTarget() {
    if (const int number = staged_.replace_target()) {
        fail(number);
    }
}

bool StagedFile::placeIfFree() {
    const int number = staged_.place_if_free();
    if (number != 0 && number != EEXIST) {
        fail(number);
    }
    return number == 0;
}

void StagedFile::fail(int number) const {
    throw Failure::fromErrno(number != 0 ? number : EIO, QStringLiteral("Impossible d'écrire"),
                             destination_);
}

} // namespace frame::files
