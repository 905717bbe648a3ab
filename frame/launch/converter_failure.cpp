#include "frame/launch/converter_failure.h"

#include "frame/failure.h"
#include "frame/files/native_name.h"
#include "frame/files/paths.h"
#include "frame/window/controls.h"

#include <QFontMetrics>
#include <optional>

namespace frame {

namespace {

const QString separator = QStringLiteral(" : ");

// What a converter's line says: the reason, and the path of the file it names (Windows form).
struct Reason {
    QString text;
    QString file;
};

// The reason in a converter's line about file (native path), or about the output it wrote for
// it, which lies beside it under its name with another extension ("chat.wpg", "chat (2).wpg");
// nothing when the line is of another form.
std::optional<Reason> reasonGiven(const QString& line, const QString& nativeFile,
                                  const QString& file) {
    const qsizetype afterName = line.indexOf(separator);
    if (afterName < 0) {
        return std::nullopt;
    }
    const QStringView rest = QStringView(line).sliced(afterName + separator.size());
    const QString fileAndSeparator = nativeFile + separator;
    if (rest.startsWith(fileAndSeparator)) {
        return Reason{rest.sliced(fileAndSeparator.size()).toString(), file};
    }
    const qsizetype folderEnd = nativeFile.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = nativeFile.lastIndexOf(QLatin1Char('.'));
    const QStringView stem =
        QStringView(nativeFile).first(dot > folderEnd ? dot : nativeFile.size());
    const qsizetype nameEnd = rest.indexOf(separator, stem.size());
    if (folderEnd == 0 || !rest.startsWith(stem) || nameEnd < 0 ||
        rest.first(nameEnd).lastIndexOf(QLatin1Char('/')) != folderEnd - 1) {
        return std::nullopt;
    }
    const QString named = rest.first(nameEnd).toString();
    QString shown;
    try {
        shown = paths::toWindows(named);
    } catch (const Failure&) {
        shown = named;
    }
    return Reason{rest.sliced(nameEnd + separator.size()).toString(), shown};
}

// The path in at most room pixels: whole when it fits, else its folder shortened in its middle
// before the file's name, which is never cut; empty when even that does not fit.
QString shortenedPath(const QString& path, const QFontMetrics& metrics, int room) {
    if (metrics.horizontalAdvance(path) <= room) {
        return path;
    }
    const qsizetype lastSeparator = path.lastIndexOf(QLatin1Char('\\'));
    const QString name = path.sliced(lastSeparator < 0 ? 0 : lastSeparator);
    const QString ellipsis(QChar(0x2026));
    const int folderRoom = room - metrics.horizontalAdvance(name);
    if (lastSeparator < 0 || folderRoom < metrics.horizontalAdvance(ellipsis)) {
        return {};
    }
    return metrics.elidedText(path.first(lastSeparator), Qt::ElideMiddle, folderRoom) + name;
}

} // namespace

QString failureLine(const TextBox& box, const QString& heading, const QString& messages,
                    const QString& file) {
    const QString firstLine = messages.section(QLatin1Char('\n'), 0, 0);
    const QString nativeFile = paths::isWindowsPath(file) ? paths::toNative(file) : file;
    const std::optional<Reason> reason = reasonGiven(firstLine, nativeFile, file);
    if (!reason || reason->text.isEmpty()) {
        return heading + QString(messages).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
    }
    const QString told = heading + reason->text;
    const QString between = QStringLiteral(" — ");
    const QFontMetrics metrics(box.font());
    const QString path = shortenedPath(paths::readableName(reason->file), metrics,
                                       box.lineRoom() - metrics.horizontalAdvance(told + between));
    return path.isEmpty() ? told : told + between + path;
}

} // namespace frame
