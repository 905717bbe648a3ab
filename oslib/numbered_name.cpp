#include "oslib/numbered_name.h"

#include <string>

namespace oslib {

std::filesystem::path numbered_name(const std::filesystem::path& target, int number) {
    if (number == 1) {
        return target;
    }
    std::filesystem::path name = target.parent_path() / target.stem();
    name += " (" + std::to_string(number) + ")";
    name += target.extension();
    return name;
}

} // namespace oslib
