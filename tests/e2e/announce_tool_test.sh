#!/usr/bin/env bash
# infoscreen-announce never replaces a request that was not taken yet: 20 calls from 20
# announce runs started at once play exactly 20 sounds; a run whose predecessor is never
# taken gives up after --wait with its request left under the temporary name.
source "$(dirname "$0")/common.sh"
ANNOUNCE=$(readlink -f "$HERE/../../tools/announce")
start_x 640x480
make_folder
mkdir snd metrics
sox -n -r 44100 -c 1 snd/beep.wav synth 0.05 sine 440 2>/dev/null
printf 'CallFile=call.txt\r\nInterval=10\r\nSound0=snd\\beep.wav\r\n' > Settings.ini
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/out.raw" INFOSCREEN_METRICS_DIR="$WORK/metrics"
start_app
wait_for_window 320 240
pids=()
for _ in $(seq 20); do
    "$ANNOUNCE" --wait 200 "$WORK" --call 0 &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    wait "$pid" || fail "an announce run failed"
done
played() { sed -n 's/^infoscreen_sounds_played_total //p' metrics/infoscreen.prom 2>/dev/null; }
wait_for '[ ! -e call.txt ] && [ "$(played)" = 20 ]' 60 || fail "played $(played) of 20 calls"
[ -z "$(ls -A . | grep '^\.announce-')" ] || fail "temporary files left: $(ls -A)"

# The display gone: the request in place is never taken, the next run gives up.
kill -TERM "$APP_PID"
wait "$APP_PID" || true
APP_PID=""
"$ANNOUNCE" "$WORK" --call 0
status=0
said=$("$ANNOUNCE" --wait 1 "$WORK" --call 0 2>&1) || status=$?
[ "$status" = 1 ] || fail "a run that could not put its request into place ended with $status"
echo "$said" | grep -q "was not taken within 1 s" || fail "no clear line: $said"
[ "$(cat call.txt)" = $'0\r' ] || fail "the request in place was changed"
[ "$(ls -A . | grep -c '^\.announce-')" = 1 ] || fail "the request was not left: $(ls -A)"
echo "2 passed, 0 failed"
