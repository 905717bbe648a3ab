#include "imagelib/input_file.h"

#include "imagelib/failure.h"
#include "oslib/error_texts.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imagelib {

FileHandle open_input(const std::filesystem::path& path) {
    // Opened without blocking, so that a FIFO or a device given by name is refused at once
    // instead of waiting for a writer; the flag is cleared once the file is known to be regular.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        throw Failure("lecture impossible : " + oslib::describe_error(errno));
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        const int error_number = errno;
        close(descriptor);
        throw Failure("lecture impossible : " + oslib::describe_error(error_number));
    }
    if (!S_ISREG(status.st_mode)) {
        close(descriptor);
        throw Failure(oslib::not_a_regular_file);
    }
    if (status.st_size == 0) {
        close(descriptor);
        throw Failure("fichier vide");
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    FileHandle file(fdopen(descriptor, "rb"));
    if (!file) {
        const int error_number = errno;
        close(descriptor);
        throw Failure("lecture impossible : " + oslib::describe_error(error_number));
    }
    return file;
}

} // namespace imagelib
