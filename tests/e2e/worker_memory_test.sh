#!/usr/bin/env bash
# A slide that the memory cannot hold (a 250 MiB file, under the 256 MiB cap for pictures,
# with the address space limited as on a small board or under a service's MemoryMax=): the
# slide worker's failure does not end the program; the slide's turn reports it like any
# unreadable picture, and the rotation goes on.
source "$(dirname "$0")/common.sh"
start_x 1280x720
make_folder 1
mkdir img
convert -size 64x36 xc:'#E00000' img/a.jpg
truncate -s 250M img/b.jpg
(
    ulimit -v 240000
    exec env INFOSCREEN_REPORT_SECONDS=1 SDL_AUDIODRIVER=dummy "$BINARY"
) > "$WORK/app.log" 2>&1 &
APP_PID=$!
wait_for_window 640 360
wait_for 'grep -q "bad_alloc" "$WORK/app.log"' 15 || fail "no report of the slide"
# Two more turns of the rotation, the big slide's included: still running, and reporting.
reports() { grep -c "bad_alloc" "$WORK/app.log"; }
first=$(reports)
wait_for '[ "$(reports)" -ge $((first + 1)) ]' 10 || fail "the rotation stopped"
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended: $(tail -3 "$WORK/app.log")"
echo "1 passed, 0 failed"
