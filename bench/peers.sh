#!/usr/bin/env bash
# infoscreen against the slide shows of other programs (feh, imv, mpv with its X11 output and
# with its OpenGL output drawn in software by Mesa's llvmpipe, as on a PC without a usable GPU
# driver, nsxiv; installed from Debian here when missing): each at the whole screen's size
# without a window manager, on the same virtual 1920x1080 screen, the same 8 photo-like slides,
# one program after the other, in interleaved rounds. Each shows a slide a second (imv every 2 s:
# at 1 s it shows only every second one). A watcher (bench/screen_changes: X DAMAGE, then a
# checksum of a sample of the screen) counts the changes actually shown; costs are divided by
# those. CPU time is summed over the program's threads (schedstat, in nanoseconds) and, apart,
# over the X server's (which the watcher's samples add a little to, alike for all), for the same
# seconds. Prints, per program, CPU per change seen (program / X server), the changes seen of
# those asked for, and peak memory. Each is measured from 3 s after its start (its first slide
# on screen). With SHOTS=folder, a screenshot of each program's screen.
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

WATCHER=$ROOT/build/bench/screen_changes
[ -x "$WATCHER" ] || { echo "build first: cmake --build build --target screen_changes" >&2; exit 1; }
# imv reads its window's size from its configuration: the screen's, full screen.
mkdir -p "$WORK/config/imv"
printf '[options]\nfullscreen = true\nwidth = 1920\nheight = 1080\n' >"$WORK/config/imv/config"

# name, changes asked for per 9 s, command...: runs the program for $seconds and prints
# "name program-ms-per-change xserver-ms-per-change changes-seen changes-asked peak-MB".
measure() {
    local name=$1 per_9s=$2 pid watcher x_before own hwm seen
    shift 2
    "$@" >/dev/null 2>&1 &
    pid=$!
    # Measured once it is up and its first slide is on screen: its start is not a change.
    sleep 3
    "$WATCHER" -v >"$WORK/seen.txt" &
    watcher=$!
    local own_before
    own_before=$(cpu_ns "$pid")
    x_before=$(cpu_ns "$XVFB_PID")
    sleep "$seconds"
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "$name did not keep running" >&2
        kill "$watcher"
        wait "$watcher" 2>/dev/null || true
        return 0
    fi
    own=$(($(cpu_ns "$pid") - own_before))
    local x=$(($(cpu_ns "$XVFB_PID") - x_before))
    # The changes seen over the same seconds as the CPU time.
    kill "$watcher"
    wait "$watcher" 2>/dev/null || true
    hwm=$(awk '/VmHWM/ {print int($2 / 1024)}' "/proc/$pid/status")
    [ -z "${SHOTS:-}" ] || import -window root "$SHOTS/peer-$name.png"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    seen=$(tail -1 "$WORK/seen.txt")
    [ -z "${SHOTS:-}" ] || cp "$WORK/seen.txt" "$SHOTS/peer-$name-seen.txt"
    awk -v n="$name" -v own="$own" -v x="$x" -v c="$per_9s" -v s="$seconds" -v m="$hwm" -v seen="$seen" \
        'BEGIN { k = seen > 0 ? seen : 1; printf "%s %.2f %.2f %d %.1f %d\n", n, own / k / 1e6, x / k / 1e6, seen, s * c / 9, m }'
}

for kind in baseline progressive; do
    rm -rf img photos/*
    make_photos photos "$size" "$kind" 85
    cp -r photos img
    for round in $(seq 1 "$rounds"); do
        # 8 slides and the tick that starts the count again: 8 changes in 9 s; the others 9.
        measure infoscreen 8 "$BINARY"
        measure feh 9 feh -F -Z -D 1 --hide-pointer photos
        measure imv 4.5 env XDG_CONFIG_HOME="$WORK/config" imv-x11 -f -t 2 photos
        measure mpv 9 mpv --fs --vo=x11 --no-audio --image-display-duration=1 \
            --loop-playlist=inf --no-osc --no-input-default-bindings photos/
        measure mpv-gl 9 env LIBGL_ALWAYS_SOFTWARE=1 mpv --fs --vo=gpu --gpu-context=x11egl \
            --no-audio --image-display-duration=1 --loop-playlist=inf --no-osc \
            --no-input-default-bindings photos/
        measure nsxiv 9 nsxiv -g 1920x1080+0+0 -S 1 -s f photos/*.jpg
    done | awk -v kind="$kind" -v size="$size" '
        { own[$1] += $2; x[$1] += $3; seen[$1] += $4; asked[$1] += $5
          mem[$1] = $6 > mem[$1] ? $6 : mem[$1]; n[$1]++
          if (!($1 in order)) { order[$1] = ++count; names[count] = $1 } }
        END {
            printf "%s %s, CPU per change seen (program / X server), changes seen of those asked for, peak memory:\n", kind, size
            for (i = 1; i <= count; i++) {
                p = names[i]
                printf "  %-10s %8.2f ms / %6.2f ms   %5.1f of %5.1f   %5d MB\n", p, own[p] / n[p], x[p] / n[p], seen[p] / n[p], asked[p] / n[p], mem[p]
            }
        }'
done
