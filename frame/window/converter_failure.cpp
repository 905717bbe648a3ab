#include "frame/window/converter_failure.h"

#include "frame/files/native_name.h"
#include "frame/files/paths.h"
#include "frame/window/controls.h"

#include <QFontMetrics>

namespace frame {

namespace {

const QString separator = QStringLiteral(" : ");

// The reason in a converter's line about file; empty when the line is of another form.
QString reasonGiven(const QString& line, const QString& nativeFile) {
    const qsizetype afterName = line.indexOf(separator);
    if (afterName < 0) {
        return {};
    }
    const QStringView rest = QStringView(line).sliced(afterName + separator.size());
    const QString fileAndSeparator = nativeFile + separator;
    return rest.startsWith(fileAndSeparator) ? rest.sliced(fileAndSeparator.size()).toString()
                                             : QString();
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
    const QString reason = reasonGiven(firstLine, nativeFile);
    if (reason.isEmpty()) {
        return heading + QString(messages).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
    }
    const QString told = heading + reason;
    const QString between = QStringLiteral(" — ");
    const QFontMetrics metrics(box.font());
    const QString path = shortenedPath(paths::readableName(file), metrics,
                                       box.lineRoom() - metrics.horizontalAdvance(told + between));
    return path.isEmpty() ? told : told + between + path;
}

} // namespace frame
