#pragma once

#include "app/display_window.h"

namespace app {

// Half of n, to the nearest integer, an exact half going to the even neighbour.
int Half(int n);

}  // namespace app
