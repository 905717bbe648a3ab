#pragma once

#include <QImage>
#include <QString>

// A program's icon at one size: an XPM drawn for its size as it is, or the SVG drawing rendered
// at the size asked. A null picture when the source cannot be read.
QImage renderIcon(const QString& source, int size);
