#include "frame/files/output_names.h"

#include "oslib/windows/wide_names.h"

#include <windows.h>

namespace frame::files {

// Windows finds a name in any letter case by itself; a link of that name counts as a file.
bool OutputNames::takenByOther(const QByteArray& name) {
    const std::wstring path =
        oslib::windows::wide_path((*nativeFolder_ + '/' + name).toStdString());
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace frame::files
