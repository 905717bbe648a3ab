#pragma once

#include "frame/dialog/common_dialog.h"
#include "frame/files/working_copy.h"
#include "frame/window/controls.h"
#include "frame/window/form.h"

#include <optional>

class QGroupBox;
class QPushButton;
class QRadioButton;
class QSlider;

// Quorlen's window: converts GIF pictures to JPEG at the quality chosen on the slider
// (Gif2Jpg.exe) or JPEG pictures to GIF (Jpg2Gif.exe), the chosen file or every file of its kind
// in its folder. The converter writes its results beside the chosen file; when it fails, a
// message box shows what it said.
class Form1 : public frame::Form {
    Q_OBJECT
public:
    explicit Form1(frame::Platform& platform);

    // The converter that the last press of Command1 started; nothing when that press started
    // none.
    const std::optional<frame::Converter>& lastConverter() const { return converter; }

protected:
    void load() override;
    void unload() override;
    bool takesGivenFile(const QString& chosen) override;

private:
    void Command1_Click();

    QPushButton* Command1;
    QPushButton* Command2;
    QGroupBox* Frame1;
    QRadioButton* Option1;
    QGroupBox* Frame2;
    QSlider* Slider1;
    QRadioButton* Option2;
    QRadioButton* Option3;
    frame::TextBox* Text1;
    frame::CommonDialog CommonDialog1;

    QString chemin; // the program folder followed by "\"
    QString cible;  // where the chosen file is copied into the program folder
    QString chem;   // the chosen file's folder, with its trailing "\"
    // The copy at cible as this run made it, deleted as long as it is still that copy (a file
    // that was already in the program folder under that name is never touched); it removes a
    // copy that a killed run left.
    std::optional<frame::files::WorkingCopy> copy;
    std::optional<frame::Converter> converter;
};
