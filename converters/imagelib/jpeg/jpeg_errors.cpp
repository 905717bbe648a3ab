#include "imagelib/jpeg/jpeg_errors.h"

#include <jerror.h>

namespace imagelib {

namespace {

JpegErrors& errors_of(j_common_ptr common) {
    // The manager is the first member of JpegErrors, so its address is the struct's.
    return *reinterpret_cast<JpegErrors*>(common->err);
}

extern "C" void jump_back(j_common_ptr common) {
    std::longjmp(errors_of(common).jump, 1);
}

// A file whose data ends early is refused, so decoding stops there rather than filling the rest
// of a picture that may be 128 million pixels: the compressed data runs into a marker (the end of
// the file, an end of image, ...) before the picture is complete. Only the end marker itself may
// be missing, when the reader allows it.
extern "C" void note_warning(j_common_ptr common, int level) {
    JpegErrors& errors = errors_of(common);
    const int code = common->err->msg_code;
    if (level >= 0 || (code != JWRN_JPEG_EOF && code != JWRN_HIT_MARKER)) {
        return;
    }
    if (code == JWRN_JPEG_EOF && errors.file_may_lack_end_marker && !errors.file_ended) {
        errors.file_ended = true;
        return;
    }
    errors.data_ended_early = true;
    jump_back(common);
}

} // namespace

void JpegErrors::install(jpeg_common_struct& common) {
    common.err = jpeg_std_error(&manager);
    manager.error_exit = jump_back;
    manager.emit_message = note_warning;
}

} // namespace imagelib
