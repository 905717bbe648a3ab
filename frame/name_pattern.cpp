/*
 * Matches a whole name against a glob in one loop without recursion, remembering only the latest
 * "*" as the place to fall back to.
 */
#include "frame/name_pattern.h"

namespace frame::files {

NamePattern::NamePattern(const QString& pattern) : folded_(pattern.toCaseFolded().toUcs4()) {}

bool NamePattern::matchesFolded(const QString& foldedName) const {
    const QList<uint> text = foldedName.toUcs4();
    const QList<uint>& glob = folded_;
    qsizetype t = 0;
    qsizetype g = 0;
    qsizetype starAt = -1;  // position in glob just after the last "*"
    qsizetype resumeAt = 0; // position in text that this "*" covers up to
    while (t < text.size()) {
        if (g < glob.size() && glob[g] == '*') {
            starAt = ++g;
            resumeAt = t;
        } else if (g < glob.size() && (glob[g] == '?' || glob[g] == text[t])) {
            ++g;
            ++t;
        } else if (starAt >= 0) {
            // The latest "*" takes one more character: "*ab" on "aab" fails at text[1], so
            // resumeAt becomes 1 and "ab" matches from there.
            g = starAt;
            t = ++resumeAt;
        } else {
            return false;
        }
    }
    while (g < glob.size() && glob[g] == '*') {
        ++g;
    }
    return g == glob.size();
}

} // namespace frame::files
