#include "platform/screen/display_connection.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <exception>

#include "platform/system/log.h"
#include "platform/system/process.h"

namespace platform {
namespace {

// Set once the X connection broke; read by the thread that waits for events.
volatile sig_atomic_t connection_lost = 0;

void NoteBrokenConnection() {
    if (connection_lost != 0) {
        return;
    }
    connection_lost = 1;
    LogLine("the connection to the X server broke; ending");
    // SDL's wait would go on spinning over the dead connection until its timeout (the end of
    // a sound, say). SDL's own SIGTERM handler ends it with a Quit at its next look; an event
    // pushed from here would make SDL write to the connection, which Xlib answers by ending
    // the process.
    ::raise(SIGTERM);
    // Where the break comes inside one of SDL's own waits for an answer (a window shown or
    // taken down), that wait never returns: the program ends all the same.
    try {
        EndWithin(2000, 1);
    } catch (const std::exception&) {
        // No thread to be had (memory exhausted, which may be what broke the connection).
    }
    // And whatever happens to that thread: SIGALRM's default ends the process, and asks for
    // no memory.
    ::alarm(3);
}

// SDL turns only SIGTERM and SIGINT into a Quit event.
void RaiseTerminate(int) {
    ::raise(SIGTERM);
}

// Xlib's default handlers call exit() themselves; with these two returning, Xlib carries on
// with a dead connection, the next wait reports a Quit, and the program ends with an error
// once the loop has wound down.
int OnInputOutputError(Display*) {
    NoteBrokenConnection();
    return 0;
}

void OnExit(Display*, void*) {
    NoteBrokenConnection();
}

}  // namespace

void EndOnHangUp() {
    struct sigaction hang_up {};
    hang_up.sa_handler = RaiseTerminate;
    ::sigemptyset(&hang_up.sa_mask);
    ::sigaction(SIGHUP, &hang_up, nullptr);
}

void EndCleanlyWhenConnectionBreaks(_XDisplay* display) {
    XSetIOErrorHandler(OnInputOutputError);
    XSetIOErrorExitHandler(display, OnExit, nullptr);
}

bool DisplayConnectionLost() {
    return connection_lost != 0;
}

}  // namespace platform
