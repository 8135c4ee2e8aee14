#!/usr/bin/env bash
# A slow share: every read of the program waits 0.4 s (strace's fault injection), so the
# worker takes seconds to read a 48 MP slide while the slides change every second, without the
# slide cache. How long a board file waits before it is taken: median and worst over 20 files.
# The program's own reads of the board file wait too, so up to one delay is the floor.
# Usage: bench/slow_share.sh [read delay in microseconds]
source "$(dirname "$0")/common.sh"
delay=${1:-400000}
start_x
make_folder 1
mkdir img
convert -size 8000x6000 gradient:red-blue -attenuate 0.3 +noise Gaussian -quality 85 \
    -interlace JPEG img/a.jpg
convert img/a.jpg -negate -interlace JPEG img/b.jpg
INFOSCREEN_SLIDE_CACHE_MB=0 SDL_AUDIODRIVER=dummy strace -f -qq -o /dev/null -e trace=pread64 \
    -e inject=pread64:delay_enter="$delay" "$BINARY" > "$WORK/app.log" 2>&1 &
APP_PID=$!
sleep 8
times=()
for i in $(seq 1 20); do
    printf 'Талон A-%03d\r\n' "$i" > .tmp
    mv .tmp vivod.txt
    start=$(date +%s%N)
    while [ -e vivod.txt ]; do sleep 0.002; done
    times+=($(( ($(date +%s%N) - start) / 1000000 )))
    printf '@\r\n' > .tmp && mv .tmp vivod.txt
    while [ -e vivod.txt ]; do sleep 0.01; done
    sleep 0.$((RANDOM % 900 + 100))
done
kill "$APP_PID"
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "reads delayed $((delay / 1000)) ms: board file taken after median ${sorted[10]} ms," \
    "worst ${sorted[19]} ms (20 files)"
