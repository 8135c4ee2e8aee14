#!/usr/bin/env bash
# Figures for a Raspberry Pi, estimated: the instructions the arm64 build executes for a slide
# met for the first time (the picture worker reads, decodes and resamples it into fresh memory)
# and for a kept slide shown again (its pixels drawn into the window), on a 1920x1080 and a
# 3840x2160 screen, for a 1920x1080 slide from a design tool (quality 85) and a 6000x4000
# camera photo (quality 90). Counted one by one under qemu-user with a plugin of ours
# (bench/instruction_count.cpp) over bench/pi_work.cpp, which calls the program's own code with
# Debian's arm64 libjpeg-turbo (NEON); each figure is the count of some turns less the count of
# none. Milliseconds for a new slide at an assumed 1.0-1.5 instructions a cycle on a Pi 4
# (Cortex-A72, 1.5 GHz) and 2-3 on a Pi 5 (Cortex-A76, 2.4 GHz); a slide shown again is a copy
# of the view's pixels, which memory bounds rather than instructions: at an assumed 2-4 GB/s of
# copying on either. Estimates, not measurements; the X server's copy of the window to the
# screen is not in them.
# Usage: bench/pi_estimate.sh
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=$(mktemp -d /tmp/infoscreen-pi-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$ROOT"
scripts/install-deps.sh arm64
# The static qemu-aarch64 loads no plugin; the dynamically linked one of qemu-user does.
[ -x /usr/bin/qemu-aarch64 ] ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends qemu-user \
        >/dev/null
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build build --target instruction_count -j"$(nproc)" >/dev/null
cmake --no-warn-unused-cli -S . -B build-arm64-bench -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINFOSCREEN_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build build-arm64-bench --target pi_work -j"$(nproc)" >/dev/null

convert -size 1920x1080 plasma:fractal -seed 1 -blur 0x1 -quality 85 "$WORK/slide.jpg"
convert -size 6000x4000 plasma:fractal -seed 2 -blur 0x1 -quality 90 "$WORK/photo.jpg"

# Instructions of `pi_work $1 $2 $3 $4`.
instructions() {
    qemu-aarch64 -plugin "$ROOT/build/bench/libinstruction_count.so" \
        build-arm64-bench/bench/pi_work "$@" 2>&1 >/dev/null | awk '/^instructions:/ { print $2 }'
}
# Millions of instructions of one turn: $1 turns counted less none.
per_turn() {  # turns what screen file
    local turns=$1
    shift
    echo "$(instructions "$1" "$2" "$3" "$turns") $(instructions "$1" "$2" "$3" 0) $turns" |
        awk '{ printf "%.1f", ($1 - $2) / $3 / 1e6 }'
}
ms_at() {  # millions of instructions, instructions a cycle, GHz
    awk -v m="$1" -v ipc="$2" -v ghz="$3" 'BEGIN { printf "%.0f", m / ipc / ghz }'
}
echo "| screen | slide | new slide | Pi 4 / Pi 5 | shown again | a copy of | Pi 4 or 5 |"
echo "|---|---|---|---|---|---|---|"
for screen in 1920x1080 3840x2160; do
    view_mb=$(echo "$screen" | awk -Fx '{ printf "%.1f", ($1 - 40) * ($2 - 90) * 4 / 1e6 }')
    for file in slide photo; do
        size=$(identify -format %wx%h "$WORK/$file.jpg")
        new=$(per_turn 2 new "$screen" "$WORK/$file.jpg")
        again=$(per_turn 4 again "$screen" "$WORK/$file.jpg")
        echo "| $screen | $size | ${new} M instructions |" \
            "$(ms_at "$new" 1.5 1.5)-$(ms_at "$new" 1.0 1.5) / $(ms_at "$new" 3 2.4)-$(ms_at "$new" 2 2.4) ms |" \
            "${again} M instructions | $view_mb MB |" \
            "$(ms_at "$view_mb" 4 1)-$(ms_at "$view_mb" 2 1) ms |"
    done
done
