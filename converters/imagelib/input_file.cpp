#include "imagelib/input_file.h"

#include "imagelib/failure.h"
#include "oslib/error_texts.h"
#include "oslib/regular_file.h"

#include <cerrno>
#include <unistd.h>

namespace imagelib {

FileHandle open_input(const std::filesystem::path& path) {
    const oslib::RegularFile input =
        oslib::open_regular_file(path.c_str(), oslib::OpenFor::reading, oslib::AtLink::follow);
    if (input.error == oslib::not_regular) {
        throw Failure(oslib::not_a_regular_file);
    }
    if (input.error != 0) {
        throw Failure("lecture impossible : " + oslib::describe_error(input.error));
    }
    if (input.status.st_size == 0) {
        close(input.descriptor);
        throw Failure("fichier vide");
    }
    FileHandle file(fdopen(input.descriptor, "rb"));
    if (!file) {
        const int error_number = errno;
        close(input.descriptor);
        throw Failure("lecture impossible : " + oslib::describe_error(error_number));
    }
    return file;
}

} // namespace imagelib
