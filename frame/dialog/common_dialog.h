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

    // A file given to the program instead of chosen (on its command line, or dropped on its
    // window), as a native absolute path: the next showOpen answers with it at once, without
    // showing itself, as if the user had chosen it there. Throws a Failure saying why when the
    // dialog could not have given that file: it is missing, it is no regular file, or its path
    // cannot be written in the Windows form.
    void giveFile(const QString& nativePath);
    // The given file in the Windows form, until showOpen has answered with it; else empty.
    const QString& givenFile() const { return given_; }
    // Drops a given file that no showOpen has answered with.
    void forgetGivenFile() { given_.clear(); }
    // Whether the last showOpen answered with a given file rather than the user's choice.
    bool answeredGivenFile() const { return answeredGiven_; }

private:
    Platform& platform_;
    QWidget* owner_;
    QString filter_;
    QString fileName_;
    QString given_;
    bool answeredGiven_ = false;
};

// A native path as the dialog gives it: the Windows form, naming a drive as Windows does, in
// capitals ("C:\Images\chat.gif").
QString dialogPath(const QString& nativePath);

} // namespace frame
