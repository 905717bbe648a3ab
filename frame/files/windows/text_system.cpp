#include "frame/files/text_system.h"

#include "oslib/windows/wide_names.h"

#include <cerrno>
#include <io.h>
#include <windows.h>

namespace frame::files::system {

QByteArray codePageBytes(const QString& line) {
    const auto* wide = reinterpret_cast<const wchar_t*>(line.utf16());
    const int length = static_cast<int>(line.size());
    const int needed = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
    QByteArray bytes(needed, Qt::Uninitialized);
    WideCharToMultiByte(CP_ACP, 0, wide, length, bytes.data(), needed, nullptr, nullptr);
    return bytes;
}

int replaceable(const QByteArray& native) {
    const DWORD attributes =
        GetFileAttributesW(oslib::windows::wide_path(native.toStdString()).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return 0;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EISDIR : 0;
}

namespace {

HANDLE handleOf(int descriptor) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

} // namespace

int nameCount(int descriptor, int& count) {
    BY_HANDLE_FILE_INFORMATION data{};
    if (GetFileInformationByHandle(handleOf(descriptor), &data) == 0) {
        return oslib::windows::last_errno();
    }
    count = static_cast<int>(data.nNumberOfLinks);
    return 0;
}

int lengthOf(int descriptor, std::int64_t& length) {
    LARGE_INTEGER size{};
    if (GetFileSizeEx(handleOf(descriptor), &size) == 0) {
        return oslib::windows::last_errno();
    }
    length = size.QuadPart;
    return 0;
}

int cutBack(int descriptor, std::int64_t length) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = length;
    return SetFileInformationByHandle(handleOf(descriptor), FileEndOfFileInfo, &end, sizeof end) !=
                   0
               ? 0
               : oslib::windows::last_errno();
}

} // namespace frame::files::system
