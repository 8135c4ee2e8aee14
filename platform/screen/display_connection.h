#pragma once

struct _XDisplay;

namespace platform {

// How the program ends when its display goes: the X server gone, or the service stopped
// through xinit. Either way the end is the clean one of SIGTERM, so that an announcement cut
// short leaves what it has not played for the next start.

// A hang-up (xinit ends its client with SIGHUP) becomes a SIGTERM.
void EndOnHangUp();

// Xlib ends the process itself when its connection breaks. After this it carries on with the
// dead connection instead: the break is noted (DisplayConnectionLost), SIGTERM is raised, and
// the process ends within seconds even where the break comes inside a wait for an answer.
void EndCleanlyWhenConnectionBreaks(_XDisplay* display);

// True once the X connection broke. Safe from any thread and from a signal handler.
bool DisplayConnectionLost();

}  // namespace platform
