#!/usr/bin/env bash
# CPU per slide change once a rotation of unchanged slides has gone round: 8 photos of
# 6000x4000 at a 1 s interval, full screen on a virtual 1920x1080 screen. The first round
# decodes every slide; from then on each comes from the slide cache. CPU time is summed over
# the program's threads in nanoseconds (schedstat), over whole rounds after the first.
# Usage: bench/steady_cycle.sh [baseline|progressive] [rounds] [size of the photos]
source "$(dirname "$0")/common.sh"
kind=${1:-baseline}
rounds=${2:-4}
size=${3:-6000x4000}
start_x
make_folder 1
mkdir img
interlace=None
[ "$kind" = progressive ] && interlace=JPEG
for i in $(seq 1 8); do
    convert -size "$size" plasma:fractal -seed "$i" -blur 0x1 -quality 85 \
        -interlace "$interlace" "img/p$i.jpg"
done
cpu_ns() { cat /proc/"$APP_PID"/task/*/schedstat 2>/dev/null | awk '{sum += $1} END {printf "%.0f\n", sum}'; }
hwm_mb() { awk '/VmHWM/ {print int($2 / 1024)}' "/proc/$APP_PID/status"; }
start_app
# 8 slides and the tick that starts the count again: a round is 9 s and 8 changes.
sleep 10
first=$(cpu_ns)
first_hwm=$(hwm_mb)
sleep $((9 * rounds))
steady=$(( $(cpu_ns) - first ))
echo "$kind $size, after the first round: $(awk -v ns="$steady" -v n=$((8 * rounds)) \
    'BEGIN { printf "%.2f", ns / n / 1e6 }') ms CPU per slide change over $((8 * rounds)) changes;" \
    "peak memory $first_hwm MB after the first round, $(hwm_mb) MB at the end"
kill "$APP_PID"
