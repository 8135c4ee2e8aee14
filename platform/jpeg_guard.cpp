/*
 * Routes libjpeg's fatal errors, through the guard's jump buffer, back to the RunJpegGuarded call
 * that last armed it, and silences its messages.
 */
#include "platform/jpeg_guard.h"

#include <type_traits>

namespace platform {
namespace {

static_assert(std::is_standard_layout_v<JpegGuard>, "the manager's address is the guard's");

void IgnoreMessage(j_common_ptr, int) {}
void IgnoreOutput(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* InstallJpegGuard(JpegGuard& guard) {
    jpeg_error_mgr* manager = jpeg_std_error(&guard.manager);
    // jpeg_std_error fills in every hook, so these replacements must come after it.
    manager->error_exit = JumpToJpegGuard;
    manager->emit_message = IgnoreMessage;
    manager->output_message = IgnoreOutput;
    return manager;
}

void JumpToJpegGuard(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegGuard*>(info->err)->jump, 1);
}

}  // namespace platform
