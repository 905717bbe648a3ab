#pragma once

#include <QList>
#include <QString>

namespace frame::files {

// A file name pattern of "*" (any run of characters) and "?" (one character), matched without
// regard to case: both sides are case-folded and compared code point by code point.
class NamePattern {
public:
    explicit NamePattern(const QString& pattern);

    bool matches(const QString& name) const { return matchesFolded(name.toCaseFolded()); }
    // For a name already case-folded with QString::toCaseFolded.
    bool matchesFolded(const QString& foldedName) const;

private:
    QList<uint> folded_;
};

} // namespace frame::files
