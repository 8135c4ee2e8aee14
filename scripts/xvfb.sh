# Sourced by the end-to-end tests and the measurement scripts: a virtual X screen on a free
# display, and the clean-up of it and of the program under test.
XVFB_PID=""
APP_PID=""

# Starts Xvfb with the given size (default 1920x1080) and exports DISPLAY.
start_x() {
    local size=${1:-1920x1080}
    exec 5< <(Xvfb -displayfd 1 -screen 0 "${size}x24" -nolisten tcp 2>/dev/null & echo "pid $!")
    read -r _ XVFB_PID <&5
    local number
    read -r number <&5
    export DISPLAY=":$number"
}

# Ends the program and the screen, then removes the scratch folder $WORK.
stop_all() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap stop_all EXIT
