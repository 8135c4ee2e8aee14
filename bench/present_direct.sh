#!/usr/bin/env bash
# A slide shown again, presented two ways on a 1920x1080 Xvfb screen, a turn a second: copied
# into the window's shared image as the program does, or put by the X server straight from the
# kept slide's own shared segment. CPU a turn here and in the X server.
# Usage: bench/present_direct.sh [turns]
source "$(dirname "$0")/common.sh"
start_x
"$ROOT/build/bench/present_direct" "$XVFB_PID" "${1:-32}"
