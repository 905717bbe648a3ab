#include "frame/file_times.h"

#include "frame/failure.h"
#include "frame/paths.h"

#include <QFile>
#include <cerrno>
#include <ctime>
#include <sys/stat.h>

namespace frame::files {

namespace {

// Missing and "a folder on the way is a file" both mean: no such file.
std::optional<FileTime> statTime(const QByteArray& native, const QString& shown) {
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return std::nullopt;
        }
        throw Failure::fromErrno(errno, QStringLiteral("Impossible de lire la date de"), shown);
    }
    return FileTime{static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                    info.st_mtim.tv_nsec};
}

} // namespace

// The kernel stamps files from its coarse real-time clock (or, on newer kernels, from a finer
// reading that is never behind it); the precise real-time clock may run a tick ahead of both.
FileTime fileClockNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return FileTime{static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec};
}

std::optional<FileTime> modificationTime(const QString& path) {
    return statTime(QFile::encodeName(paths::toNative(path)), path);
}

FolderTimes::FolderTimes(const QString& folder)
    : folder_(folder), nativePrefix_(QFile::encodeName(paths::toNative(folder)) + '/') {}

std::optional<FileTime> FolderTimes::of(const QString& name) const {
    return statTime(nativePrefix_ + QFile::encodeName(name), folder_ + QLatin1Char('\\') + name);
}

} // namespace frame::files
