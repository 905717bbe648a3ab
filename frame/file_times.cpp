#include "frame/file_times.h"

#include "frame/failure.h"
#include "frame/native_name.h"
#include "frame/paths.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace frame::files {

namespace {

// The time of name, taken relative to the open folder (or the current one); missing and "a folder
// on the way is a file" both mean: no such file.
std::optional<FileTime> statTime(int folder, const QByteArray& name, const QString& shown) {
    struct stat info {};
    if (::fstatat(folder, name.constData(), &info, 0) != 0) {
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
    return statTime(AT_FDCWD, paths::nativeName(path), path);
}

// Looking names up from the open folder spares walking its whole path for each of them.
FolderTimes::FolderTimes(const QString& folder)
    : folder_(folder), descriptor_(::open(paths::nativeName(folder).constData(),
                                          O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (descriptor_ < 0) {
        throw Failure::fromErrno(errno, QStringLiteral("Impossible de lire le dossier"), folder);
    }
}

FolderTimes::~FolderTimes() {
    ::close(descriptor_);
}

std::optional<FileTime> FolderTimes::of(const QString& name) const {
    // A name is one entry of the folder, never a path that leads elsewhere.
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) {
        return std::nullopt;
    }
    return statTime(descriptor_, paths::encodeName(name), folder_ + QLatin1Char('\\') + name);
}

} // namespace frame::files
