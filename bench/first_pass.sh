#!/usr/bin/env bash
# The first pass over new slides, in the running program: CPU time and page faults of the
# picture worker thread (it reads, decodes and scales each slide before its turn) per slide,
# against libjpeg-turbo's own djpeg decoding the same files at the same DCT scale (PPM to
# /dev/null; its process start-up, measured on an 8x8 picture, taken off). 8 photo-like slides
# at quality 90 on a virtual 1920x1080 screen, 1 s apart; the worker's figures are read once
# it has made all 8 and gone quiet.
# With "again", the slide cache is made too small for the 8 (INFOSCREEN_SLIDE_CACHE_MB=20), so
# that every turn decodes anew, and the figures are those of the two rounds after the first.
# Usage: bench/first_pass.sh [size of the slides] [4:2:0|4:4:4] [baseline|progressive] [again]
# SCREEN=3840x2160 (say) measures on a screen of that size instead of 1920x1080.
source "$(dirname "$0")/common.sh"
size=${1:-1920x1080}
chroma=${2:-4:4:4}
kind=${3:-baseline}
again=${4:-}
[ -z "$again" ] || export INFOSCREEN_SLIDE_CACHE_MB=20
command -v djpeg >/dev/null ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        libjpeg-turbo-progs >/dev/null
start_x "${SCREEN:-1920x1080}"
make_folder 1
make_photos img "$size" "$kind" 90 -sampling-factor "$chroma"

start_app
worker=""
for _ in $(seq 50); do
    worker=$(grep -lx "picture worker" /proc/"$APP_PID"/task/*/comm 2>/dev/null | head -1 || true)
    [ -n "$worker" ] && break
    sleep 0.1
done
[ -n "$worker" ] || { echo "no picture worker thread" >&2; exit 1; }
task=$(dirname "$worker")
worker_ns() { awk '{print $1}' "$task/schedstat"; }
# Minor and major faults: fields 10 and 12 of stat, after the name in parentheses.
worker_faults() { sed 's/.*) //' "$task/stat" | awk '{print $8 + $10}'; }
# All 8 are made within the first 8 ticks; from then on the worker only finds each slide's
# file unchanged (well under a millisecond a second).
sleep 9
decodes=8
if [ -n "$again" ]; then
    # A round is 8 slides and the tick that starts again: 9 s.
    sleep 0.5
    before_ns=$(worker_ns) before_faults=$(worker_faults)
    sleep 18
    ns=$(($(worker_ns) - before_ns)) faults=$(($(worker_faults) - before_faults))
    decodes=16
else
    last=0
    while [ $(($(worker_ns) - last)) -gt 2000000 ]; do
        last=$(worker_ns)
        sleep 2
    done
    ns=$(worker_ns) faults=$(worker_faults)
fi
kill "$APP_PID"
wait "$APP_PID" 2>/dev/null || true

# The scale the program asks libjpeg for: the smallest n/8 that still covers the slide view
# (the screen less 40 pixels across and 90 down: 1880x990 on a 1920x1080 screen).
screen=${SCREEN:-1920x1080}
view_width=$((${screen%x*} - 40))
view_height=$((${screen#*x} - 90))
read -r width height < <(identify -format '%w %h\n' img/p1.jpg)
for n in 1 2 3 4 5 6 7 8; do
    if [ $(((width * n + 7) / 8)) -ge "$view_width" ] && [ $(((height * n + 7) / 8)) -ge "$view_height" ]; then
        break
    fi
done
convert -size 8x8 xc:gray -quality 90 tiny.jpg
runs=20
djpeg_ms() {  # files...: CPU of djpeg per file, in ms
    local TIMEFORMAT='%3U %3S' times
    times=$({ time (for _ in $(seq $runs); do
        for file in "$@"; do djpeg -scale "$n/8" -outfile /dev/null "$file"; done
    done); } 2>&1)
    awk -v t="$times" -v k=$((runs * $#)) 'BEGIN { split(t, a, " "); printf "%.2f", (a[1] + a[2]) * 1000 / k }'
}
djpeg_all=$(djpeg_ms img/*.jpg)
start_up=$(djpeg_ms tiny.jpg tiny.jpg tiny.jpg tiny.jpg tiny.jpg tiny.jpg tiny.jpg tiny.jpg)
awk -v ns="$ns" -v f="$faults" -v d="$djpeg_all" -v s="$start_up" -v n="$n" -v k="$decodes" \
    -v what="$size $chroma $kind${again:+, decoded again}" 'BEGIN {
        w = ns / k / 1e6; own = d - s
        printf "%s (scale %d/8): picture worker %.2f ms and %d page faults a slide; djpeg %.2f ms", what, n, w, f / k, own
        printf " (%.2f with its start-up): worker/djpeg %.2f\n", d, w / own
    }'
