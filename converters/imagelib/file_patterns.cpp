/*
 * Expands a command-line argument into paths: it is returned unchanged unless its last part is a
 * pattern, in which case the folder's names are filtered, sorted and joined to the folder again.
 */
#include "imagelib/file_patterns.h"

#include "imagelib/failure.h"
#include "oslib/name_pattern.h"

#include <string_view>
#include <utility>

namespace imagelib {

namespace {

bool has_wildcards(std::string_view text) {
    return text.find_first_of("*?") != text.npos;
}

} // namespace

std::vector<std::filesystem::path> expand_argument(const std::string& argument) {
    std::error_code error;
    const std::filesystem::path path(argument);
    const std::string name_pattern = path.filename().string();
    // Existence is tested first, so a file whose real name holds `*` or `?` is still found.
    // Wildcards in the folder part are not expanded.
    if (std::filesystem::exists(path, error) || !has_wildcards(name_pattern) ||
        has_wildcards(path.parent_path().string())) {
        return {path};
    }
    const std::filesystem::path folder = path.parent_path();
    // Hidden names match only a pattern that starts with a dot, as in a shell; this also keeps
    // the converters' own temporary files out of a listing.
    const bool hidden_wanted = name_pattern.starts_with('.');
    const oslib::NamePattern matching(name_pattern);
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
        std::string name = entry.path().filename().string();
        if ((hidden_wanted || !name.starts_with('.')) && entry.is_regular_file(error) &&
            matching.matches(name)) {
            names.push_back(std::move(name));
        }
    }
    // A folder that cannot be opened gives an empty iteration, so it ends here too.
    if (names.empty()) {
        throw Failure("aucun fichier ne correspond à ce motif");
    }
    oslib::sort_ignoring_case(names);
    std::vector<std::filesystem::path> found;
    found.reserve(names.size());
    for (const std::string& name : names) {
        // With an empty folder the join gives the bare name, without a leading "./".
        found.push_back(folder / name);
    }
    return found;
}

} // namespace imagelib
