#pragma once

#include <QString>

class QWidget;

namespace frame {

class Platform;

// The open-file dialog as the programs use it: a filter ("description|pattern") and a file
// name, both kept from one showing to the next. After a choice the file name holds the chosen
// file's full path (Windows form) and the process's current folder is that file's folder; a
// cancel leaves the file name as it was.
class CommonDialog {
public:
    CommonDialog(Platform& platform, QWidget* owner);

    const QString& filter() const { return filter_; }
    void setFilter(const QString& filter) { filter_ = filter; }
    const QString& fileName() const { return fileName_; }
    void setFileName(const QString& fileName) { fileName_ = fileName; }

    // Shows the dialog, modal. Returns whether a file was chosen.
    bool showOpen();

private:
    Platform& platform_;
    QWidget* owner_;
    QString filter_;
    QString fileName_;
};

} // namespace frame
