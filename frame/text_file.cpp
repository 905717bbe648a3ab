#include "frame/failure.h"
#include "frame/files.h"
#include "frame/paths.h"

#include <QFile>
#include <QStringEncoder>
#include <cerrno>

namespace frame::files {

namespace {

Failure writeFailure(int number, const QString& path) {
    return Failure::fromErrno(number != 0 ? number : EIO, QStringLiteral("Impossible d'écrire"),
                              path);
}

} // namespace

TextFile::~TextFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void TextFile::openForWriting(const QString& path) {
    open(path, "wbe");
}

void TextFile::openForAppending(const QString& path) {
    open(path, "abe");
}

void TextFile::open(const QString& path, const char* mode) {
    close();
    const QByteArray native = QFile::encodeName(paths::toNative(path));
    file_ = std::fopen(native.constData(), mode);
    if (file_ == nullptr) {
        throw Failure::fromErrno(errno, QStringLiteral("Impossible d'ouvrir"), path);
    }
    path_ = path;
}

// Lines are buffered: a long list goes out in a few writes. An error shows at the latest when
// the file is closed (the destructor closes it too, silently).
void TextFile::writeLine(const QString& line) {
    if (file_ == nullptr) {
        throw Failure(EBADF, QStringLiteral("Impossible d'écrire : aucun fichier texte ouvert"));
    }
    QStringEncoder encoder(QStringEncoder::System);
    QByteArray bytes = encoder.encode(line);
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
    std::FILE* file = file_;
    file_ = nullptr;
    errno = 0;
    if (std::fclose(file) != 0) {
        throw writeFailure(errno, path_);
    }
}

} // namespace frame::files
