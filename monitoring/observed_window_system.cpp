/*
 * Forwards presents and event waits to the wrapped window system and updates the count and time
 * stamps only after the inner call has returned.
 */
#include "monitoring/observed_window_system.h"

namespace monitoring {

void ObservedWindowSystem::Present(platform::WindowId window, const pixels::Rect& changed) {
    inner_.Present(window, changed);
    ++frames_;
    last_frame_at_ = clock_.Now();
}

std::optional<platform::WindowEvent> ObservedWindowSystem::WaitEvent(
    std::optional<platform::Millis> deadline) {
    auto event = inner_.WaitEvent(deadline);
    // A wait that ends without an event counts as a wake-up too.
    last_wakeup_at_ = clock_.Now();
    return event;
}

}  // namespace monitoring
