#!/usr/bin/env bash
# A call file plays its sounds in order with a second of silence after each; SDL's disk audio
# driver records what was played.
source "$(dirname "$0")/common.sh"
SEGMENTS=$(readlink -f "$2")
start_x 640x480
make_folder
mkdir snd
sox -n -r 44100 -c 1 snd/окно.wav synth 0.4 sine 440 2>/dev/null
sox -n -r 44100 -c 1 snd/high.wav synth 0.3 sine 1000 2>/dev/null
echo "this is no sound" > snd/text.wav
# Written on a Russian Windows: the call folder "вызовы" and the sound "окно" in Windows-1251.
printf 'CallFile=\xE2\xFB\xE7\xEE\xE2\xFB\\call.txt\r\nInterval=10\r\nSound0=snd\\\xEE\xEA\xED\xEE.wav\r\nSound1=snd\\high.wav\r\nSound2=snd\\text.wav\r\n' \
    > Settings.ini
mkdir вызовы
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/out.raw"
start_app
wait_for_window 320 240
printf '1\r\n\r\n0\r\n2\r\n' > вызовы/.tmp && mv вызовы/.tmp вызовы/call.txt
wait_for '[ ! -e вызовы/call.txt ]' 5 || fail "the call file was not taken"
# Done when three sounds were recorded and the second of silence after the last one too.
recorded_ms() { echo $(( $(stat -c %s "$WORK/out.raw") * 1000 / (44100 * 4) )); }
run_over() {
    local segments
    segments=$("$SEGMENTS" "$WORK/out.raw") || return 1
    [ "$(echo "$segments" | wc -l)" -eq 3 ] || return 1
    [ "$(recorded_ms)" -gt $(( $(echo "$segments" | tail -1 | cut -d' ' -f2) + 1100 )) ]
}
wait_for run_over 30 || fail "the sounds were not all played"
kill -TERM "$APP_PID"
wait "$APP_PID" || true
APP_PID=""
"$SEGMENTS" "$WORK/out.raw" | tee "$WORK/segments.txt"
[ "$(wc -l < "$WORK/segments.txt")" -eq 3 ] || fail "expected three sounds"
read -r s1 e1 f1 < <(sed -n 1p "$WORK/segments.txt")
read -r s2 e2 f2 < <(sed -n 2p "$WORK/segments.txt")
[ "$f1" -gt 900 ] && [ "$f1" -lt 1100 ] || fail "first sound is not the high one ($f1 Hz)"
[ "$f2" -gt 400 ] && [ "$f2" -lt 480 ] || fail "second sound is not the low one ($f2 Hz)"
read -r s3 e3 f3 < <(sed -n 3p "$WORK/segments.txt")
# A file that is no sound plays the built-in chime (880 Hz, then 660 Hz, 0.8 s).
[ "$f3" -gt 600 ] && [ "$f3" -lt 900 ] || fail "third sound is not the chime ($f3 Hz)"
# The pauses as the sound device recorded them: a second each, give or take what a busy machine
# does to the device's timing (the exact second is checked on virtual time).
pause_ok() { [ "$1" -ge 900 ] && [ "$1" -le 1600 ]; }
pause_ok $((s3 - e2)) || fail "no second's pause before the chime ($((s3 - e2)) ms)"
gap=$((s2 - e1))
echo "lengths $((e1 - s1)) ms and $((e2 - s2)) ms, pause $gap ms"
pause_ok "$gap" || fail "the pause is $gap ms, not one second"
[ $((e1 - s1)) -ge 280 ] && [ $((e1 - s1)) -le 320 ] || fail "first sound cut or stretched"
echo "1 passed, 0 failed"
