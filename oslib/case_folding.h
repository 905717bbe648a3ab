#pragma once

namespace oslib {

// Unicode's simple case folding of one code point, the same under every locale or none: "A" and
// "a" give "a", "Σ", "σ" and "ς" give "σ", "ẞ" gives "ß". A code point that has no folding,
// and any value that is no character, gives itself.
char32_t fold_case(char32_t c);

} // namespace oslib
