#pragma once

#include <QString>

namespace frame {

class TextBox;

// A converter's failure told in a one-line box that shows only the start of its text, so that
// the reason is read without scrolling: heading, then the reason the converter gave for file
// (the path the program handed it, Windows form) or for the output it wrote beside it, then the
// path of the file the reason is about in the room left in the box: its folder shortened in its
// middle when needed, its file name whole, or left out when there is no room for the name. The
// converters write "converter : native path : reason"; any other message follows the heading as
// it is, its lines joined by blanks.
QString failureLine(const TextBox& box, const QString& heading, const QString& messages,
                    const QString& file);

} // namespace frame
