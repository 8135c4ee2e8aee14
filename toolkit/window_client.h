#pragma once

#include "platform/screen/window_system.h"

namespace toolkit {

// Something that owns a window of the window system: the main window, a message box.
class WindowClient {
  public:
    virtual ~WindowClient() = default;
    virtual void HandleEvent(const platform::WindowEvent& event) = 0;
    // Draws the window if something in it changed since the last frame.
    virtual void PaintIfNeeded() = 0;
};

}  // namespace toolkit
