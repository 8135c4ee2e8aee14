#include "platform/jpeg/jpeg_guard.h"

#include <type_traits>

#include <jerror.h>

namespace platform {
namespace {

static_assert(std::is_standard_layout_v<JpegGuard>, "the manager's address is the guard's");

// Warnings (level -1) are dropped, but the one for data that ends early is noted: a file cut
// off or still being copied decodes "whole", its lower part grey.
void NoteMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) {
        reinterpret_cast<JpegGuard*>(info->err)->data_ended_early = true;
    }
}
void IgnoreOutput(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* InstallJpegGuard(JpegGuard& guard) {
    jpeg_error_mgr* manager = jpeg_std_error(&guard.manager);
    manager->error_exit = JumpToJpegGuard;
    manager->emit_message = NoteMessage;
    manager->output_message = IgnoreOutput;
    return manager;
}

void JumpToJpegGuard(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegGuard*>(info->err)->jump, 1);
}

}  // namespace platform
