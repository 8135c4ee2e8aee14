# Shared by the measurement scripts: a virtual screen, a scratch folder, the built program.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BINARY=${INFOSCREEN:-$ROOT/build/infoscreen}
[ -x "$BINARY" ] || { echo "build first: ./test or ./run" >&2; exit 1; }
WORK=$(mktemp -d /tmp/infoscreen-bench-XXXXXX)
source "$ROOT/scripts/xvfb.sh"

make_folder() {  # slide interval in seconds
    cd "$WORK"
    convert -size 1920x1080 gradient:'#1d3b6e'-'#0c1a33' -quality 85 bg.jpg
    convert -size 1880x990 xc:'#fdf8ec' -quality 85 ramka.jpg
    printf 'CallFile=call.txt\r\nInterval=%s\r\n' "${1:-10}" > Settings.ini
}

# 8 photo-like slides p1.jpg … p8.jpg (plasma, softened) in the folder:
# make_photos folder size baseline|progressive quality [more convert options]
make_photos() {
    local folder=$1 size=$2 kind=$3 quality=$4 interlace=None
    shift 4
    [ "$kind" = progressive ] && interlace=JPEG
    mkdir -p "$folder"
    for i in $(seq 1 8); do
        convert -size "$size" plasma:fractal -seed "$i" -blur 0x1 -quality "$quality" "$@" \
            -interlace "$interlace" "$folder/p$i.jpg"
    done
}

start_app() {
    SDL_AUDIODRIVER=dummy "$BINARY" > "$WORK/app.log" 2>&1 &
    APP_PID=$!
    sleep 2
}

# CPU time of all threads of a process (the program by default), in nanoseconds (schedstat).
cpu_ns() {
    cat /proc/"${1:-$APP_PID}"/task/*/schedstat 2>/dev/null |
        awk '{ n += $1 } END { printf "%.0f\n", n }'
}
