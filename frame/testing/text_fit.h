#pragma once

#include <QStringList>

class QWidget;

namespace frame::testing {

// Measures every control with text below root (hidden ones too, as they show later) with its
// own font and the application's style, and gives one line for each text that does not fit
// its box: a button's or a check box's caption beside its indicator, a label (wrapped when it
// wraps), a frame's caption, and each line of a text box within its width and, for a box of
// several lines, all its lines within its height. Empty when every text fits.
QStringList textsThatDoNotFit(const QWidget* root);

} // namespace frame::testing
