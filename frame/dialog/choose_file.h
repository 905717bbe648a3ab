#pragma once

#include <QString>
#include <optional>

class QWidget;

// The open-file dialog of the real programs, one side per system (posix/, windows/): the
// frame's own dialog on POSIX, where Qt's file model would drop names that are not UTF-8, and
// the system's own on Windows, whose names are UTF-16 and which Qt shows without loss.
namespace frame {

// Shows the dialog, modal, for the programs' filter ("description|pattern", patterns joined by
// ';') starting at fileName (the Windows form; empty for none). Gives the chosen file in the
// Windows form, as dialogPath() writes it, or nothing when the user cancels.
std::optional<QString> chooseFileInDialog(QWidget* parent, const QString& filter,
                                          const QString& fileName);

} // namespace frame
