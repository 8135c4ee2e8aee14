#!/usr/bin/env bash
# Soak: the real program on a virtual screen for DURATION seconds (default 1800) with 1 s slides
# of mixed sizes and kinds (baseline, progressive, greyscale), a board file every 2 s
# alternating text and "@", and a call file every 10 s. Samples resident memory and open
# descriptors every 30 s and prints their growth after the first minute.
source "$(dirname "$0")/common.sh"
duration=${1:-1800}
start_x
make_folder 1
printf 'Sound0=snd\\tone.wav\r\nSound1=snd\\missing.wav\r\n' >> Settings.ini
mkdir img snd
sox -n -r 22050 snd/tone.wav synth 0.3 sine 660 2>/dev/null
convert -size 1920x1080 plasma:fractal -seed 3 -quality 85 img/a_hd.jpg
convert -size 4000x3000 plasma:fractal -seed 4 -quality 85 img/b_4000.jpg
convert -size 6000x4000 plasma:fractal -seed 5 -quality 85 -interlace JPEG img/c_progressive.jpg
convert -size 2500x1600 plasma:fractal -seed 6 -colorspace Gray -quality 85 img/d_grey.jpg
start_app
samples=()
rss() { awk '/VmRSS/ {print $2}' "/proc/$APP_PID/status"; }
fds() { ls "/proc/$APP_PID/fd" | wc -l; }
began=$(date +%s)
next_sample=$began
board=0
call=0
while :; do
    now=$(date +%s)
    elapsed=$((now - began))
    [ "$elapsed" -lt "$duration" ] || break
    kill -0 "$APP_PID" 2>/dev/null || { echo "the program ended early" >&2; exit 1; }
    if [ "$now" -ge "$next_sample" ]; then
        samples+=("$elapsed $(rss) $(fds)")
        echo "t=${elapsed}s rss=$(rss) kB fds=$(fds)"
        next_sample=$((next_sample + 30))
    fi
    if [ $((board % 2)) -eq 0 ]; then
        "$ROOT/tools/announce" "$WORK" "Талон A-$((board % 1000))" "Окно $((board % 9 + 1))"
    else
        "$ROOT/tools/announce" "$WORK" --slides
    fi
    board=$((board + 1))
    if [ $((elapsed / 10)) -ge "$call" ]; then
        "$ROOT/tools/announce" "$WORK" --call 0 1
        call=$((elapsed / 10 + 1))
    fi
    sleep 2
done
samples+=("$duration $(rss) $(fds)")
kill "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
# The first sample at or after one minute is the baseline.
base=""
for sample in "${samples[@]}"; do
    read -r t r f <<<"$sample"
    if [ -z "$base" ] && [ "$t" -ge 60 ]; then base="$r $f"; fi
done
read -r base_rss base_fds <<<"${base:-${samples[0]#* }}"
read -r _ last_rss last_fds <<<"${samples[-1]}"
peak=$(printf '%s\n' "${samples[@]}" | awk '{ if ($2 > m) m = $2 } END { print m }')
echo "soak ${duration}s: RSS growth after the first minute $(( (last_rss - base_rss) )) kB" \
     "(from $base_rss to $last_rss kB, peak sample $peak kB); descriptors $base_fds -> $last_fds"
