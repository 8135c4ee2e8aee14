#!/usr/bin/env bash
# ROTATE=left through the kiosk's session script: the screen is turned before the program
# starts, so its window and layout are portrait. Xephyr (a nested X server in a window of the
# virtual screen) turns its screen through RandR as a real graphics driver does.
source "$(dirname "$0")/common.sh"
ROOT=$(cd "$HERE/../.." && pwd)
command -v Xephyr >/dev/null || fail "Xephyr is missing (scripts/install-deps.sh installs it)"
start_x 1280x720
make_folder
mkdir site
mv bg.jpg ramka.jpg Settings.ini site/
number=$(free_display_number)
# -noreset: this Xephyr crashes when it resets after its last client (the RandR turn is one).
Xephyr ":$number" -screen 1280x720 -noreset -nolisten tcp > "$WORK/xephyr.log" 2>&1 &
XEPHYR_PID=$!
trap 'kill $XEPHYR_PID 2>/dev/null; stop_all' EXIT
wait_for 'DISPLAY=:$number xdpyinfo >/dev/null 2>&1' 20 || fail "Xephyr did not start"
DISPLAY=":$number" ROTATE=left SITE_DIR="$WORK/site" INFOSCREEN="$BINARY" SDL_AUDIODRIVER=dummy \
    "$ROOT/packaging/infoscreen-session" > "$WORK/app.log" 2>&1 &
APP_PID=$!
window() {
    DISPLAY=":$number" xdotool search --onlyvisible --name '^infoscreen$' 2>/dev/null | tail -1
}
wait_for '[ -n "$(window)" ]' 20 || fail "no window on the turned screen"
size() {
    DISPLAY=":$number" xdotool getwindowgeometry "$(window)" | sed -n 's/.*Geometry: //p'
}
wait_for '[ "$(size)" = 720x1280 ]' 10 || fail "the window is $(size), not 720x1280"
# The nested screen shows the portrait layout turned on its side in the outer one.
wait_for 'near "$(pixel 640 360)" 336699' 10 || fail "no background: $(pixel 640 360)"
import -window root "$WORK/rotated.png"
[ -z "${E2E_SHOTS:-}" ] || cp "$WORK/rotated.png" "$E2E_SHOTS/rotated.png"
echo "ROTATE=left: window $(size) on a 1280x720 output"
echo "1 passed, 0 failed"
