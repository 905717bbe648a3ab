#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace frame::files {

// Names for the outputs that one run has written into a folder, so that a run never replaces a
// file it did not make: a name taken by any other file, in any letter case, gives way to the
// next of `name (2).ext`, `name (3).ext`, ... as the converters name their own outputs. A name
// this run gave before stays this run's (a later conversion replaces the earlier one's output).
//
// Each name is looked up exactly as written first; the folder is read for names that differ
// only in letter case once, at the first name whose exact spelling is missing, and that reading
// serves every later name until forgetFolder(): a folder of many files costs one reading per
// batch of outputs, not one per output.
class OutputNames {
public:
    // The folder, Windows form without its last backslash.
    explicit OutputNames(const QString& folder);

    // Forgets what the folder held and where it lies: both are read again at the next name.
    void forgetFolder();

    // The path (Windows form) of a free name for an output wanted under name (a name in the
    // folder): the name itself, or the first of its numbered names that no file has, other than
    // one this run gave. The name is the file's exact spelling: hand it on as written.
    QString choose(const QString& name);

    // Records that this run has written (or started writing) an output at path, which choose
    // gave: its name stays this run's.
    void given(const QString& path);

private:
    // Whether a file other than this run's has the native name, in any letter case.
    bool takenByOther(const QByteArray& name);

    QString folder_;
    std::optional<QByteArray> nativeFolder_;
    // The names the folder held at its reading, case-folded, and their spellings (on POSIX: a
    // Windows file system finds other letter cases itself).
    std::optional<std::unordered_multimap<std::u32string, std::string>> present_;
    // The names this run gave, case-folded, with the spelling given.
    std::unordered_map<std::u32string, QString> given_;
};

} // namespace frame::files
