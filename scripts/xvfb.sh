# Sourced by the end-to-end tests and the measurement scripts: a virtual X screen on a free
# display, and the clean-up of it and of the program under test.
XVFB_PID=""
APP_PID=""

# Starts Xvfb with the given size (default 1920x1080) and exports DISPLAY. Without -noreset the
# server starts afresh whenever its last client leaves (a check with xdpyinfo, a program that was
# stopped), and a program connecting just then is refused ("x11 not available"): 3 connections
# in 500 made one after another were.
start_x() {
    local size=${1:-1920x1080}
    exec 5< <(Xvfb -displayfd 1 -noreset -screen 0 "${size}x24" -nolisten tcp 2>/dev/null &
        echo "pid $!")
    # Two lines in either order: "pid N" from us, and the display number once Xvfb listens
    # (on a busy machine the server can be quicker than the echo).
    local line number=""
    for _ in 1 2; do
        read -r line <&5
        case "$line" in
            pid\ *) XVFB_PID=${line#pid } ;;
            *) number=$line ;;
        esac
    done
    export DISPLAY=":$number"
}

# Ends the program and the screen, then removes the scratch folder $WORK.
stop_all() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    wait 2>/dev/null || true
    [ -z "${WORK:-}" ] || rm -rf "$WORK"
}
trap stop_all EXIT
