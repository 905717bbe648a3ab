#include "input_file.h"

#include "failure.h"

#include <cerrno>
#include <sys/stat.h>

namespace imagelib {

FileHandle open_input(const std::filesystem::path& path) {
    FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        throw Failure("lecture impossible : " + describe_errno(errno));
    }
    struct stat status {};
    if (fstat(fileno(file.get()), &status) != 0) {
        throw Failure("lecture impossible : " + describe_errno(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        throw Failure("ce n'est pas un fichier ordinaire");
    }
    if (status.st_size == 0) {
        throw Failure("fichier vide");
    }
    return file;
}

} // namespace imagelib
