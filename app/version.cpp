/*
 * Holds the version given by the build, or "dev" without one.
 */
#include "app/version.h"

#ifndef INFOSCREEN_VERSION
#define INFOSCREEN_VERSION "dev"
#endif

namespace app {

const char* const kVersion = INFOSCREEN_VERSION;

}  // namespace app
