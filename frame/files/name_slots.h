#pragma once

#include "frame/files/file_times.h"
#include "oslib/name_pattern.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The names whose times FolderTimes::latest seeks, shared by the two systems' sides of
// file_times.h (posix/, windows/), which read the folder each in its own way.
namespace frame::files {

// The bytes of a text in plain ASCII, lower-cased as QString::toLower does it; nothing for any
// other text.
std::optional<std::string> asciiLowered(QStringView text);

// The names sought, each with a slot for its latest time; names that repeat share one. Most
// names are plain ASCII: those are found by their lower-cased bytes, with no decoding, in an
// open-addressed table of at least twice their number of cells. A lookup reads one cell and one
// name where a node-based map would read three places scattered in memory, and most entries
// that are no name sought meet an empty cell at once.
class Slots {
public:
    static constexpr std::size_t none = SIZE_MAX;

    Slots(const QList<QStringView>& names, const oslib::NamePattern& pattern);

    std::size_t count() const { return count_; }

    // The slot of a folder's entry, by its native name, when a name sought is its own
    // lower-cased and the listing by the pattern would give it (a backslash in a name keeps it
    // out); none otherwise.
    std::size_t find(const char* entry);

    // The latest times and slots, one of each for each name sought in its order, from the
    // latest time of each slot.
    NameTimes byName(const std::vector<std::optional<FileTime>>& latest) &&;

private:
    enum class Adding { No, Yes };

    // The slot of an ASCII name sought: its cell is the first one from its hash on that holds
    // it or is empty. A name not yet there is given a new slot in that empty cell when adding,
    // else none. The table never fills, so the search always ends.
    std::size_t asciiSlot(std::string_view name, Adding adding);

    // Other names are compared as the report always compared them: decoded, then lower-cased,
    // which may give plain ASCII (the Kelvin sign becomes "k").
    std::size_t findDecoded(const char* entry);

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

} // namespace frame::files
