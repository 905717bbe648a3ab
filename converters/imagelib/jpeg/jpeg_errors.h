#pragma once

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace imagelib {

// libjpeg's error manager made to jump back instead of ending the process. The function that
// calls setjmp on `jump` must hold no object with a destructor, since longjmp skips them.
struct JpegErrors {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    bool data_ended_early = false;
    // Once set, the file may end where the end marker should stand: libjpeg then reads an end
    // marker of its own, and `file_ended` is set. The compressed data that ends early still sets
    // `data_ended_early`, as does a file that ends before this is set, or ends a second time.
    bool file_may_lack_end_marker = false;
    bool file_ended = false;

    // Installs the manager in `common` (the compress or decompress struct, before its creation).
    void install(jpeg_common_struct& common);
};

} // namespace imagelib
