#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;

namespace frame {

// The message box of a failure: the text beside the error icon, the details (a converter's
// lines) below it in an area that scrolls and whose text can be selected and copied, and « OK ».
// The box never grows beyond the screen, however many lines it holds: a text too long for a box
// keeps its first line above and shows the rest in the area. Enter and Escape close it. A screen
// reader meets it as an alert, spoken as it shows: its title, then its summary.
class FailureBox : public QDialog {
    Q_OBJECT
public:
    FailureBox(QWidget* parent, const QString& title, const QString& text, const QString& details);

    // The area of the details; nothing when there are none.
    QPlainTextEdit* detailsArea() const { return details_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* details_ = nullptr;
};

} // namespace frame
