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
expect_board_then_slides 5 board.png
echo "1 passed, 0 failed"
