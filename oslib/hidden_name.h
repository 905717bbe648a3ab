#pragma once

#include <string>
#include <string_view>

namespace oslib {

// The hidden name beside a file under which a new version of it is written before it takes the
// file's name: the file's folder, ".", the file's name, then suffix (native paths, in UTF-8 on
// Windows). A long name
// is cut short, never inside a UTF-8 character, so that the hidden name still fits in the
// NAME_MAX bytes a file name may have.
std::string hidden_name_beside(std::string_view target, std::string_view suffix);

// ".", a random number in base 36, ".tmp": what makes each hidden name beside a file its own.
std::string random_hidden_suffix();

} // namespace oslib
