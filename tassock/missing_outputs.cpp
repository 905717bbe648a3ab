#include "tassock/missing_outputs.h"

#include <QList>
#include <QStringView>

namespace tassock {

std::vector<qsizetype> missingOutputs(const QString& folder, const QStringList& outputs,
                                      const std::vector<frame::files::FileTime>& starts) {
    // Each expected name is read in place in its output's path; names that differ only in letter
    // case, which stand for the same files, share a number.
    const QString prefix = folder + QLatin1Char('\\');
    QList<QStringView> names;
    names.reserve(outputs.size());
    for (const QString& output : outputs) {
        names.append(output.startsWith(prefix, Qt::CaseInsensitive)
                         ? QStringView(output).sliced(prefix.size())
                         : QStringView());
    }
    const frame::files::NameTimes written =
        frame::files::FolderTimes(folder).latest(QStringLiteral("*.gif"), names);

    // The names repeat within a run (conversion 1 of 1ab.gif and conversion 11 of ab.gif both
    // give 11ab.gif): an output found for a later conversion has replaced the earlier ones.
    const auto count = static_cast<std::size_t>(outputs.size());
    std::vector<bool> missing(count);
    std::vector<bool> replaced(count); // by the number of the name
    for (std::size_t k = count; k-- > 0;) {
        const auto& latest = written.latest[k];
        const std::size_t name = written.file[k];
        const bool found = latest && !(*latest < starts[k]);
        missing[k] = !found || replaced[name];
        if (found) {
            replaced[name] = true;
        }
    }
    std::vector<qsizetype> numbers;
    for (std::size_t k = 0; k < count; ++k) {
        if (missing[k]) {
            numbers.push_back(static_cast<qsizetype>(k));
        }
    }
    return numbers;
}

} // namespace tassock
