#pragma once

#include "app/display_window.h"

namespace app {

// Half of n, to the nearest integer, an exact half going to the even neighbour.
int Half(int n);

// The start-up sequence, once the background is loaded: reads the settings (a box says when
// they cannot be read), starts the slide timer at the slide interval, and lays the views out
// for the screen, the frame picture loaded on the way. An error ends it where it happens.
void StartUp(DisplayWindow& window);

}  // namespace app
