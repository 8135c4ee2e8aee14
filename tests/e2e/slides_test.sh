#!/usr/bin/env bash
# Three coloured slides come in the order of their names (not the order the file system keeps
# them in), the last one twice as long.
# Slides of 2 s leave room for slow screenshots on a busy machine.
source "$(dirname "$0")/common.sh"
start_x 640x480
make_folder 2
mkdir img
convert -size 64x48 xc:'#e00000' -quality 95 img/red.jpg
convert -size 64x48 xc:'#00c000' -quality 95 img/green.jpg
convert -size 64x48 xc:'#0000e0' -quality 95 img/blue.jpg
declare -A colour=([red.jpg]=e00000 [green.jpg]=00c000 [blue.jpg]=0000e0)
expected=()
for name in $(LC_ALL=C ls img); do
    expected+=("${colour[$name]}")
done
start_app
# Black before the window is up, then the background, then the slides in order and the first
# again: watched until four changes after the background were seen.
seen=()
sequence=()
watch_screen() {
    local current last=""
    current=$(pixel 320 240)
    [ ${#seen[@]} -eq 0 ] || last=${seen[-1]}
    [ "$current" = "$last" ] || seen+=("$current")
    while [ ${#seen[@]} -gt 0 ] && ! near "${seen[0]}" 336699; do
        seen=("${seen[@]:1}")
    done
    sequence=("${seen[@]:1:4}")
    [ ${#sequence[@]} -eq 4 ]
}
wait_for watch_screen 40 || fail "too few changes seen: ${seen[*]}"
echo "seen: ${seen[*]}"
for i in 0 1 2; do
    near "${sequence[$i]}" "${expected[$i]}" || fail "slide $i was ${sequence[$i]}, not ${expected[$i]}"
done
near "${sequence[3]}" "${expected[0]}" || fail "the rotation did not start again"
echo "1 passed, 0 failed"
