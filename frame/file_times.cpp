#include "frame/file_times.h"

#include "frame/failure.h"
#include "frame/native_name.h"
#include "frame/paths.h"
#include "oslib/name_pattern.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace frame::files {

namespace {

FileTime modifiedAt(const struct stat& info) {
    return FileTime{static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                    info.st_mtim.tv_nsec};
}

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
    return modifiedAt(info);
}

bool isAscii(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// The names sought, each with a slot for its latest time; names that repeat share one. Most
// names are plain ASCII: those are found by their lower-cased bytes, with no decoding.
class Slots {
public:
    explicit Slots(const QStringList& names) {
        of_.reserve(static_cast<std::size_t>(names.size()));
        ascii_.reserve(static_cast<std::size_t>(names.size()));
        for (const QString& name : names) {
            if (isAscii(name)) {
                std::string bytes = name.toLatin1().toStdString();
                hashes_[hashBit(bytes)] = true;
                of_.push_back(slotOf(ascii_, std::move(bytes)));
            } else {
                of_.push_back(slotOf(others_, name));
            }
        }
    }

    // The slot of a folder's entry, by its native name; nothing when no name sought is its own
    // lower-cased.
    std::optional<FileTime>* find(const char* entry) {
        lowered_.clear();
        for (const char* c = entry; *c != '\0'; ++c) {
            const auto byte = static_cast<unsigned char>(*c);
            if (byte >= 0x80) {
                return findDecoded(entry);
            }
            lowered_ += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
        }
        // Most entries of a large folder are no name sought: a glance at a small table of
        // hashes, which stays in the cache, turns them away without searching the map.
        if (!mayHold(lowered_)) {
            return nullptr;
        }
        const auto found = ascii_.find(lowered_);
        return found == ascii_.end() ? nullptr : &latest_[found->second];
    }

    std::vector<std::optional<FileTime>> byName() const {
        std::vector<std::optional<FileTime>> times;
        times.reserve(of_.size());
        for (const std::size_t slot : of_) {
            times.push_back(latest_[slot]);
        }
        return times;
    }

private:
    static std::size_t hashBit(const std::string& name) {
        return std::hash<std::string_view>()(name) & (hashBits - 1);
    }
    bool mayHold(const std::string& name) const { return hashes_[hashBit(name)]; }

    // The slot of a name sought, made when it is new.
    template <typename Map, typename Key> std::size_t slotOf(Map& table, Key&& name) {
        const auto [at, made] = table.emplace(std::forward<Key>(name), latest_.size());
        if (made) {
            latest_.emplace_back();
        }
        return at->second;
    }

    // Other names are compared as the report always compared them: decoded, then lower-cased,
    // which may give plain ASCII (the Kelvin sign becomes "k").
    std::optional<FileTime>* findDecoded(const char* entry) {
        const QString lower = paths::decodeName(entry).toLower();
        if (isAscii(lower)) {
            const auto found = ascii_.find(lower.toLatin1().toStdString());
            return found == ascii_.end() ? nullptr : &latest_[found->second];
        }
        const auto found = others_.find(lower);
        return found == others_.end() ? nullptr : &latest_[found->second];
    }

    // 128 KB of bits: under 5 % of the entries pass by chance when 32,768 names are sought.
    static constexpr std::size_t hashBits = std::size_t{1} << 20;
    std::vector<bool> hashes_ = std::vector<bool>(hashBits);
    std::unordered_map<std::string, std::size_t> ascii_;
    std::unordered_map<QString, std::size_t> others_;
    std::vector<std::optional<FileTime>> latest_;
    std::vector<std::size_t> of_;
    std::string lowered_;
};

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

std::vector<std::optional<FileTime>> FolderTimes::latest(const QString& pattern,
                                                         const QStringList& names) const {
    // A reading of its own, from the start of the folder already open.
    const int reading = ::openat(descriptor_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(reading < 0 ? nullptr : ::fdopendir(reading),
                                                  &::closedir);
    if (!dir) {
        const int number = errno;
        if (reading >= 0) {
            ::close(reading);
        }
        throw Failure::fromErrno(number, QStringLiteral("Impossible de lire le dossier"), folder_);
    }
    const oslib::NamePattern matching(paths::encodeName(pattern).toStdString());
    Slots sought(names);
    while (const dirent* entry = ::readdir(dir.get())) {
        std::optional<FileTime>* latest = sought.find(entry->d_name);
        // Of a name sought, only what the listing gives: a regular file, or a link to one.
        if (latest == nullptr ||
            (entry->d_type != DT_REG && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)) {
            continue;
        }
        if (std::strchr(entry->d_name, '\\') != nullptr || !matching.matches(entry->d_name)) {
            continue;
        }
        const QString name = paths::decodeName(entry->d_name);
        struct stat info {};
        if (::fstatat(descriptor_, entry->d_name, &info, 0) != 0) {
            // A link that leads nowhere is no file; a file that cannot be looked at is an error.
            if (entry->d_type == DT_REG && errno != ENOENT && errno != ENOTDIR) {
                throw Failure::fromErrno(errno, QStringLiteral("Impossible de lire la date de"),
                                         folder_ + QLatin1Char('\\') + name);
            }
            continue;
        }
        if (S_ISREG(info.st_mode)) {
            const FileTime written = modifiedAt(info);
            if (!*latest || **latest < written) {
                *latest = written;
            }
        }
    }
    return sought.byName();
}

} // namespace frame::files
