#!/usr/bin/env bash
# The program covers the screen with the background; SIGTERM ends it cleanly.
source "$(dirname "$0")/common.sh"
start_x 1280x720
make_folder
start_app
wait_for_window 640 360
wait_for 'near "$(pixel 640 360)" 336699' 10 || fail "the background never came"
geometry=$(xdotool getwindowgeometry "$(visible_window)")
echo "$geometry"
echo "$geometry" | grep -q "Position: 0,0" || fail "window not at the top-left corner"
echo "$geometry" | grep -q "Geometry: 1280x720" || fail "window does not cover the screen"
near "$(pixel 10 360)" 336699 || fail "no background in the left margin: $(pixel 10 360)"
near "$(pixel 640 700)" 336699 || fail "no background in the bottom margin"
near "$(pixel 640 360)" 336699 || fail "the empty slide view does not show the background"
[ "$(pixel 0 0)" = ffffff ] || fail "no raised bevel at the corner: $(pixel 0 0)"
# The program hides the pointer over its window itself (Xvfb shows it by default).
xdotool mousemove 640 360
wait_for '[ "$("$POINTER_STATE")" = hidden ]' 5 || fail "the pointer is shown over the display"
kill -TERM "$APP_PID"
for _ in $(seq 20); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.05
done
kill -0 "$APP_PID" 2>/dev/null && fail "still running a second after SIGTERM"
wait "$APP_PID" && status=0 || status=$?
APP_PID=""
[ "$status" -eq 0 ] || fail "exit status $status"
echo "1 passed, 0 failed"
