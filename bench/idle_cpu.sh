#!/usr/bin/env bash
# CPU use and wake-ups of the display with nothing to do (no board or call file), 1920x1080
# under Xvfb: CPU time of all its threads (/proc/PID/task/*/schedstat, in nanoseconds) over a
# minute (or $1 seconds); wake-ups are the voluntary context switches of all its threads.
# With "one-slide" as $2, a folder with one slide (turned, and read again, every 10 s);
# otherwise none.
source "$(dirname "$0")/common.sh"
seconds=${1:-60}
start_x
make_folder "${INTERVAL:-10}"
if [ "${2:-}" = one-slide ]; then
    mkdir img
    convert -size 1920x1080 plasma:fractal -seed 3 -quality 90 img/slide.jpg
fi
start_app
if [ -d img ]; then
    sleep "${INTERVAL:-10}"  # the first turn decodes the slide: not idle
fi
wakeups() {
    cat /proc/"$APP_PID"/task/*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'
}
before=$(cpu_ns)
woke=$(wakeups)
sleep "$seconds"
after=$(cpu_ns)
woke=$(($(wakeups) - woke))
awk -v t=$((after - before)) -v s="$seconds" -v w="$woke" \
    'BEGIN { printf "idle CPU: %.4f %% of one core over %d s (%.1f ms), %.2f wake-ups a second\n", 100 * t / 1e9 / s, s, t / 1e6, w / s }'
