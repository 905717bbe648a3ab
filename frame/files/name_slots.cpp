#include "frame/files/name_slots.h"

#include "frame/files/native_name.h"

#include <bit>
#include <cstring>
#include <functional>

namespace frame::files {

// Made without a text of its own between: a short name fits in the string itself.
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

Slots::Slots(const QList<QStringView>& names, const oslib::NamePattern& pattern)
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

std::size_t Slots::find(const char* entry) {
    lowered_.clear();
    for (const char* c = entry; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte >= 0x80) {
            return findDecoded(entry);
        }
        lowered_ += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
    }
    // Most entries of a large folder are no name sought: their length or first letter, which
    // are known without hashing, turns many of them away.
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

NameTimes Slots::byName(const std::vector<std::optional<FileTime>>& latest) && {
    NameTimes times;
    times.latest.reserve(of_.size());
    for (const std::size_t slot : of_) {
        times.latest.push_back(latest[slot]);
    }
    times.file = std::move(of_);
    return times;
}

std::size_t Slots::asciiSlot(std::string_view name, Adding adding) {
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

std::size_t Slots::findDecoded(const char* entry) {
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

} // namespace frame::files
