#pragma once

#include "frame/dialog/common_dialog.h"
#include "frame/launch/launch.h"
#include "frame/window/controls.h"
#include "frame/window/form.h"

#include <QPointer>

class QPushButton;

// Morvath's window: converts a chosen GIF to a black-and-white WPG picture with Gif2wpg.exe and
// tells in which folder the result lies, or which error kept the converter from starting. When
// the converter then fails, Text1 says so with the converter's reason first, the whole message
// in its tooltip.
class Form1 : public frame::Form {
    Q_OBJECT
public:
    explicit Form1(frame::Platform& platform);

protected:
    void load() override;

private:
    void Command1_Click();

    QPushButton* Command1;
    QPushButton* Command2;
    frame::TextBox* Text1;
    frame::CommonDialog CommonDialog1;
    // Watches the converter of the last press; a converter that fails says so in Text1.
    QPointer<frame::ConverterWatch> converterWatch;
};
