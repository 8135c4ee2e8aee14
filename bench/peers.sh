#!/usr/bin/env bash
# infoscreen against feh (installed from Debian here): both full screen on the same virtual
# screen, the same 8 photos of 6000x4000 (baseline, then progressive) at a 1 s interval, one
# after the other in one run. Prints CPU per slide change and peak memory of each.
source "$(dirname "$0")/common.sh"
command -v feh >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq feh >/dev/null
seconds=${1:-30}
start_x
make_folder 1
mkdir photos

measure() {  # name pid changes-per-9-seconds
    local ticks hwm
    sleep "$seconds"
    ticks=$(awk '{print $14 + $15}' "/proc/$2/stat")
    hwm=$(awk '/VmHWM/ {print $2}' "/proc/$2/status")
    kill "$2"
    wait "$2" 2>/dev/null || true
    # CPU milliseconds per slide change, start-up included.
    echo "$1 $(( ticks * 1000 / $(getconf CLK_TCK) * 9 / (seconds * $3) )) $((hwm / 1024))"
}

for kind in baseline progressive; do
    rm -rf img photos/*
    mkdir -p img
    for i in $(seq 1 8); do
        interlace=None
        [ "$kind" = progressive ] && interlace=JPEG
        convert -size 6000x4000 plasma:fractal -seed "$i" -blur 0x1 -quality 85 \
            -interlace "$interlace" "photos/p$i.jpg"
        cp "photos/p$i.jpg" img/
    done
    "$BINARY" >/dev/null 2>&1 &
    # 8 slides and the tick that starts the count again: 8 changes in 9 s.
    ours=$(measure infoscreen $! 8)
    feh -F -Z -D 1 --hide-pointer photos >/dev/null 2>&1 &
    theirs=$(measure feh $! 9)
    read -r _ our_ms our_mb <<<"$ours"
    read -r _ their_ms their_mb <<<"$theirs"
    echo "$kind 6000x4000: CPU per slide change infoscreen $our_ms ms, feh $their_ms ms" \
         "(feh / infoscreen $(awk -v a="$their_ms" -v b="$our_ms" 'BEGIN { printf "%.1f", a / b }'));" \
         "peak memory infoscreen $our_mb MB, feh $their_mb MB"
done
