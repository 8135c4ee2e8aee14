#!/usr/bin/env bash
# The TV is the screen, on a real X server whose screen RandR resizes (Xorg's dummy driver):
# the program alone follows 1024x768 -> 1920x1080 -> 3840x2160 with its window, background
# and views, a board text kept; then the kiosk session with its keeper of the TV: a dark
# output is lit in MODE (OUTPUT naming nothing is said), another TV's size starts the display
# again with the board text back, and an output flapping many times a second brings one
# restart, not a loop.
source "$(dirname "$0")/common.sh"
ROOT=$(cd "$HERE/../.." && pwd)
command -v Xorg >/dev/null || fail "Xorg is missing (scripts/install-deps.sh installs it)"
[ -x "$INFOSCREEN_TV" ] || fail "no $INFOSCREEN_TV"
make_folder 3
mkdir img
convert -size 64x48 xc:'#e00000' -quality 95 img/red.jpg
convert -size 64x48 xc:'#00c000' -quality 95 img/green.jpg
number=$(free_display_number)
Xorg ":$number" -config "$HERE/xorg-dummy-tv.conf" -logfile "$WORK/xorg.log" -novtswitch \
    -sharevts -noreset -nolisten tcp > "$WORK/xorg.stderr" 2>&1 &
XVFB_PID=$!
export DISPLAY=":$number"
wait_for 'xdpyinfo >/dev/null 2>&1' 30 || fail "Xorg did not start: $(tail -3 "$WORK/xorg.stderr")"
output=DUMMY0

screen_mode() { xrandr | sed -n "s/^$output connected[^0-9]*\([0-9]*x[0-9]*\)+.*/\1/p"; }
window_size() {
    local id
    id=$(visible_window)
    [ -n "$id" ] && xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: //p'
}
shot() {
    import -window root "$WORK/$1"
    [ -z "${E2E_SHOTS:-}" ] || convert "$WORK/$1" -resize 1280x "$E2E_SHOTS/$1"
}
# The window covers the screen of size $1, the background reaches its far corner.
expect_covered() {
    local width=${1%x*} height=${1#*x}
    wait_for "[ \"\$(window_size)\" = $1 ]" 20 || fail "the window is $(window_size), not $1"
    wait_for "near \"\$(pixel $((width - 8)) $((height - 8)))\" 336699" 10 ||
        fail "no background in the far corner of $1: $(pixel $((width - 8)) $((height - 8)))"
}
board_ink() { ink_pixels "$WORK/$1" 1400x500+0+0 12%; }

# The program alone: the window follows each size, the board text stays.
xrandr --output "$output" --mode 1024x768
start_app
wait_for_window 512 384
expect_covered 1024x768
xrandr --output "$output" --mode 1920x1080
expect_covered 1920x1080
shot tv-1920x1080.png
printf 'Окно 3\r\nТалон A-15\r\n' > .tmp && mv .tmp vivod.txt
wait_for '[ ! -e vivod.txt ]' 5 || fail "the board file was not taken"
xrandr --output "$output" --mode 3840x2160
expect_covered 3840x2160
shot tv-3840x2160-board.png
ink=$(board_ink tv-3840x2160-board.png)
[ "$ink" -gt 2000 ] || fail "the board text is gone at 3840x2160 ($ink pixels)"
echo "program alone: window 1024x768 -> 1920x1080 -> 3840x2160, board text kept ($ink pixels)"
kill "$APP_PID"
wait "$APP_PID" || true
rm -rf "$INFOSCREEN_STATE_DIR"

# The kiosk session: the TV dark at the start.
xrandr --output "$output" --off
mkdir site
mv bg.jpg ramka.jpg Settings.ini img site/
OUTPUT=HDMI-9 MODE=1920x1080 SITE_DIR="$WORK/site" INFOSCREEN="$BINARY" SDL_AUDIODRIVER=dummy \
    "$ROOT/packaging/infoscreen-session" > "$WORK/app.log" 2>&1 &
APP_PID=$!
wait_for '[ "$(screen_mode)" = 1920x1080 ]' 20 || fail "the dark output was not lit: $(xrandr | head -3)"
expect_covered 1920x1080
grep -q "OUTPUT=HDMI-9 names no output of this X server (it has $output," "$WORK/app.log" ||
    fail "the wrong OUTPUT was not named"
grep -q "the TV on $output shows 1920x1080" "$WORK/app.log" || fail "the mode set was not said"
printf 'Окно 7\r\n' > site/.tmp && mv site/.tmp site/vivod.txt
wait_for '[ ! -e site/vivod.txt ]' 5 || fail "the board file was not taken"
# Another TV, another size: the display starts again for it, the board text comes back.
xrandr --output "$output" --mode 3840x2160
wait_for 'grep -q "the screen is 3840x2160, the display was laid out for 1920x1080: it starts again" "$WORK/app.log"' 30 ||
    fail "the display was not started again for the new size"
expect_covered 3840x2160
wait_for 'grep -q "the board text shown before the restart is back" "$WORK/app.log"' 20 ||
    fail "the board text did not come back after the start"
wait_for 'shot tv-kiosk-3840x2160.png; [ "$(board_ink tv-kiosk-3840x2160.png)" -gt 2000 ]' 10 ||
    fail "no board text on the new layout"
# A layout for the whole 4K screen: the frame picture reaches its far side.
near "$(pixel 3700 1000)" ffffee || fail "the frame picture does not reach across 4K: $(pixel 3700 1000)"
echo "kiosk: dark output lit in 1920x1080, display started again at 3840x2160 with the board text"
# A loose cable: the output flaps many times a second, then stays at 1024x768.
restarts_before=$(grep -c "starts again" "$WORK/app.log")
for _ in $(seq 20); do
    xrandr --output "$output" --off
    xrandr --output "$output" --mode 1024x768
done
expect_covered 1024x768
kill -0 "$APP_PID" || fail "the session ended"
restarts=$(($(grep -c "starts again" "$WORK/app.log") - restarts_before))
[ "$restarts" -le 2 ] || fail "$restarts starts of the display for one flapping output"
lines=$(wc -l < "$WORK/app.log")
[ -z "${E2E_SHOTS:-}" ] || cp "$WORK/app.log" "$E2E_SHOTS/tv-kiosk.log"
echo "flapping output: $restarts start(s) again, $lines lines said in all"
kill "$APP_PID"
wait_for '! kill -0 "$APP_PID" 2>/dev/null' 15 || fail "the session did not end when stopped"
! pgrep -f "^$BINARY" >/dev/null || fail "the display outlived its session"
echo "1 passed, 0 failed"
