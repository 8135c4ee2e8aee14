#!/usr/bin/env bash
# An announcement cut short loses nothing: SIGTERM (a stop by the service manager), SIGHUP (a
# stop through xinit) and the X server going away each end the program within a second, and
# the claim of the call holds the sounds not yet started. The window stays painted while a sound
# plays.
source "$(dirname "$0")/common.sh"
make_folder
mkdir snd
sox -n -r 44100 -c 1 snd/long.wav synth 8 sine 440 2>/dev/null
printf 'CallFile=call.txt\r\nInterval=10\r\nSound0=snd\\long.wav\r\n' > Settings.ini
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/out.raw"

# $1: how the announcement is cut short; $2: the exit status expected.
cut_short() {
    local how=$1 expected=$2
    rm -f .call.txt.infoscreen-taken
    start_x 640x480
    start_app
    wait_for_window 320 240
    printf '0\r\n0\r\n_0\r\n' > .tmp && mv .tmp call.txt
    wait_for '[ ! -e call.txt ]' 5 || fail "$how: the call file was not taken"
    # The sound lasts 8 s: the window must stay painted while it plays.
    near "$(pixel 320 240)" 336699 || fail "$how: the window is not painted during the sound"
    case "$how" in
        SIGTERM | SIGHUP) kill -"${how#SIG}" "$APP_PID" ;;
        "X server ends") kill -KILL "$XVFB_PID" ;;
    esac
    local start status=0
    start=$(date +%s%N)
    while kill -0 "$APP_PID" 2>/dev/null; do
        [ $(( ($(date +%s%N) - start) / 1000000 )) -lt 1000 ] || fail "$how: still running a second later"
        sleep 0.02
    done
    wait "$APP_PID" || status=$?
    echo "$how: ended $(( ($(date +%s%N) - start) / 1000000 )) ms later with status $status"
    APP_PID=""
    kill "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
    # The claim holds the lines not yet played, framed by two lines of the program's own.
    [ "$(grep -v '^#infoscreen' .call.txt.infoscreen-taken 2>/dev/null)" = $'0\r\n_0\r' ] ||
        fail "$how: the rest is not held: $(od -c .call.txt.infoscreen-taken 2>&1 | head -4)"
    [ "$status" = "$expected" ] || fail "$how: status $status, not $expected"
}

cut_short SIGTERM 0
cut_short SIGHUP 0
cut_short "X server ends" 1
grep -q "the connection to the X server was lost" "$WORK/app.log" ||
    fail "the lost display was not said"
echo "3 passed, 0 failed"
