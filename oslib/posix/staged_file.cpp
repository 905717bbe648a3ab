#include "oslib/staged_file.h"

#include "oslib/hidden_name.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace oslib {

namespace {

// The error of a stream operation that failed, which need not have set errno.
int stream_error() {
    return errno != 0 ? errno : EIO;
}

// Whether an open file without a name can be given one: through its link in /proc, which
// needs no privilege, as AT_EMPTY_PATH does.
bool unnamed_files_can_be_named() {
    static const bool possible = ::access("/proc/self/fd", X_OK) == 0;
    return possible;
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
    target_ = target;
    // A file without a name in the folder, where the file system makes one: whatever ends the
    // process, even SIGKILL, nothing is left behind. Elsewhere, a hidden name.
    if (unnamed_files_can_be_named()) {
        descriptor_ = ::openat(folder_, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
        if (descriptor_ >= 0) {
            unnamed_ = true;
            return 0;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            const int error = errno;
            discard();
            return error;
        }
    }
    const int error = take_hidden_name([this](const char* hidden_name) {
        descriptor_ = ::openat(folder_, hidden_name,
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        return descriptor_ >= 0 ? 0 : errno;
    });
    if (error != 0) {
        discard();
    }
    return error;
}

int StagedFile::take_hidden_name(const std::function<int(const char* hidden_name)>& make) {
    const std::size_t name_at = target_.size() - name_.size();
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        std::string hidden_path = hidden_name_beside(target_, random_hidden_suffix());
        std::string hidden_name = hidden_path.substr(name_at);
        error = make(hidden_name.c_str());
        if (error == 0) {
            hidden_path_ = std::move(hidden_path);
            hidden_name_ = std::move(hidden_name);
            if (!unnamed_) { // an unnamed file's identity is known before it is linked
                struct stat info {};
                ::fstat(descriptor_, &info);
                device_ = info.st_dev;
                inode_ = info.st_ino;
            }
        }
    }
    return error;
}

// Gives the unnamed file the name `name` in the folder, only while no file has it.
int StagedFile::link_unnamed_file(const char* name) const {
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor_);
    if (::linkat(AT_FDCWD, link.c_str(), folder_, name, AT_SYMLINK_FOLLOW) != 0) {
        return errno;
    }
    return 0;
}

void StagedFile::keep_target_mode() {
    struct stat status {};
    if (descriptor_ >= 0 && ::stat(target_.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        ::fchmod(descriptor_, status.st_mode & 07777);
    }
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
    if (finished_) {
        return 0;
    }
    int error = 0;
    errno = 0;
    if (stream_ != nullptr && (std::fflush(stream_) != 0 || std::ferror(stream_) != 0)) {
        error = stream_error();
    }
    if (error == 0 && sync_ == Sync::to_disk && ::fsync(descriptor_) != 0) {
        error = errno;
    }
    // An unnamed file stays open until it has its name, since it goes with its last descriptor.
    if (error == 0 && unnamed_) {
        finished_ = true;
        return 0;
    }
    if (const int closing = close_file(); closing != 0 && error == 0) {
        error = closing;
    }
    if (error != 0) {
        discard();
    }
    return error;
}

int StagedFile::close_file() {
    if (stream_ == nullptr && descriptor_ < 0) {
        return 0;
    }
    errno = 0;
    const bool closed = (stream_ != nullptr ? std::fclose(stream_) : ::close(descriptor_)) == 0;
    const int error = closed ? 0 : stream_error();
    stream_ = nullptr;
    descriptor_ = -1;
    buffer_ = {};
    finished_ = false;
    return error;
}

int StagedFile::replace_target() {
    if (const int error = finish()) {
        return error;
    }
    if (unnamed_ && hidden_name_.empty()) {
        // A target that no file has yet gets its name at once, so that no other name ever holds
        // the file.
        const int error = link_unnamed_file(name_.c_str());
        if (error != EEXIST) {
            if (error == 0) {
                discard();
            }
            return error;
        }
        // Otherwise the file takes a hidden name for the rename, which is the one step that
        // replaces a name (linkat never does). The two calls follow each other at once: a kill
        // between them is the only moment that leaves the complete file under the hidden name.
        struct stat info {};
        ::fstat(descriptor_, &info);
        device_ = info.st_dev;
        inode_ = info.st_ino;
        if (const int linking = take_hidden_name(
                [this](const char* hidden_name) { return link_unnamed_file(hidden_name); })) {
            return linking;
        }
    }
    if (::renameat(folder_, hidden_name_.c_str(), folder_, name_.c_str()) != 0) {
        return errno;
    }
    forget_hidden_name();
    close_file();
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
    if (unnamed_) {
        if (const int error = link_unnamed_file(wanted.c_str())) {
            return error;
        }
        discard();
        return 0;
    }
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
    close_file();
    // Removed only while the name holds the file made here.
    struct stat info {};
    if (!hidden_name_.empty() &&
        ::fstatat(folder_, hidden_name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        info.st_dev == device_ && info.st_ino == inode_) {
        ::unlinkat(folder_, hidden_name_.c_str(), 0);
    }
    forget_hidden_name();
    unnamed_ = false;
    if (folder_ >= 0) {
        ::close(folder_);
        folder_ = -1;
    }
}

} // namespace oslib
