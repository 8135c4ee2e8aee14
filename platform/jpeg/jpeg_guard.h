#pragma once

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <csetjmp>

#include <jpeglib.h>

namespace platform {

// libjpeg's error manager for our decoder and encoder: a fatal error never returns into
// libjpeg but jumps back to the guarded call; warnings and messages are dropped (the end of the
// data before the picture's is noted), nothing is
// printed. Lives in the plain session struct that survives the jump: no object with a
// destructor may be alive across it.
struct JpegGuard {
    jpeg_error_mgr manager;  // first: libjpeg's err pointer is the guard's address
    std::jmp_buf jump;
    // libjpeg warned that the data ended before the picture did ("Premature end of JPEG
    // file") and completed it with a fake end-of-image marker.
    bool data_ended_early = false;
};

// Makes `guard` the error manager: assign the result to the session's info.err.
jpeg_error_mgr* InstallJpegGuard(JpegGuard& guard);

// Leaves libjpeg for the guarded call, which returns false. Also for our own callbacks (the
// progress monitor) that must stop the work.
[[noreturn]] void JumpToJpegGuard(j_common_ptr info);

// The one place that calls setjmp: runs step(session) and returns false when libjpeg stopped
// with a fatal error (or a callback jumped out).
template <typename Session>
bool RunJpegGuarded(JpegGuard& guard, Session* session, void (*step)(Session*)) {
    if (setjmp(guard.jump) != 0) {
        return false;
    }
    step(session);
    return true;
}

}  // namespace platform
