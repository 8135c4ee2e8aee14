#!/usr/bin/env bash
# Started as nobody would start it on purpose: with standard input, output and error closed it
# still takes requests and ends on SIGTERM; with no display to reach it says so and ends with
# an error instead of running where nobody sees it.
source "$(dirname "$0")/common.sh"
start_x 1280x720
make_folder 1
# A broken slide, so that error reports go to (the closed) standard error every second.
mkdir img
echo "no picture" > img/broken.jpg
INFOSCREEN_REPORT_SECONDS=1 SDL_AUDIODRIVER=dummy "$BINARY" <&- >&- 2>&- &
APP_PID=$!
wait_for_window 640 360
# A report's box on screen: its text went to standard error as well.
wait_for '[ "$(xdotool search --onlyvisible --name "^infoscreen$" | wc -l)" -ge 2 ]' 10 ||
    fail "no error report for the broken slide"
printf 'Окно 3\r\n' > .tmp && mv .tmp vivod.txt
wait_for '[ ! -e vivod.txt ]' 5 || fail "with closed standard streams the board file was not taken"
wait_for 'near "$(pixel 300 500)" ffffee' 5 || fail "no board text: $(pixel 300 500)"
kill -TERM "$APP_PID"
wait_for '! kill -0 "$APP_PID" 2>/dev/null' 5 || fail "SIGTERM did not end it"
APP_PID=""

# No display: one line, a failure status, within a few seconds.
env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "$BINARY" > "$WORK/app.log" 2>&1 &
APP_PID=$!
wait_for '! kill -0 "$APP_PID" 2>/dev/null' 10 || fail "still running without a display"
wait "$APP_PID" && status=0 || status=$?
APP_PID=""
[ "$status" -ne 0 ] || fail "exit status 0 without a display"
grep -q "Cannot open the display: no X server or Wayland compositor is reachable" "$WORK/app.log" ||
    fail "unclear: $(cat "$WORK/app.log")"
echo "1 passed, 0 failed"
