#include "frame/files/text_file.h"

#include "frame/failure.h"
#include "frame/files/paths.h"
#include "frame/files/staged_file.h"
#include "frame/files/text_system.h"
#include "oslib/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <utility>

namespace frame::files {

namespace {

Failure writeFailure(int number, const QString& path) {
    return Failure::fromErrno(number != 0 ? number : EIO, QStringLiteral("Impossible d'écrire"),
                              path);
}

Failure linkRefused(const QString& path) {
    return Failure(ELOOP, QStringLiteral("Impossible d'écrire « %1 » : c'est un lien, et "
                                         "aucun lien n'est suivi pour écrire")
                              .arg(path));
}

} // namespace

TextFile::~TextFile() {
    discard();
}

void TextFile::discard() {
    staged_.reset();
    file_ = nullptr;
    if (appended_ >= 0) {
        ::close(appended_);
        appended_ = -1;
    }
}

// A line goes to the end of the file in one write. When the disk fills part-way, what was
// written of it is cut off again: the file ends with whole lines.
void TextFile::appendLine(const QByteArray& bytes) {
    std::int64_t before = 0;
    if (const int number = system::lengthOf(appended_, before)) {
        throw writeFailure(number, path_);
    }
    errno = 0;
    qsizetype written = 0;
    while (written < bytes.size()) {
        // At most a gigabyte at a time, which every system's write takes (Windows' as unsigned).
        const auto chunk =
            static_cast<unsigned>(std::min<qsizetype>(bytes.size() - written, 1 << 30));
        const ssize_t more = ::write(appended_, bytes.constData() + written, chunk);
        if (more < 0 && errno == EINTR) {
            continue;
        }
        if (more <= 0) {
            break;
        }
        written += more;
    }
    if (written == bytes.size()) {
        return;
    }
    const int number = errno != 0 ? errno : ENOSPC;
    if (const int cut = written > 0 ? system::cutBack(appended_, before) : 0) {
        throw Failure::fromErrno(cut,
                                 QStringLiteral("Impossible de retirer la ligne à moitié "
                                                "écrite de"),
                                 path_);
    }
    throw writeFailure(number, path_);
}

void TextFile::openForWriting(const QString& path) {
    discard();
    const QByteArray target = paths::nativeNameNew(path);
    // A plain file or a link of that name is replaced; a folder, a device or a pipe is not.
    if (const int number = system::replaceable(target)) {
        throw writeFailure(number, path);
    }
    staged_ = std::make_unique<StagedFile>(target, path);
    file_ = staged_->stream();
    path_ = path;
}

void TextFile::openForAppending(const QString& path) {
    discard();
    const QByteArray target = paths::nativeNameNew(path);
    // A pipe of that name fails at once instead of waiting for a reader.
    const oslib::RegularFile list = oslib::open_regular_file(
        target.constData(), oslib::OpenFor::appending_or_creating, oslib::AtLink::refuse);
    if (list.error == ELOOP) {
        throw linkRefused(path);
    }
    int names = 1;
    const bool manyNames =
        list.error == 0 && system::nameCount(list.descriptor, names) == 0 && names > 1;
    if (manyNames) {
        ::close(list.descriptor);
    }
    if (manyNames || list.error == oslib::not_regular) {
        throw Failure(EINVAL, QStringLiteral("Impossible d'écrire « %1 » : ce n'est pas un "
                                             "fichier ordinaire à un seul nom, rien n'y est "
                                             "ajouté")
                                  .arg(path));
    }
    if (list.error != 0) {
        throw writeFailure(list.error, path);
    }
    appended_ = list.descriptor;
    path_ = path;
}

// Lines are buffered: a long list goes out in a few writes. An error shows at the latest when
// the file is closed.
void TextFile::writeLine(const QString& line) {
    QByteArray bytes = system::codePageBytes(line);
    bytes += "\r\n";
    if (appended_ >= 0) {
        appendLine(bytes);
        return;
    }
    if (file_ == nullptr) {
        throw Failure(EBADF, QStringLiteral("Impossible d'écrire : aucun fichier texte ouvert"));
    }
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), file_) !=
        static_cast<size_t>(bytes.size())) {
        throw writeFailure(errno, path_);
    }
}

void TextFile::close() {
    if (appended_ >= 0) {
        const int descriptor = std::exchange(appended_, -1);
        if (::close(descriptor) != 0) {
            throw writeFailure(errno, path_);
        }
        return;
    }
    if (file_ == nullptr) {
        return;
    }
    // A new version is on the disk before it takes the name; it goes away on a failure.
    file_ = nullptr;
    const std::unique_ptr<StagedFile> staged = std::move(staged_);
    staged->replaceTarget();
}

} // namespace frame::files
