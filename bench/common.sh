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

start_app() {
    SDL_AUDIODRIVER=dummy "$BINARY" > "$WORK/app.log" 2>&1 &
    APP_PID=$!
    sleep 2
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$APP_PID/stat"; }
