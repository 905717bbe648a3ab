#pragma once

#include <QString>

// Text operations with 1-based character positions, as the programs count them.
namespace frame {

// The characters from position start (1-based) on, at most length of them; empty when
// start lies past the end or length is not positive.
inline QString mid(const QString& text, qsizetype start, qsizetype length) {
    if (start < 1 || length <= 0 || start > text.size()) {
        return {};
    }
    return text.mid(start - 1, length);
}

// The first count characters (all of them when count exceeds the length; none when negative).
inline QString leftPart(const QString& text, qsizetype count) {
    return count <= 0 ? QString() : text.left(count);
}

// The last count characters (all of them when count exceeds the length; none when negative).
inline QString rightPart(const QString& text, qsizetype count) {
    return count <= 0 ? QString() : text.right(count);
}

// The last backslash at or before position start, as a 1-based position; 0 when there is none
// (also when start is 0 or less). Only "\" counts: "/" and ":" are ordinary characters.
qsizetype lastSeparator(const QString& text, qsizetype start);

} // namespace frame
