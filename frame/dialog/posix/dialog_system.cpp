#include "frame/dialog/dialog_system.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace frame::dialog_system {

int enterFolder(const QByteArray& native) {
    return ::chdir(native.constData()) == 0 ? 0 : errno;
}

int isRegularFile(const QByteArray& native, bool& regular) {
    struct stat status {};
    if (::stat(native.constData(), &status) != 0) {
        return errno;
    }
    regular = S_ISREG(status.st_mode);
    return 0;
}

} // namespace frame::dialog_system
