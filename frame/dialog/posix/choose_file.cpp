#include "frame/dialog/choose_file.h"

#include "frame/dialog/common_dialog.h"
#include "frame/dialog/file_dialog.h"
#include "frame/files/paths.h"

namespace frame {

std::optional<QString> chooseFileInDialog(QWidget* parent, const QString& filter,
                                          const QString& fileName) {
    FileDialog dialog(parent, filter);
    if (!fileName.isEmpty()) {
        dialog.selectFile(paths::toNative(fileName));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.chosenFile().isEmpty()) {
        return std::nullopt;
    }
    return dialogPath(dialog.chosenFile());
}

} // namespace frame
