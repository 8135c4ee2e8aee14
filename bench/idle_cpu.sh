#!/usr/bin/env bash
# CPU use of the display with nothing to do (no slides, no board or call file), 1920x1080 under
# Xvfb: CPU time from /proc over a minute (or $1 seconds).
source "$(dirname "$0")/common.sh"
seconds=${1:-60}
start_x
make_folder
start_app
before=$(cpu_ticks)
sleep "$seconds"
after=$(cpu_ticks)
hz=$(getconf CLK_TCK)
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "idle CPU: %.3f %% of one core over %d s (%d ticks of 1/%d s)\n", 100 * t / hz / s, s, t, hz }'
