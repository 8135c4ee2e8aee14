# Helpers for the end-to-end tests: the real binary on a real X server (Xvfb), in a scratch
# folder, looked at through screenshots. Sourced by each *_test.sh; $1 is the binary.
set -euo pipefail
BINARY=$(readlink -f "$1")
POINTER_STATE=$(readlink -f "${3:-pointer_state}")
SAVER_STATE=$(readlink -f "${4:-saver_state}")
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WORK=$(mktemp -d /tmp/infoscreen-e2e-XXXXXX)
source "$HERE/../../scripts/xvfb.sh"
source "$HERE/../support/waiting.sh"
source "$HERE/../support/colours.sh"
# What the program keeps across restarts (the board text, kept requests) stays in the test's
# own folder: one test's records never reach another's program.
export INFOSCREEN_STATE_DIR="$WORK/state"
# The kiosk session's keeper of the TV, built beside the program.
INFOSCREEN_TV="$(dirname "$BINARY")/infoscreen-tv"
export INFOSCREEN_TV

fail() {
    echo "FAIL: $*" >&2
    if [ -s "$WORK/app.log" ]; then
        echo "the program said:" >&2
        tail -20 "$WORK/app.log" >&2
    fi
    exit 1
}

# A free X display number, drawn at random so that two test runs side by side rarely meet.
free_display_number() {
    local number=$((20 + RANDOM % 400))
    while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do
        number=$((20 + RANDOM % 400))
    done
    echo "$number"
}

# A folder with a background, a frame picture and settings; slides come separately.
make_folder() {
    cd "$WORK"
    convert -size 192x108 xc:'#336699' -quality 95 bg.jpg
    convert -size 192x108 xc:'#ffffee' -quality 95 ramka.jpg
    printf 'CallFile=call.txt\r\nInterval=%s\r\n' "${1:-10}" > Settings.ini
}

start_app() {
    "$BINARY" > "$WORK/app.log" 2>&1 &
    APP_PID=$!
}

# Prints the colour of the screen at (x, y) as rrggbb.
pixel() {
    import -window root "$WORK/shot.png" 2>/dev/null
    convert "$WORK/shot.png" -format "%[hex:p{$1,$2}]" info: | cut -c1-6 | tr 'A-F' 'a-f'
}

# How many pixels of the picture $1, in the area $2 (WxH+X+Y), are the board text's colour
# (#0b2a5b, give or take $3, default exactly).
ink_pixels() {
    convert "$1" -crop "$2" -fill white -fuzz "${3:-0}" +opaque '#0b2a5b' \
        -format '%[fx:int((1-mean)*w*h+0.5)]' info:
}

# On a 1280x720 screen with a board file taken: its text over the frame picture (a screenshot
# saved as $2 under E2E_SHOTS when that is set), then "@" brings the slides back. Waits up to
# $1 seconds for each.
expect_board_then_slides() {
    wait_for 'near "$(pixel 300 500)" ffffee' "$1" || fail "no frame picture: $(pixel 300 500)"
    import -window root "$WORK/board.png"
    [ -z "${E2E_SHOTS:-}" ] || cp "$WORK/board.png" "$E2E_SHOTS/$2"
    # Letters in the desktop colour (#0b2a5b) lie right of x = 400, from y = 100 down.
    local ink
    ink=$(ink_pixels "$WORK/board.png" 880x500+400+100)
    echo "text pixels: $ink"
    [ "$ink" -gt 2000 ] || fail "no board text on screen"
    printf '@\r\n' > .tmp && mv .tmp vivod.txt
    wait_for 'near "$(pixel 640 360)" 336699' "$1" || fail "slides did not come back"
}

# The id of the visible window whose name is infoscreen, newest first.
visible_window() {
    xdotool search --onlyvisible --name '^infoscreen$' 2>/dev/null | tail -1
}

# Waits until a window of the program is on screen and something is drawn at the centre of
# the screen (the bare root window is black).
wait_for_window() {
    wait_for '[ -n "$(visible_window)" ]' 20 || fail "no window on screen"
    # The point is put into the command now: wait_for's own arguments are $1 and $2 there.
    wait_for "[ \"\$(pixel $1 $2)\" != 000000 ]" 20 || fail "nothing drawn on screen"
}

# Milliseconds until the path is gone, sampled every 5 ms; fails after $2 seconds.
ms_until_gone() {
    local path=$1 limit_ms=$(($2 * 1000)) start
    start=$(date +%s%N)
    while [ -e "$path" ]; do
        [ $(( ($(date +%s%N) - start) / 1000000 )) -lt "$limit_ms" ] || return 1
        sleep 0.005
    done
    echo $(( ($(date +%s%N) - start) / 1000000 ))
}
