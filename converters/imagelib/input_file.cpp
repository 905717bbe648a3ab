/*
 * Opens a picture file and turns each refusal into a Failure, testing the file's kind before the
 * stream.
 */
#include "imagelib/input_file.h"

#include "imagelib/failure.h"
#include "oslib/error_texts.h"
#include "oslib/readable_file.h"

namespace imagelib {

FileHandle open_input(const std::filesystem::path& path) {
    const oslib::ReadableFile opened = oslib::open_readable_file(path.string());
    if (!opened.regular) {
        throw Failure(oslib::not_a_regular_file);
    }
    if (opened.stream == nullptr) {
        throw Failure("lecture impossible : " + oslib::describe_error(opened.error));
    }
    // Owned before the size test, so that the throw for an empty file also closes the stream.
    FileHandle file(opened.stream);
    if (opened.size == 0) {
        throw Failure("fichier vide");
    }
    return file;
}

} // namespace imagelib
