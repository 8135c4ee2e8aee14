#!/usr/bin/env bash
# Without Settings.ini a message box comes first; the window comes once a key closes it.
source "$(dirname "$0")/common.sh"
start_x 1280x720
make_folder
rm Settings.ini
start_app
wait_for_window 640 360
box=$(visible_window)
xdotool getwindowgeometry "$box"
# Only the box is on screen: the centre is the box, the corners are the bare root window.
[ "$(pixel 640 360)" != 336699 ] || fail "the main window came before the box"
near "$(pixel 5 5)" 000000 || fail "something besides the box is on screen: $(pixel 5 5)"
import -window root "$WORK/box.png"
[ -z "${E2E_SHOTS:-}" ] || cp "$WORK/box.png" "$E2E_SHOTS/settings_box.png"
convert "$WORK/box.png" -crop 400x200+440+260 -format '%k' info: | awk '$1 < 20 { exit 1 }' ||
    fail "the box shows nearly nothing"
# Over a message box the pointer is shown, so that OK can be clicked.
xdotool mousemove 640 360
wait_for '[ "$("$POINTER_STATE")" = shown ]' 5 || fail "no pointer over the message box"
xdotool windowfocus --sync "$box"
xdotool key Return
wait_for 'near "$(pixel 640 360)" 336699' 10 || fail "the window did not come after the box"
echo "1 passed, 0 failed"
