#pragma once

#include "oslib/name_pattern.h"

#include <string>
#include <string_view>
#include <vector>

namespace oslib {

// Names that begin with a dot are hidden, as a shell's "*" treats them: a reading skips them
// unless it is asked for them, and so does the open-file dialog until it is asked to show them.
enum class HiddenNames { skipped, included };
inline bool is_hidden(std::string_view name) {
    return name.starts_with('.');
}

// The regular files (and links to one) of a folder whose names match a pattern of "*" and "?"
// without regard to case, in the case-free order (see CaseFreeName). Hidden names are left out
// unless asked for, or unless the pattern itself begins with a dot, as in a shell. Names and the
// folder are UTF-8 where the system's names are UTF-16. Gives 0, or the system's error number
// (errno's) and nothing found.
[[nodiscard]] int matching_files(const std::string& folder, std::string_view pattern,
                                 HiddenNames hidden, std::vector<CaseFreeName>& found);

} // namespace oslib
