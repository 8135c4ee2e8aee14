#!/usr/bin/env bash
# The arm64 program under qemu-user on a real X server (Xvfb): the background comes, a board
# file's text is shown over the frame picture, and "@" brings the slides back. $1 is the arm64
# binary. qemu is slow: the deadlines are generous, and nothing here measures a speed.
source "$(dirname "$0")/../e2e/common.sh"
# The X11 driver named, so that a failing connection says why instead of SDL moving on to
# drivers that cannot show anything.
start_app() {
    SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy qemu-aarch64-static "$BINARY" > "$WORK/app.log" 2>&1 &
    APP_PID=$!
}
file -L "$BINARY" | grep -q 'ARM aarch64' || fail "$BINARY is no arm64 program"
start_x 1280x720
wait_for 'xdpyinfo >/dev/null 2>&1' 20 || fail "the X server on $DISPLAY does not answer"
make_folder
start_app
echo "X server on $DISPLAY"
wait_for_window 640 360
wait_for 'near "$(pixel 640 360)" 336699' 60 || fail "no background: $(pixel 640 360)"
printf 'Окно 3\r\nТалон A-15\r\n' > .tmp && mv .tmp vivod.txt
wait_for '[ ! -e vivod.txt ]' 30 || fail "the board file was not taken"
expect_board_then_slides 30 arm64-board.png
echo "1 passed, 0 failed"
