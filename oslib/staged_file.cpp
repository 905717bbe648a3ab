#include "oslib/staged_file.h"

#include "oslib/hidden_name.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace oslib {

namespace {

// ".", a random number in base 36, ".tmp": what makes each hidden name its own.
std::string random_suffix() {
    thread_local std::mt19937 generator(std::random_device{}());
    auto value = static_cast<std::uint32_t>(generator());
    std::string digits;
    do {
        digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36]);
        value /= 36;
    } while (value != 0);
    return '.' + digits + ".tmp";
}

// The error of a stream operation that failed, which need not have set errno.
int stream_error() {
    return errno != 0 ? errno : EIO;
}

} // namespace

StagedFile::~StagedFile() {
    discard();
}

int StagedFile::create(std::string_view target, Sync sync) {
    discard();
    sync_ = sync;
    const std::size_t slash = target.rfind('/');
    const std::size_t name_at = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string folder = slash == std::string_view::npos ? std::string(".")
                               : slash == 0                    ? std::string("/")
                                            : std::string(target.substr(0, slash));
    folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) {
        return errno;
    }
    name_ = target.substr(name_at);
    for (int attempt = 0; attempt < 100; ++attempt) {
        hidden_path_ = hidden_name_beside(target, random_suffix());
        const std::string hidden_name = hidden_path_.substr(name_at);
        descriptor_ = ::openat(folder_, hidden_name.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor_ >= 0) {
            hidden_name_ = hidden_name;
            struct stat info {};
            ::fstat(descriptor_, &info);
            device_ = info.st_dev;
            inode_ = info.st_ino;
            return 0;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    const int error = errno;
    discard();
    return error;
}

std::FILE* StagedFile::stream() {
    if (stream_ == nullptr && descriptor_ >= 0) {
        stream_ = ::fdopen(descriptor_, "wb");
        if (stream_ != nullptr) {
            buffer_.resize(std::size_t{1} << 16);
            std::setvbuf(stream_, buffer_.data(), _IOFBF, buffer_.size());
        }
    }
    return stream_;
}

int StagedFile::finish() {
    if (descriptor_ < 0) {
        return hidden_name_.empty() ? EBADF : 0;
    }
    int error = 0;
    errno = 0;
    if (stream_ != nullptr && (std::fflush(stream_) != 0 || std::ferror(stream_) != 0)) {
        error = stream_error();
    }
    if (error == 0 && sync_ == Sync::to_disk && ::fsync(descriptor_) != 0) {
        error = errno;
    }
    errno = 0;
    const bool closed = (stream_ != nullptr ? std::fclose(stream_) : ::close(descriptor_)) == 0;
    if (!closed && error == 0) {
        error = stream_error();
    }
    stream_ = nullptr;
    descriptor_ = -1;
    buffer_ = {};
    if (error != 0) {
        discard();
    }
    return error;
}

int StagedFile::replace_target() {
    if (const int error = finish()) {
        return error;
    }
    if (::renameat(folder_, hidden_name_.c_str(), folder_, name_.c_str()) != 0) {
        return errno;
    }
    forget_hidden_name();
    return 0;
}

int StagedFile::place_if_free() {
    return place_if_free(name_);
}

int StagedFile::place_if_free(std::string_view name) {
    if (const int error = finish()) {
        return error;
    }
    const std::string wanted(name);
    if (::renameat2(folder_, hidden_name_.c_str(), folder_, wanted.c_str(), RENAME_NOREPLACE) ==
        0) {
        forget_hidden_name();
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system without the no-replace rename: a hard link never replaces either, and the
    // hidden name then goes.
    if (::linkat(folder_, hidden_name_.c_str(), folder_, wanted.c_str(), 0) != 0) {
        return errno;
    }
    discard();
    return 0;
}

void StagedFile::forget_hidden_name() {
    hidden_name_.clear();
    hidden_path_.clear();
}

void StagedFile::discard() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
    } else if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
    stream_ = nullptr;
    descriptor_ = -1;
    buffer_ = {};
    // Removed only while the name holds the file made here.
    struct stat info {};
    if (!hidden_name_.empty() &&
        ::fstatat(folder_, hidden_name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        info.st_dev == device_ && info.st_ino == inode_) {
        ::unlinkat(folder_, hidden_name_.c_str(), 0);
    }
    forget_hidden_name();
    if (folder_ >= 0) {
        ::close(folder_);
        folder_ = -1;
    }
}

} // namespace oslib
