#!/usr/bin/env bash
# Under a Wayland compositor (weston with its kiosk shell, drawn into a window of the virtual X
# screen) the program draws through SDL's Wayland driver: the background, then a board text
# over the frame picture.
source "$(dirname "$0")/common.sh"
command -v weston >/dev/null || fail "weston is missing (scripts/install-deps.sh installs it)"
start_x 1280x720
make_folder
export XDG_RUNTIME_DIR="$WORK/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Pixman: no OpenGL is needed for a compositor inside a virtual screen.
weston --backend=x11-backend.so --shell=kiosk-shell.so --socket=wayland-test \
    --width=1280 --height=720 --use-pixman > "$WORK/weston.log" 2>&1 &
WESTON_PID=$!
trap 'kill $WESTON_PID 2>/dev/null; stop_all' EXIT
wait_for '[ -S "$XDG_RUNTIME_DIR/wayland-test" ]' 20 || fail "weston did not start: $(tail -3 "$WORK/weston.log")"
WAYLAND_DISPLAY=wayland-test SDL_VIDEODRIVER=wayland SDL_AUDIODRIVER=dummy \
    "$BINARY" > "$WORK/app.log" 2>&1 &
APP_PID=$!
wait_for 'near "$(pixel 640 360)" 336699' 30 || fail "no background under Wayland: $(pixel 640 360)"
printf 'Окно 3\r\nТалон A-15\r\n' > .tmp && mv .tmp vivod.txt
wait_for 'near "$(pixel 300 500)" ffffee' 10 || fail "no frame picture: $(pixel 300 500)"
import -window root "$WORK/wayland.png"
[ -z "${E2E_SHOTS:-}" ] || cp "$WORK/wayland.png" "$E2E_SHOTS/wayland.png"
ink=$(ink_pixels "$WORK/wayland.png" 880x500+400+100)
echo "text pixels under Wayland: $ink"
[ "$ink" -gt 2000 ] || fail "no board text on screen"
echo "1 passed, 0 failed"
