#!/usr/bin/env bash
# A board file is taken within a poll and its text shown over the frame; "@" brings the slides
# back.
source "$(dirname "$0")/common.sh"
start_x 1280x720
make_folder
start_app
wait_for_window 640 360
wait_for 'near "$(pixel 640 360)" 336699' 10 || fail "not in slide mode at the start"
printf 'Окно 3\r\nТалон A-15\r\n' > .tmp && mv .tmp vivod.txt
taken_ms=$(ms_until_gone vivod.txt 5) || fail "the board file was not taken"
echo "taken after $taken_ms ms"
# One poll interval is 200 ms (bench/board_latency.sh measures it); a busy machine may add to
# it, but a board file is never left for a second.
[ "$taken_ms" -le 1000 ] || fail "taken after $taken_ms ms"
wait_for 'near "$(pixel 300 500)" ffffee' 5 || fail "no frame picture: $(pixel 300 500)"
import -window root "$WORK/board.png"
[ -z "${E2E_SHOTS:-}" ] || cp "$WORK/board.png" "$E2E_SHOTS/board.png"
# Letters in the desktop colour (#0b2a5b) lie right of x = 400, from y = 100 down.
ink=$(ink_pixels "$WORK/board.png" 880x500+400+100)
echo "text pixels: $ink"
[ "$ink" -gt 2000 ] || fail "no board text on screen"
printf '@\r\n' > .tmp && mv .tmp vivod.txt
wait_for 'near "$(pixel 640 360)" 336699' 5 || fail "slides did not come back"
echo "1 passed, 0 failed"
