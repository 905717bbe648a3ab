#include "oslib/staged_file.h"

#include "oslib/hidden_name.h"
#include "oslib/path_separators.h"
#include "oslib/windows/wide_names.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <vector>
#include <windows.h>

// On Windows the staged file is made under a hidden name beside its target and marked for
// deletion at once: the system removes it when its last handle closes, whatever ends the
// process, until the mark is lifted for the one step that names it (a rename through the open
// handle, which replaces a link of that name and never follows it). hidden_name_ holds the
// hidden file's path; hidden_path() stays empty, since nobody else need remove it.
namespace oslib {

namespace {

HANDLE handle_of(int descriptor) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

bool mark_for_deletion(HANDLE file, bool deleted) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

// The path in the form a rename through a handle takes ("\??\C:\folder\name").
std::wstring rename_path(const std::string& path) {
    std::wstring wide = windows::wide_path(path);
    if (wide.starts_with(L"\\\\?\\")) {
        return L"\\??\\" + wide.substr(4);
    }
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring full(needed, L'\0');
    full.resize(GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr));
    if (full.starts_with(L"\\\\")) {
        return L"\\??\\UNC\\" + full.substr(2);
    }
    return L"\\??\\" + full;
}

// Renames the open file to path; replaces what has that name only when asked.
int rename_open_file(HANDLE file, const std::string& path, bool replace) {
    const std::wstring name = rename_path(path);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* information = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    information->ReplaceIfExists = replace ? TRUE : FALSE;
    information->RootDirectory = nullptr;
    information->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::copy(name.begin(), name.end(), information->FileName);
    if (!mark_for_deletion(file, false)) {
        return windows::last_errno();
    }
    // Windows refuses to replace a file that another process holds open, whatever it shares
    // (access denied, or a sharing violation): a program watching the target's length, a
    // virus scanner or an indexer opens it for an instant. The rename is tried again for about
    // a second before that refusal is taken as the answer.
    constexpr int attempts = 200;
    constexpr DWORD pause_milliseconds = 5;
    for (int attempt = 1;; ++attempt) {
        if (SetFileInformationByHandle(file, FileRenameInfo, information,
                                       static_cast<DWORD>(buffer.size())) != 0) {
            return 0;
        }
        const DWORD error = GetLastError();
        if (attempt == attempts ||
            (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)) {
            mark_for_deletion(file, true);
            return windows::errno_of(error);
        }
        Sleep(pause_milliseconds);
    }
}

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
    target_ = target;
    const std::size_t separator = last_separator(target);
    name_ = target.substr(separator == std::string_view::npos ? 0 : separator + 1);
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        std::string hidden = hidden_name_beside(target_, random_hidden_suffix());
        const HANDLE file = CreateFileW(windows::wide_path(hidden).c_str(), GENERIC_WRITE | DELETE,
                                        FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            error = windows::last_errno();
            continue;
        }
        if (!mark_for_deletion(file, true)) {
            error = windows::last_errno();
            CloseHandle(file);
            DeleteFileW(windows::wide_path(hidden).c_str());
            return error;
        }
        descriptor_ = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_WRONLY | _O_BINARY);
        if (descriptor_ < 0) {
            CloseHandle(file);
            return EMFILE;
        }
        hidden_name_ = std::move(hidden);
        error = 0;
    }
    return error;
}

// Windows keeps no POSIX mode: the new file has the folder's inherited rights, as a replaced
// file had.
void StagedFile::keep_target_mode() {}

std::FILE* StagedFile::stream() {
    if (stream_ == nullptr && descriptor_ >= 0) {
        stream_ = _fdopen(descriptor_, "wb");
        if (stream_ != nullptr) {
            buffer_.resize(std::size_t{1} << 16);
            std::setvbuf(stream_, buffer_.data(), _IOFBF, buffer_.size());
        }
    }
    return stream_;
}

int StagedFile::finish() {
    if (descriptor_ < 0) {
        return EBADF;
    }
    if (finished_) {
        return 0;
    }
    int error = 0;
    errno = 0;
    if (stream_ != nullptr && (std::fflush(stream_) != 0 || std::ferror(stream_) != 0)) {
        error = stream_error();
    }
    if (error == 0 && sync_ == Sync::to_disk && FlushFileBuffers(handle_of(descriptor_)) == 0) {
        error = windows::last_errno();
    }
    if (error != 0) {
        discard();
        return error;
    }
    // The file stays open until it has its name: closing it now would delete it.
    finished_ = true;
    return 0;
}

int StagedFile::close_file() {
    if (stream_ == nullptr && descriptor_ < 0) {
        return 0;
    }
    errno = 0;
    const bool closed = (stream_ != nullptr ? std::fclose(stream_) : _close(descriptor_)) == 0;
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
    if (const int error = rename_open_file(handle_of(descriptor_), target_, true)) {
        return error;
    }
    forget_hidden_name();
    return close_file();
}

int StagedFile::place_if_free() {
    return place_if_free(name_);
}

int StagedFile::place_if_free(std::string_view name) {
    if (const int error = finish()) {
        return error;
    }
    const std::string folder = target_.substr(0, target_.size() - name_.size());
    if (const int error =
            rename_open_file(handle_of(descriptor_), folder + std::string(name), false)) {
        return error;
    }
    forget_hidden_name();
    return close_file();
}

void StagedFile::forget_hidden_name() {
    hidden_name_.clear();
    hidden_path_.clear();
}

// Closing the file removes it while it is still marked: the one made here, never another.
void StagedFile::discard() {
    close_file();
    forget_hidden_name();
}

} // namespace oslib
