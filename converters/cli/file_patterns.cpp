#include "cli/file_patterns.h"

#include "imagelib/failure.h"
#include "oslib/error_texts.h"
#include "oslib/matching_files.h"
#include "oslib/utf8_path.h"

#include <string_view>

namespace cli {

namespace {

bool has_wildcards(std::string_view text) {
    return text.find_first_of("*?") != text.npos;
}

} // namespace

std::vector<std::filesystem::path> expand_argument(const std::string& argument) {
    std::error_code error;
    const std::filesystem::path path = oslib::path_from_utf8(argument);
    const std::string name_pattern = path.filename().string();
    if (std::filesystem::exists(path, error) || !has_wildcards(name_pattern) ||
        has_wildcards(path.parent_path().string())) {
        return {path};
    }
    const std::filesystem::path folder = path.parent_path();
    // Hidden names match only a pattern that begins with a dot, as in a shell; this also keeps
    // the converters' own temporary files out of a listing.
    std::vector<oslib::CaseFreeName> names;
    if (const int unread = oslib::matching_files(folder.string(), name_pattern,
                                                 oslib::HiddenNames::skipped, names)) {
        throw imagelib::Failure("impossible de lire le dossier : " + oslib::describe_error(unread));
    }
    if (names.empty()) {
        throw imagelib::Failure("aucun fichier ne correspond à ce motif");
    }
    std::vector<std::filesystem::path> found;
    found.reserve(names.size());
    for (const oslib::CaseFreeName& name : names) {
        found.push_back(folder / oslib::path_from_utf8(name.name));
    }
    return found;
}

} // namespace cli
