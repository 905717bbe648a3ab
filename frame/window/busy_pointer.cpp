#include "frame/window/busy_pointer.h"

#include <QApplication>
#include <QCursor>

namespace frame {

BusyPointer::BusyPointer() {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyPointer::~BusyPointer() {
    QApplication::restoreOverrideCursor();
}

} // namespace frame
