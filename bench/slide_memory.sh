#!/usr/bin/env bash
# Peak resident memory (VmHWM) over a rotation of 20 pictures of 6000x4000, one a second. The
# slide cache (INFOSCREEN_SLIDE_CACHE_MB, 128 by default) adds up to its budget.
source "$(dirname "$0")/common.sh"
start_x
make_folder 1
mkdir img
convert -size 6000x4000 gradient:'#204080'-'#e0c040' -quality 85 "$WORK/base.jpg"
for i in $(seq -w 1 20); do
    cp "$WORK/base.jpg" "img/photo$i.jpg"
done
start_app
sleep 25
hwm=$(awk '/VmHWM/ {print $2}' "/proc/$APP_PID/status")
picture_kb=$((6000 * 4000 * 4 / 1024))
cache_mb=${INFOSCREEN_SLIDE_CACHE_MB:-128}
echo "peak resident memory: $((hwm / 1024)) MB; one decoded 6000x4000 picture: $((picture_kb / 1024)) MB;" \
     "limit (two pictures + 100 MB + the slide cache's $cache_mb MiB):" \
     "$(( (2 * picture_kb + 102400) / 1024 + cache_mb * 1049 / 1000 )) MB"
grep -c . "$WORK/app.log" >/dev/null || true
