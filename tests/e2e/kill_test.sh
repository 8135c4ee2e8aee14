#!/usr/bin/env bash
# Ended without warning at any moment, nothing is lost. A queue program writes calls of three
# sounds each (every sound a tone of its own) while the program is killed at random moments,
# by SIGKILL (the OOM killer, a crash) and by SIGABRT (the service manager's watchdog), and
# started again at once. Every sound of every call is heard whole, in order, and no sound is
# heard more often than the kills allow. A board text shown before the first kill is back
# after each restart and leaves 120 s after it first appeared.
source "$(dirname "$0")/common.sh"
SEGMENTS=$(readlink -f "$2")
ANNOUNCE=$(readlink -f "$HERE/../../tools/announce")
make_folder
ulimit -c 0
CALLS=8
SOUNDS=$((CALLS * 3))
mkdir snd
{
    printf 'CallFile=call.txt\r\nInterval=10\r\n'
    for i in $(seq 0 $((SOUNDS - 1))); do
        sox -n -r 44100 -c 1 "snd/t$i.wav" synth 0.4 sine $((300 + 70 * i)) 2>/dev/null
        printf 'Sound%d=snd\\t%d.wav\r\n' "$i" "$i"
    done
} > Settings.ini
export SDL_AUDIODRIVER=disk
RUNS=0
start_run() {
    RUNS=$((RUNS + 1))
    # Each run its own recording (SDL's disk driver starts its file afresh); one log for all.
    SDL_DISKAUDIOFILE="$WORK/out.$RUNS.raw" "$BINARY" >> "$WORK/app.log" 2>&1 &
    APP_PID=$!
}
text_shown() { near "$(pixel 320 240)" ffffee; }

start_x 640x480
start_run
wait_for_window 320 240
printf 'Окно 3\r\n' > .tmp && mv .tmp vivod.txt
wait_for text_shown 5 || fail "no board text"
TEXT_AT=$(date +%s%N)

(
    for call in $(seq 0 $((CALLS - 1))); do
        "$ANNOUNCE" --wait 120 "$WORK" --call $((3 * call)) $((3 * call + 1)) $((3 * call + 2))
    done
) > "$WORK/queue.log" 2>&1 &
QUEUE_PID=$!

KILLS=0
for signal in KILL KILL KILL KILL KILL ABRT ABRT ABRT ABRT ABRT; do
    # A moment anywhere in a call's 4.2 s: during a sound, in a pause, while a file is taken.
    sleep "$(awk -v seed="$RANDOM" 'BEGIN { srand(seed); printf "%.2f", 0.3 + rand() * 3 }')"
    kill -"$signal" "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
    KILLS=$((KILLS + 1))
    start_run
    wait_for text_shown 10 || fail "the board text is not back after kill $KILLS (SIG$signal)"
done
echo "$KILLS kills, each followed by a start"
wait "$QUEUE_PID" || fail "the queue program gave up: $(cat "$WORK/queue.log")"
wait_for '[ ! -e call.txt ] && [ ! -e .call.txt.infoscreen-taken ]' 60 ||
    fail "the calls were not all played"

# The board text leaves 120 s after it first appeared, not after the last start.
# (The background in its place, not just no frame: a look that failed proves nothing.)
wait_for 'near "$(pixel 320 240)" 336699' 150 || fail "the board text never left"
LEFT_AFTER=$((($(date +%s%N) - TEXT_AT) / 1000000))
echo "the board text left after $LEFT_AFTER ms"
[ "$LEFT_AFTER" -ge 118000 ] && [ "$LEFT_AFTER" -le 126000 ] ||
    fail "the board text left after $LEFT_AFTER ms, not 120 s"
kill -TERM "$APP_PID"
wait "$APP_PID" || true
APP_PID=""

# What was heard, run after run: whole sounds (at least 0.3 s of their 0.4 s) and cut ones.
heard=()
for run in $(seq 1 "$RUNS"); do
    while read -r start end frequency; do
        [ $((end - start)) -ge 300 ] || continue
        heard+=("$(awk -v f="$frequency" 'BEGIN { printf "%d", (f - 300) / 70 + 0.5 }')")
    done < <("$SEGMENTS" "$WORK/out.$run.raw")
done
echo "heard: ${heard[*]}"
previous=-1
for tone in "${heard[@]}"; do
    [ "$tone" -ge "$previous" ] || fail "sound $tone was heard after sound $previous"
    previous=$tone
done
for tone in $(seq 0 $((SOUNDS - 1))); do
    [[ " ${heard[*]} " == *" $tone "* ]] || fail "sound $tone was never heard whole"
done
repeats=$((${#heard[@]} - SOUNDS))
echo "$SOUNDS sounds heard whole, $repeats again, after $KILLS kills"
[ "$repeats" -le "$KILLS" ] || fail "$repeats sounds heard twice, more than the $KILLS kills"
grep -q "the rest of a call taken before the restart" "$WORK/app.log" ||
    echo "(no kill fell inside a call this time)"
echo "2 passed, 0 failed"
