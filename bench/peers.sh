#!/usr/bin/env bash
# infoscreen against the slide shows of other programs (feh, imv, mpv with its X11 output and
# with its OpenGL output drawn in software by Mesa's llvmpipe, as on a PC without a usable GPU
# driver, nsxiv; installed from Debian here when missing): each full screen on the same virtual
# 1920x1080 screen, the same 8 photo-like slides at a 1 s interval, one program after the
# other, in interleaved rounds. CPU time is summed over the program's threads (schedstat, in
# nanoseconds) and, apart, over the X server's, for the same seconds. Prints, per program, CPU
# per slide change (program / X server) and peak memory.
# Usage: bench/peers.sh [seconds per program] [size of the slides] [rounds]
source "$(dirname "$0")/common.sh"
seconds=${1:-30}
size=${2:-6000x4000}
rounds=${3:-1}
missing=()
for tool in feh imv-x11:imv mpv nsxiv; do
    command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi
start_x
make_folder 1
mkdir photos

# name, changes per 9 s, command...: runs the program for $seconds and prints
# "name program-ms-per-change xserver-ms-per-change peak-MB".
measure() {
    local name=$1 changes=$2 pid x_before own hwm
    shift 2
    "$@" >/dev/null 2>&1 &
    pid=$!
    x_before=$(cpu_ns "$XVFB_PID")
    sleep "$seconds"
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "$name did not keep running" >&2
        return 0
    fi
    own=$(cpu_ns "$pid")
    local x=$(($(cpu_ns "$XVFB_PID") - x_before))
    hwm=$(awk '/VmHWM/ {print int($2 / 1024)}' "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    awk -v n="$name" -v own="$own" -v x="$x" -v c="$changes" -v s="$seconds" -v m="$hwm" \
        'BEGIN { k = s * c / 9; printf "%s %.1f %.1f %d\n", n, own / k / 1e6, x / k / 1e6, m }'
}

for kind in baseline progressive; do
    rm -rf img photos/*
    make_photos photos "$size" "$kind" 85
    cp -r photos img
    for round in $(seq 1 "$rounds"); do
        # 8 slides and the tick that starts the count again: 8 changes in 9 s; the others 9.
        measure infoscreen 8 "$BINARY"
        measure feh 9 feh -F -Z -D 1 --hide-pointer photos
        measure imv 9 imv-x11 -f -t 1 photos
        measure mpv 9 mpv --fs --vo=x11 --no-audio --image-display-duration=1 \
            --loop-playlist=inf --no-osc --no-input-default-bindings photos/
        measure mpv-gl 9 env LIBGL_ALWAYS_SOFTWARE=1 mpv --fs --vo=gpu --gpu-context=x11egl \
            --no-audio --image-display-duration=1 --loop-playlist=inf --no-osc \
            --no-input-default-bindings photos/
        measure nsxiv 9 nsxiv -f -S 1 -s f photos/*.jpg
    done | awk -v kind="$kind" -v size="$size" '
        { own[$1] += $2; x[$1] += $3; mem[$1] = $4 > mem[$1] ? $4 : mem[$1]; n[$1]++
          if (!($1 in order)) { order[$1] = ++count; names[count] = $1 } }
        END {
            printf "%s %s, CPU per slide change (program / X server) and peak memory:\n", kind, size
            for (i = 1; i <= count; i++) {
                p = names[i]
                printf "  %-10s %8.1f ms / %6.1f ms   %5d MB\n", p, own[p] / n[p], x[p] / n[p], mem[p]
            }
        }'
done
