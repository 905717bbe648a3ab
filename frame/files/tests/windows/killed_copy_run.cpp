// A run of a program that makes its working copy and is killed before it can remove it: the
// arguments are the working folder, the program, the source and the copy, paths in the Windows
// form. Ends with status 9 once the copy is made, 1 when it could not be.
#include "frame/files/working_copy.h"

#include <QString>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) {
        return 2;
    }
    const auto text = [&](int index) { return QString::fromStdWString(std::wstring(argv[index])); };
    try {
        frame::files::WorkingCopy copy(text(1), text(2));
        copy.make(text(3), text(4));
    } catch (...) {
        return 1;
    }
    // What a kill does: the process ends at once, and the system drops its lock.
    TerminateProcess(GetCurrentProcess(), 9);
    return 1;
}
