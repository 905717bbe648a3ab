#include "frame/dialog/dialog_system.h"

#include "oslib/regular_file.h"
#include "oslib/windows/wide_names.h"

#include <io.h>
#include <windows.h>

namespace frame::dialog_system {

int enterFolder(const QByteArray& native) {
    return SetCurrentDirectoryW(oslib::windows::wide_path(native.toStdString()).c_str()) != 0
               ? 0
               : oslib::windows::last_errno();
}

// Told by the opened file itself: a device's name (NUL, CON) is no file on a disk.
int isRegularFile(const QByteArray& native, bool& regular) {
    const oslib::RegularFile file = oslib::open_regular_file(
        native.constData(), oslib::OpenFor::reading, oslib::AtLink::follow);
    regular = file.error == 0;
    if (regular) {
        _close(file.descriptor);
    }
    return file.error == oslib::not_regular ? 0 : file.error;
}

} // namespace frame::dialog_system
