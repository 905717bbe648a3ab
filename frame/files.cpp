#include "frame/files.h"

#include "frame/failure.h"
#include "frame/paths.h"
#include "frame/temporary_name.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace frame::files {

namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    // Closes now and gives close's result, so that a late write error is seen.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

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
            const ssize_t put =
                ::write(destination, buffer.data() + written, static_cast<size_t>(got - written));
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

// The copy goes to a new file beside the destination that then replaces it in one step: a
// reader never sees half a file, and a copy that fails leaves the destination as it was.
void copyFile(const QString& source, const QString& destination) {
    const QString action = QStringLiteral("Impossible de copier");
    const Descriptor input(::open(paths::nativeName(source).constData(), O_RDONLY | O_CLOEXEC));
    struct stat sourceInfo {};
    if (input.get() < 0 || ::fstat(input.get(), &sourceInfo) != 0) {
        throw Failure::fromErrno(errno, action, source);
    }
    if (S_ISDIR(sourceInfo.st_mode)) {
        throw Failure::fromErrno(EISDIR, action, source);
    }

    // The copy takes the destination's name as written; a link of that name is replaced, and
    // its target left alone.
    const QByteArray target = paths::nativeNameNew(destination);
    const QString writeAction = QStringLiteral("Impossible d'écrire");
    struct stat targetInfo {};
    const bool replacing = ::lstat(target.constData(), &targetInfo) == 0;
    if (replacing && targetInfo.st_dev == sourceInfo.st_dev &&
        targetInfo.st_ino == sourceInfo.st_ino) {
        throw Failure(EINVAL, QStringLiteral("Impossible de copier « %1 » sur « %2 » : c'est "
                                             "le même fichier")
                                  .arg(source, destination));
    }
    if (replacing && !S_ISREG(targetInfo.st_mode) && !S_ISLNK(targetInfo.st_mode)) {
        throw Failure::fromErrno(S_ISDIR(targetInfo.st_mode) ? EISDIR : EINVAL, writeAction,
                                 destination);
    }

    QByteArray temporary;
    Descriptor output(createHiddenBeside(target, temporary));
    if (output.get() < 0) {
        throw Failure::fromErrno(errno, writeAction, destination);
    }
    const auto fail = [&](int number, const QString& what, const QString& object) {
        ::unlink(temporary.constData());
        return Failure::fromErrno(number, what, object);
    };
    if (replacing && S_ISREG(targetInfo.st_mode) &&
        ::fchmod(output.get(), targetInfo.st_mode & 07777) != 0) {
        throw fail(errno, writeAction, destination);
    }
    if (!copyContents(input.get(), output.get())) {
        const int number = errno;
        throw fail(number, action, source);
    }
    if (::fsync(output.get()) != 0 || output.close() != 0) {
        throw fail(errno, writeAction, destination);
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        throw fail(errno, writeAction, destination);
    }
}

std::int64_t fileLength(const QString& path) {
    struct stat info {};
    if (::stat(paths::nativeName(path).constData(), &info) != 0) {
        throw Failure::fromErrno(errno, QStringLiteral("Impossible de lire la taille de"), path);
    }
    if (S_ISDIR(info.st_mode)) {
        throw Failure::fromErrno(EISDIR, QStringLiteral("Impossible de lire la taille de"), path);
    }
    return static_cast<std::int64_t>(info.st_size);
}

void deleteFile(const QString& path) {
    if (::unlink(paths::nativeName(path).constData()) != 0) {
        throw Failure::fromErrno(errno, QStringLiteral("Impossible de supprimer"), path);
    }
}

void makeFolder(const QString& path) {
    if (::mkdir(paths::nativeName(path).constData(), 0777) != 0) {
        throw Failure::fromErrno(errno, QStringLiteral("Impossible de créer le dossier"), path);
    }
}

bool exists(const QString& path) {
    struct stat info {};
    return ::stat(paths::nativeName(path).constData(), &info) == 0;
}

} // namespace frame::files
