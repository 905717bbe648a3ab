#include "imagelib/jpeg_errors.h"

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
// of a picture that may be 128 million pixels: the file itself ends, or the compressed data runs
// into a marker (an end of image, say) before the picture is complete.
extern "C" void note_warning(j_common_ptr common, int level) {
    const int code = common->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) {
        errors_of(common).data_ended_early = true;
        jump_back(common);
    }
}

} // namespace

void JpegErrors::install(jpeg_common_struct& common) {
    common.err = jpeg_std_error(&manager);
    manager.error_exit = jump_back;
    manager.emit_message = note_warning;
}

} // namespace imagelib
