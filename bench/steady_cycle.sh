#!/usr/bin/env bash
# CPU per slide change once a rotation of unchanged slides has gone round: 8 photos of
# 6000x4000 at a 1 s interval, full screen on a virtual 1920x1080 screen (SCREEN). The first round
# decodes every slide; from then on each comes from the slide cache. CPU time is summed over
# the program's threads in nanoseconds (schedstat), over whole rounds after the first; the X
# server's apart.
# Usage: bench/steady_cycle.sh [baseline|progressive] [rounds] [size of the photos]
# SCREEN=3840x2160 (say) measures on a screen of that size instead of 1920x1080.
source "$(dirname "$0")/common.sh"
kind=${1:-baseline}
rounds=${2:-4}
size=${3:-6000x4000}
start_x "${SCREEN:-1920x1080}"
make_folder 1
make_photos img "$size" "$kind" 85
hwm_mb() { awk '/VmHWM/ {print int($2 / 1024)}' "/proc/$APP_PID/status"; }
start_app
# 8 slides and the tick that starts the count again: a round is 9 s and 8 changes.
sleep 10
first=$(cpu_ns)
x_first=$(cpu_ns "$XVFB_PID")
first_hwm=$(hwm_mb)
sleep $((9 * rounds))
steady=$(( $(cpu_ns) - first ))
x_steady=$(( $(cpu_ns "$XVFB_PID") - x_first ))
last_hwm=$(hwm_mb)
kill "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
# The same display without slides for as long: what the loop costs anyway (the board and call
# polls, the watchdog), so that the change's own part can be told.
rm -rf img
start_app
sleep 1
idle_first=$(cpu_ns)
sleep $((9 * rounds))
idle=$(( $(cpu_ns) - idle_first ))
kill "$APP_PID"
per_change() { awk -v ns="$1" -v n=$((8 * rounds)) 'BEGIN { printf "%.2f", ns / n / 1e6 }'; }
echo "$kind $size, after the first round: $(per_change "$steady") ms CPU per slide change over" \
    "$((8 * rounds)) changes, of which $(per_change "$idle") ms the loop spends without slides" \
    "($(per_change $((steady - idle))) ms the change's own), and $(per_change "$x_steady") ms in" \
    "the X server; peak memory $first_hwm MB after" \
    "the first round, $last_hwm MB at the end"
