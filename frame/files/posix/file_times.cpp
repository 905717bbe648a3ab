#include "frame/files/file_times.h"

#include "frame/failure.h"
#include "frame/files/name_slots.h"
#include "frame/files/native_name.h"
#include "frame/files/paths.h"
#include "oslib/folder_reader.h"
#include "oslib/name_pattern.h"

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace frame::files {

namespace {

FileTime modifiedAt(const struct stat& info) {
    return FileTime{static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                    info.st_mtim.tv_nsec};
}

// An entry of the folder whose name a name sought lower-cases to, and what looking at it found.
struct Candidate {
    std::string name; // native bytes
    unsigned char type = DT_UNKNOWN;
    std::size_t slot = 0;
    std::optional<FileTime> written; // set for a regular file, or a link to one
    int error = 0;                   // why a regular file could not be looked at
};

// A link that leads nowhere is no file; a file that cannot be looked at is an error.
void lookAt(int folder, Candidate& candidate) {
    struct stat info {};
    if (::fstatat(folder, candidate.name.c_str(), &info, 0) != 0) {
        if (candidate.type == DT_REG && errno != ENOENT && errno != ENOTDIR) {
            candidate.error = errno;
        }
    } else if (S_ISREG(info.st_mode)) {
        candidate.written = modifiedAt(info);
    }
}

// The candidates, handed in batches from the thread that reads the folder to the threads that
// look at their files, so that the looking starts while the reading goes on: on a large folder
// the reading takes about a third of the time and the looking the rest, and a machine with two
// cores does both at once. Each batch is taken by one thread, which alone writes to it.
class Batches {
public:
    static constexpr std::size_t size = 256;

    // Adds a full batch, or the last one once the folder is read.
    void add(std::vector<Candidate>&& batch, bool last) {
        const std::lock_guard lock(mutex_);
        all_.push_back(std::move(batch));
        read_ = last;
        changed_.notify_all();
    }

    // The next batch that nobody took, waiting for one while the reading goes on; nothing once
    // all are taken and the folder is read, or once stop is asked for.
    std::vector<Candidate>* take(std::stop_token stop = {}) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, stop, [this] { return taken_ < all_.size() || read_; });
        return taken_ < all_.size() ? &all_[taken_++] : nullptr;
    }

    // Every batch, once no thread looks at them any more.
    const std::deque<std::vector<Candidate>>& all() const { return all_; }

private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<std::vector<Candidate>> all_; // a batch stays in place while more are added
    std::size_t taken_ = 0;
    bool read_ = false;
};

void lookAtBatches(int folder, Batches& batches, std::stop_token stop = {}) {
    while (std::vector<Candidate>* batch = batches.take(stop)) {
        for (Candidate& candidate : *batch) {
            lookAt(folder, candidate);
        }
    }
}

// Fewer names sought than this are looked up without a second thread, whose start would cost
// more than it saves.
constexpr qsizetype manyNames = 512;

} // namespace

// The kernel stamps files from its coarse real-time clock (or, on newer kernels, from a finer
// reading that is never behind it); the precise real-time clock may run a tick ahead of both.
FileTime fileClockNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return FileTime{static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec};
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

NameTimes FolderTimes::latest(const QString& pattern, const QList<QStringView>& names) const {
    // A reading of its own, from the start of the folder already open; hidden names are left
    // out, as the listing leaves them.
    oslib::FolderReader reader(descriptor_, oslib::HiddenNames::skipped);
    const auto failIfUnread = [this, &reader] {
        if (reader.error() != 0) {
            throw Failure::fromErrno(reader.error(),
                                     QStringLiteral("Impossible de lire le dossier"), folder_);
        }
    };
    failIfUnread();
    const oslib::NamePattern matching(paths::encodeName(pattern).toStdString());
    Slots sought(names, matching);
    // Of the entries that a name sought stands for, only what the listing gives is looked at: a
    // regular file, or a link to one (the entry's type is known for free, the file's is checked
    // when looked at). Each look is one system call, which costs most of the time on a large
    // folder: with many names sought, a second thread looks while this one reads, and both look
    // at what is left once the folder is read. Should the reading throw, the helper is stopped
    // and joined before the batches go.
    Batches batches;
    std::jthread helper;
    if (names.size() >= manyNames) {
        try {
            helper = std::jthread([this, &batches](std::stop_token stop) {
                lookAtBatches(descriptor_, batches, stop);
            });
        } catch (const std::system_error&) {
            // No thread to be had: this one looks at them all.
        }
    }
    std::vector<Candidate> batch;
    batch.reserve(Batches::size);
    while (const dirent* entry = reader.next()) {
        if (entry->d_type != DT_REG && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) {
            continue;
        }
        const std::size_t slot = sought.find(entry->d_name);
        if (slot == Slots::none) {
            continue;
        }
        batch.push_back({entry->d_name, entry->d_type, slot, {}, 0});
        if (batch.size() == Batches::size) {
            batches.add(std::exchange(batch, {}), false);
            batch.reserve(Batches::size);
        }
    }
    batches.add(std::move(batch), true);
    lookAtBatches(descriptor_, batches);
    if (helper.joinable()) {
        helper.join();
    }
    failIfUnread();

    std::vector<std::optional<FileTime>> latest(sought.count());
    for (const std::vector<Candidate>& looked : batches.all()) {
        for (const Candidate& candidate : looked) {
            if (candidate.error != 0) {
                throw Failure::fromErrno(
                    candidate.error, QStringLiteral("Impossible de lire la date de"),
                    folder_ + QLatin1Char('\\') + paths::decodeName(candidate.name.c_str()));
            }
            std::optional<FileTime>& slot = latest[candidate.slot];
            if (candidate.written && (!slot || *slot < *candidate.written)) {
                slot = candidate.written;
            }
        }
    }
    return std::move(sought).byName(latest);
}

} // namespace frame::files
