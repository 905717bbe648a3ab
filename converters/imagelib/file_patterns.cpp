#include "file_patterns.h"

#include "failure.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <optional>

namespace imagelib {

namespace {

// The text in lower case, character by character in the locale's encoding; bytes folded as
// ASCII when the text is not valid in that encoding.
std::wstring folded(std::string_view text) {
    std::wstring result;
    std::mbstate_t state{};
    const char* next = text.data();
    const char* end = text.data() + text.size();
    while (next < end) {
        wchar_t character = 0;
        const std::size_t length =
            std::mbrtowc(&character, next, static_cast<std::size_t>(end - next), &state);
        if (length == 0 || length > static_cast<std::size_t>(end - next)) {
            result.clear();
            for (const char byte : text) {
                result.push_back(static_cast<wchar_t>(
                    std::towlower(static_cast<wint_t>(static_cast<unsigned char>(byte)))));
            }
            return result;
        }
        result.push_back(static_cast<wchar_t>(std::towlower(static_cast<wint_t>(character))));
        next += length;
    }
    return result;
}

bool matches(std::wstring_view pattern, std::wstring_view name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::optional<std::size_t> star;
    std::size_t star_name = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            star_name = n;
        } else if (star) {
            p = *star + 1;
            n = ++star_name;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') {
        ++p;
    }
    return p == pattern.size();
}

bool has_wildcards(std::string_view text) {
    return text.find_first_of("*?") != text.npos;
}

} // namespace

bool matches_ignoring_case(std::string_view pattern, std::string_view name) {
    return matches(folded(pattern), folded(name));
}

std::vector<std::filesystem::path> expand_argument(const std::string& argument) {
    std::error_code error;
    const std::filesystem::path path(argument);
    const std::string name_pattern = path.filename().string();
    if (std::filesystem::exists(path, error) || !has_wildcards(name_pattern) ||
        has_wildcards(path.parent_path().string())) {
        return {path};
    }
    const std::filesystem::path folder = path.parent_path();
    // Hidden names match only a pattern that starts with a dot, as in a shell; this also keeps
    // the converters' own temporary files out of a listing.
    const bool hidden_wanted = name_pattern.starts_with('.');
    std::vector<std::filesystem::path> found;
    for (const auto& entry :
         std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
        const std::string name = entry.path().filename().string();
        if ((hidden_wanted || !name.starts_with('.')) && entry.is_regular_file(error) &&
            matches_ignoring_case(name_pattern, name)) {
            found.push_back(folder / name);
        }
    }
    if (found.empty()) {
        throw Failure("aucun fichier ne correspond à ce motif");
    }
    std::sort(found.begin(), found.end(), [](const auto& left, const auto& right) {
        return folded(left.filename().string()) < folded(right.filename().string());
    });
    return found;
}

} // namespace imagelib
