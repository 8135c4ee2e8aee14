#!/usr/bin/env bash
# How long a board file waits before the display takes it: median and worst over 20 files
# written the safe way (temporary name, then rename) at random moments. With
# --progressive-slides, 6000x4000 progressive photos change every second meanwhile, so a board
# request meets slide changes. The drawing that follows is measured by board_bench.
source "$(dirname "$0")/common.sh"
start_x
if [ "${1:-}" = --progressive-slides ]; then
    make_folder 1
    mkdir img
    for i in 1 2 3; do
        convert -size 6000x4000 plasma:fractal -seed "$i" -quality 85 -interlace JPEG "img/p$i.jpg"
    done
else
    make_folder
fi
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
    # Back to the slides, so the next request meets a rotation again.
    printf '@\r\n' > .tmp && mv .tmp vivod.txt
    while [ -e vivod.txt ]; do sleep 0.01; done
    sleep 0.$((RANDOM % 900 + 100))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "board file taken after: median ${sorted[10]} ms, worst ${sorted[19]} ms (20 files)"
