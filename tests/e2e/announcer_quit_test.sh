#!/usr/bin/env bash
# SIGTERM during a long announcement ends the program within a second; the window stays
# painted while the sound plays; the sound not yet started goes back as a request.
source "$(dirname "$0")/common.sh"
start_x 640x480
make_folder
mkdir snd
sox -n -r 44100 -c 1 snd/long.wav synth 8 sine 440 2>/dev/null
printf 'CallFile=call.txt\r\nInterval=10\r\nSound0=snd\\long.wav\r\n' > Settings.ini
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/out.raw"
start_app
wait_for_window 320 240
printf '0\r\n0\r\n' > .tmp && mv .tmp call.txt
wait_for '[ ! -e call.txt ]' 5 || fail "the call file was not taken"
# The sound lasts 8 s: the window must stay painted while it plays.
near "$(pixel 320 240)" 336699 || fail "the window is not painted during the sound"
kill -TERM "$APP_PID"
start=$(date +%s%N)
while kill -0 "$APP_PID" 2>/dev/null; do
    [ $(( ($(date +%s%N) - start) / 1000000 )) -lt 1000 ] || fail "still running a second after SIGTERM"
    sleep 0.02
done
echo "ended $(( ($(date +%s%N) - start) / 1000000 )) ms after SIGTERM"
APP_PID=""
[ "$(cat .call.txt.infoscreen-taken 2>/dev/null)" = $'0\r' ] ||
    fail "the second sound was not given back: $(od -c .call.txt.infoscreen-taken 2>&1 | head -2)"
echo "1 passed, 0 failed"
