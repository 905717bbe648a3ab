#include "frame/text_file.h"

#include "frame/failure.h"
#include "frame/native_name.h"
#include "frame/paths.h"
#include "frame/temporary_name.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!hidden_.isEmpty()) {
        ::unlink(hidden_.constData());
        hidden_.clear();
    }
}

void TextFile::openForWriting(const QString& path) {
    discard();
    const QByteArray target = paths::nativeNameNew(path);
    // A plain file or a link of that name is replaced; a folder, a device or a pipe is not.
    struct stat info {};
    if (::lstat(target.constData(), &info) == 0 && !S_ISREG(info.st_mode) &&
        !S_ISLNK(info.st_mode)) {
        throw writeFailure(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, path);
    }
    QByteArray hidden;
    const int descriptor = createHiddenBeside(target, hidden);
    if (descriptor < 0) {
        throw writeFailure(errno, path);
    }
    hidden_ = hidden;
    target_ = target;
    adopt(descriptor, path);
}

void TextFile::openForAppending(const QString& path) {
    discard();
    const QByteArray target = paths::nativeNameNew(path);
    // Not blocking, so that a pipe of that name fails at once instead of waiting for a reader.
    const int descriptor =
        ::open(target.constData(),
               O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        if (errno == ELOOP) {
            throw linkRefused(path);
        }
        throw writeFailure(errno, path);
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink > 1) {
        ::close(descriptor);
        throw Failure(EINVAL, QStringLiteral("Impossible d'écrire « %1 » : ce n'est pas un "
                                             "fichier ordinaire à un seul nom, rien n'y est "
                                             "ajouté")
                                  .arg(path));
    }
    target_ = target;
    adopt(descriptor, path);
}

void TextFile::adopt(int descriptor, const QString& path) {
    file_ = ::fdopen(descriptor, "wb");
    if (file_ == nullptr) {
        const int number = errno;
        ::close(descriptor);
        discard();
        throw writeFailure(number, path);
    }
    path_ = path;
}

// Lines are buffered: a long list goes out in a few writes. An error shows at the latest when
// the file is closed.
void TextFile::writeLine(const QString& line) {
    if (file_ == nullptr) {
        throw Failure(EBADF, QStringLiteral("Impossible d'écrire : aucun fichier texte ouvert"));
    }
    QByteArray bytes = paths::encodeName(line);
    bytes += "\r\n";
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), file_) !=
        static_cast<size_t>(bytes.size())) {
        throw writeFailure(errno, path_);
    }
}

void TextFile::close() {
    if (file_ == nullptr) {
        return;
    }
    errno = 0;
    // A new version is on the disk before it takes the name.
    const bool written =
        std::fflush(file_) == 0 && (hidden_.isEmpty() || ::fsync(::fileno(file_)) == 0);
    const int number = errno;
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0 || !written) {
        const int closing = written ? errno : number;
        discard();
        throw writeFailure(closing, path_);
    }
    if (!hidden_.isEmpty()) {
        if (::rename(hidden_.constData(), target_.constData()) != 0) {
            const int renaming = errno;
            discard();
            throw writeFailure(renaming, path_);
        }
        hidden_.clear();
    }
}

} // namespace frame::files
