#!/usr/bin/env bash
# A call cut short by an orderly stop loses nothing: SIGTERM (a stop by the service manager, an
# upgrade), SIGHUP (a stop through xinit) and the X server going away each end the program
# within a second, the window painted to the end, and the claim of the call still holds the
# sound that was cut. The next start plays it again whole, then the rest: every sound of the
# call is heard whole in one of the two runs, the cut one at most twice. Stopped in the pause
# after a sound, the next start repeats nothing.
source "$(dirname "$0")/common.sh"
SEGMENTS=$(readlink -f "$2")
make_folder
mkdir snd
{
    printf 'CallFile=call.txt\r\nInterval=10\r\n'
    for i in 0 1 2 3; do
        sox -n -r 44100 -c 1 "snd/t$i.wav" synth 1.5 sine $((500 + 200 * i)) 2>/dev/null
        printf 'Sound%d=snd\\t%d.wav\r\n' "$i" "$i"
    done
} > Settings.ini
export SDL_AUDIODRIVER=disk
CLAIM=.call.txt.infoscreen-taken

# The sounds the claim still holds, as "1 2 3".
rest() {
    grep -av '^#infoscreen' "$CLAIM" 2>/dev/null | tr -d '\r' | tr '\n' ' ' | sed 's/ $//'
}
# Milliseconds of sound in a recording so far (16-bit stereo at 44100 Hz).
recorded_ms() {
    echo $(($(stat -c %s "$1" 2>/dev/null || echo 0) / 4 * 1000 / 44100))
}
# $1: the run's name; the program's own recording and log.
start_run() {
    SDL_DISKAUDIOFILE="$WORK/$1.raw" "$BINARY" > "$WORK/$1.log" 2>&1 &
    APP_PID=$!
}
# The sounds of a recording: "whole" or "cut", and the sound's number, one a line.
heard() {
    "$SEGMENTS" "$1" | while read -r start end frequency; do
        local tone
        tone=$(awk -v f="$frequency" 'BEGIN { printf "%d", (f - 500) / 200 + 0.5 }')
        if [ $((end - start)) -ge 1300 ]; then echo "whole $tone"; else echo "cut $tone"; fi
    done
}

# $1: how the call is cut short; $2: when (in "sound" 1 or in the "pause" after it); $3: the
# exit status expected.
cut_short() {
    local how=$1 when=$2 expected=$3 name
    name=$(echo "$how-$when" | tr ' ' '_')
    rm -f "$CLAIM" call.txt
    start_x 640x480
    start_run "$name.1"
    wait_for_window 320 240
    printf '0\r\n1\r\n2\r\n3\r\n' > .tmp && mv .tmp call.txt
    wait_for '[ ! -e call.txt ]' 5 || fail "$how: the call file was not taken"
    if [ "$when" = sound ]; then
        # Cut down once sound 0 ended; then a second's pause and sound 1 (1.5 s, from 2.5 s of
        # the recording, which SDL's disk driver writes as it plays): half a second into it.
        wait_for '[ "$(rest)" = "1 2 3" ]' 10 || fail "$how: sound 0 did not end: $(rest)"
        wait_for '[ "$(recorded_ms "$WORK/$name.1.raw")" -ge 3000 ]' 10 ||
            fail "$how: sound 1 did not start"
    else
        wait_for '[ "$(rest)" = "2 3" ]' 15 || fail "$how: sound 1 did not end: $(rest)"
    fi
    near "$(pixel 320 240)" 336699 || fail "$how: the window is not painted during the call"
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
    echo "$how in the $when: ended $(( ($(date +%s%N) - start) / 1000000 )) ms later with status $status"
    APP_PID=""
    [ "$status" = "$expected" ] || fail "$how: status $status, not $expected"
    local held
    held=$(rest)
    if [ "$when" = sound ]; then
        [ "$held" = "1 2 3" ] || fail "$how: the claim holds \"$held\", not the cut sound and the rest"
    else
        [ "$held" = "2 3" ] || fail "$how: the claim holds \"$held\", not the rest"
    fi

    # The next start plays what the claim holds, and says how many sounds were left.
    [ "$how" != "X server ends" ] || start_x 640x480
    start_run "$name.2"
    wait_for '[ ! -e "$CLAIM" ]' 20 || fail "$how: the rest was not played after the start"
    wait_for 'grep -q "the rest of a call taken before the restart" "$WORK/$name.2.log"' 10 ||
        fail "$how: the rest was not said"
    grep "the rest of a call" "$WORK/$name.2.log"
    kill -TERM "$APP_PID"
    wait "$APP_PID" || true
    APP_PID=""
    kill "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""

    local first second whole
    first=$(heard "$WORK/$name.1.raw" | tr '\n' ' ')
    second=$(heard "$WORK/$name.2.raw" | tr '\n' ' ')
    echo "$how in the $when: heard before the stop: $first; after the start: $second"
    whole=$( (heard "$WORK/$name.1.raw"; heard "$WORK/$name.2.raw") | awk '$1 == "whole" { print $2 }' |
        tr '\n' ' ')
    [ "$whole" = "0 1 2 3 " ] || fail "$how in the $when: heard whole: $whole, not each sound once"
    if [ "$when" = sound ]; then
        [[ "$first" == *"cut 1"* ]] || fail "$how: sound 1 was not cut by the stop: $first"
    else
        [[ "$first $second" != *cut* ]] || fail "$how in the pause: a sound was cut: $first $second"
    fi
}

cut_short SIGTERM sound 0
cut_short SIGHUP sound 0
cut_short SIGTERM pause 0
cut_short "X server ends" sound 1
grep -q "the connection to the X server was lost" "$WORK/X_server_ends-sound.1.log" ||
    fail "the lost display was not said"
echo "4 passed, 0 failed"
