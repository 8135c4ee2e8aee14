#!/bin/bash
# Runs inside the machine of share_test.sh: a queue program that writes its requests in place
# (open, write, close, as a Windows program does), COUNT of them, into WRITE_DIR/NAME, and for
# each waits until it is taken (gone from WATCH_DIR/NAME, the server's side) before a pause of
# 0.2 to 1 s. Every fifth request instead comes 100 ms after the one before, which may then be
# replaced unread. Prints "taken MS" (from the write to the file gone) or "sent" (not waited
# for) a request, and "left" for one not taken within 60 s. A call plays for a while after its
# take, during which no poll comes: PLAYS seconds are added to the pause (0 by default), so that
# what is timed is the channel and not the sounds of the call before.
#   writer.sh board|call WRITE_DIR WATCH_DIR NAME COUNT [PLAYS]
set -u
kind=$1 write_dir=$2 watch_dir=$3 name=$4 count=$5 plays=${6:-0}
now_ms() { echo $(($(date +%s%N) / 1000000)); }
for i in $(seq 1 "$count"); do
    if [ "$kind" = board ]; then
        text=$(printf 'Окно %d\r\nТалон A-%03d' $((i % 9 + 1)) "$i")
    else
        text=0
    fi
    start=$(now_ms)
    printf '%s\r\n' "$text" >"$write_dir/$name"
    if [ $((i % 5)) -eq 4 ] && [ "$i" -lt "$count" ]; then
        echo sent
        sleep 0.1
        continue
    fi
    while [ -e "$watch_dir/$name" ]; do
        if [ $(($(now_ms) - start)) -gt 60000 ]; then
            echo left
            exit 1
        fi
        sleep 0.01
    done
    echo "taken $(($(now_ms) - start))"
    sleep "$plays.$((RANDOM % 8 + 2))"
done
