/*
 * Asks for one existing file with Qt's own dialog and returns its path in native form, or nothing
 * on a cancel. The caller's filter is first rewritten in Qt's syntax.
 */
#include "frame/dialog/choose_file.h"

#include "frame/dialog/common_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace frame {

namespace {

// "Fichiers Gif|*.gif" is Qt's "Fichiers Gif (*.gif)", one entry for each description and its
// patterns.
QString qtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Parts go in pairs, description then patterns, and a last part without a partner is ignored:
    // "Jpeg|*.jpg;*.jpeg|Gif" gives only "Jpeg (*.jpg *.jpeg)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
        }
        entries.append(parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')'));
    }
    return entries.join(QStringLiteral(";;"));
}

} // namespace

std::optional<QString> chooseFileInDialog(QWidget* parent, const QString& filter,
                                          const QString& fileName) {
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(qtFilter(filter));
    // The folder and the name are set apart, the folder first, so that the name is selected inside
    // it. An empty name leaves the dialog's default folder.
    if (!fileName.isEmpty()) {
        const QFileInfo file(fileName);
        dialog.setDirectory(file.absolutePath());
        dialog.selectFile(file.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialogPath(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

} // namespace frame
