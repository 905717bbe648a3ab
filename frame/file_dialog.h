#pragma once

#include <QFileDialog>

class QLineEdit;

namespace frame {

// The open-file dialog of the programs: Qt's own, in French throughout whatever the system's
// language (dates, sizes, types), with columns as wide as what they show, and the drive folder
// offered in the side bar as "C:". A name typed or picked is one name, quotes included.
class FileDialog : public QFileDialog {
    Q_OBJECT
public:
    // filter is the programs' "description|pattern"; patterns match without regard to case.
    FileDialog(QWidget* parent, const QString& filter);

    // The chosen file's native path once the dialog has been accepted.
    QString chosenFile() const;

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void offerDrive();
    void fitColumns();

    QLineEdit* nameEdit_ = nullptr;
    QString typed_;
};

} // namespace frame
