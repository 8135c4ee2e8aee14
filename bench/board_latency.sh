#!/usr/bin/env bash
# How long a board file waits before the display takes it: median and worst over 20 files
# written the safe way (temporary name, then rename). The drawing that follows is measured by
# board_bench (DrawFourLineBoard).
source "$(dirname "$0")/common.sh"
start_x
make_folder
start_app
times=()
for i in $(seq 1 20); do
    printf 'Талон A-%03d\r\nОкно %d\r\n' "$i" $((i % 9 + 1)) > .tmp
    mv .tmp vivod.txt
    start=$(date +%s%N)
    while [ -e vivod.txt ]; do
        sleep 0.002
    done
    times+=($(( ($(date +%s%N) - start) / 1000000 )))
    sleep 0.$((RANDOM % 300 + 100))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "board file taken after: median ${sorted[10]} ms, worst ${sorted[19]} ms (20 files)"
