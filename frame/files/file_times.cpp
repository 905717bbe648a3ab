#include "frame/files/file_times.h"

#include "frame/failure.h"
#include "frame/files/native_name.h"
#include "frame/files/paths.h"
#include "oslib/folder_reader.h"
#include "oslib/name_pattern.h"

#include <bit>
#include <bitset>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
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
#include <unordered_map>
#include <utility>

namespace frame::files {

namespace {

FileTime modifiedAt(const struct stat& info) {
    return FileTime{static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                    info.st_mtim.tv_nsec};
}

// The bytes of a text in plain ASCII, lower-cased as QString::toLower does it, made without a
// text of its own between (a short name fits in the string itself); nothing for any other text.
std::optional<std::string> asciiLowered(QStringView text) {
    std::string bytes(static_cast<std::size_t>(text.size()), '\0');
    for (qsizetype k = 0; k < text.size(); ++k) {
        const char16_t c = text[k].unicode();
        if (c >= 0x80) {
            return std::nullopt;
        }
        bytes[static_cast<std::size_t>(k)] =
            static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    return bytes;
}

// The names sought, each with a slot for its latest time; names that repeat share one. Most
// names are plain ASCII: those are found by their lower-cased bytes, with no decoding, in an
// open-addressed table of at least twice their number of cells. A lookup reads one cell and one
// name where a node-based map would read three places scattered in memory, and most entries
// that are no name sought meet an empty cell at once.
class Slots {
public:
    static constexpr std::size_t none = SIZE_MAX;

    Slots(const QList<QStringView>& names, const oslib::NamePattern& pattern)
        : pattern_(pattern), cells_(std::bit_ceil(2 * static_cast<std::size_t>(names.size()) + 2)) {
        of_.reserve(static_cast<std::size_t>(names.size()));
        ascii_.reserve(static_cast<std::size_t>(names.size()));
        for (const QStringView name : names) {
            std::optional<std::string> bytes = asciiLowered(name);
            QString lower;
            if (!bytes) {
                // A name that is not ASCII may lower-case to ASCII (the Kelvin sign becomes "k").
                lower = name.toString().toLower();
                bytes = asciiLowered(lower);
            }
            if (bytes) {
                if (!bytes->empty() && bytes->size() < lengths_.size()) {
                    lengths_[bytes->size()] = true;
                    firsts_[static_cast<unsigned char>(bytes->front())] = true;
                }
                of_.push_back(asciiSlot(*bytes, Adding::Yes));
            } else {
                const auto [at, made] = others_.emplace(lower, count_);
                count_ += made ? 1 : 0;
                of_.push_back(at->second);
            }
        }
    }

    std::size_t count() const { return count_; }

    // The slot of a folder's entry, by its native name, when a name sought is its own
    // lower-cased and the listing by the pattern would give it (a backslash in a name keeps it
    // out); none otherwise.
    std::size_t find(const char* entry) {
        lowered_.clear();
        for (const char* c = entry; *c != '\0'; ++c) {
            const auto byte = static_cast<unsigned char>(*c);
            if (byte >= 0x80) {
                return findDecoded(entry);
            }
            lowered_ += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
        }
        // Most entries of a large folder are no name sought: their length or first letter,
        // which are known without hashing, turns many of them away.
        if (lowered_.size() >= lengths_.size() || !lengths_[lowered_.size()] ||
            !firsts_[static_cast<unsigned char>(lowered_.front())]) {
            return none;
        }
        const std::size_t slot = asciiSlot(lowered_, Adding::No);
        if (slot == none || lowered_.find('\\') != std::string::npos) {
            return none;
        }
        // An ASCII name lower-cased is also its case-folded form: its bytes are its characters.
        folded_.assign(lowered_.cbegin(), lowered_.cend());
        return pattern_.matches_folded(folded_) ? slot : none;
    }

    // The latest times and slots, one of each for each name sought in its order, from the
    // latest time of each slot.
    NameTimes byName(const std::vector<std::optional<FileTime>>& latest) && {
        NameTimes times;
        times.latest.reserve(of_.size());
        for (const std::size_t slot : of_) {
            times.latest.push_back(latest[slot]);
        }
        times.file = std::move(of_);
        return times;
    }

private:
    enum class Adding { No, Yes };

    // The slot of an ASCII name sought: its cell is the first one from its hash on that holds
    // it or is empty. A name not yet there is given a new slot in that empty cell when adding,
    // else none. The table never fills, so the search always ends.
    std::size_t asciiSlot(std::string_view name, Adding adding) {
        const std::size_t mask = cells_.size() - 1;
        std::size_t cell = std::hash<std::string_view>()(name) & mask;
        for (; cells_[cell] != 0; cell = (cell + 1) & mask) {
            const auto& [known, slot] = ascii_[cells_[cell] - 1];
            if (known == name) {
                return slot;
            }
        }
        if (adding == Adding::No) {
            return none;
        }
        ascii_.emplace_back(name, count_);
        cells_[cell] = static_cast<std::uint32_t>(ascii_.size());
        return count_++;
    }

    // Other names are compared as the report always compared them: decoded, then lower-cased,
    // which may give plain ASCII (the Kelvin sign becomes "k").
    std::size_t findDecoded(const char* entry) {
        const QString lower = paths::decodeName(entry).toLower();
        std::size_t slot = none;
        if (const std::optional<std::string> bytes = asciiLowered(lower)) {
            slot = asciiSlot(*bytes, Adding::No);
        } else {
            const auto found = others_.find(lower);
            slot = found == others_.end() ? none : found->second;
        }
        if (slot == none || std::strchr(entry, '\\') != nullptr || !pattern_.matches(entry)) {
            return none;
        }
        return slot;
    }

    const oslib::NamePattern& pattern_;
    // Each cell holds 1 + the index of an ASCII name sought in ascii_, or 0 when empty.
    std::vector<std::uint32_t> cells_;
    std::vector<std::pair<std::string, std::size_t>> ascii_;
    // The lengths and first bytes of the ASCII names sought; a name has at most 255 bytes.
    std::bitset<256> lengths_;
    std::bitset<256> firsts_;
    std::unordered_map<QString, std::size_t> others_;
    std::size_t count_ = 0;
    std::vector<std::size_t> of_;
    std::string lowered_;
    std::u32string folded_;
};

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
