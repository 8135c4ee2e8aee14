#!/usr/bin/env bash
# infoscreen-announce never replaces a request that was not taken yet: 20 calls from 20
# announce runs started at once play exactly 20 sounds; a run whose predecessor is never
# taken gives up after --wait, and leaves no temporary file; on an exFAT stick (no modes, no
# hard links: exFAT through FUSE here) it puts its request into place and gives up the same.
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
[ -z "$(ls -A . | grep '^\.announce-')" ] || fail "a run that gave up left: $(ls -A)"

# A FAT stick as the kernel's vfat driver makes it: no hard links, and chmod refused (EPERM).
# exFAT through FUSE on a loop device gives the first, bindfs --chmod-deny over it the second.
stick_passed=0
loop=""
unmount_stick() {
    fusermount3 -u "$WORK/stick" 2>/dev/null || true
    umount "$WORK/exfat" 2>/dev/null || true
    [ -z "$loop" ] || losetup -d "$loop" 2>/dev/null || true
    stop_all
}
if [ -w /dev/fuse ] && command -v mount.exfat-fuse >/dev/null && command -v bindfs >/dev/null &&
    truncate -s 8M stick.img && mkfs.exfat stick.img >/dev/null &&
    loop=$(losetup -f --show stick.img 2>/dev/null); then
    trap unmount_stick EXIT
    mkdir exfat stick
    mount.exfat-fuse "$loop" exfat >/dev/null 2>&1 || fail "exFAT not mounted"
    bindfs --chmod-deny exfat stick || fail "bindfs not mounted"
    cp Settings.ini stick/
    if touch stick/probe && chmod 600 stick/probe 2>/dev/null; then fail "chmod was not refused"; fi
    rm -f stick/probe
    "$ANNOUNCE" "$WORK/stick" --call 0 1 || fail "no request put into place on the stick"
    [ "$(cat stick/call.txt)" = $'0\r\n1\r' ] || fail "the call on the stick: $(od -c stick/call.txt)"
    status=0
    "$ANNOUNCE" --wait 1 "$WORK/stick" --call 0 2>/dev/null || status=$?
    [ "$status" = 1 ] || fail "the second run on the stick ended with $status"
    [ -z "$(ls -A stick | grep '^\.announce-')" ] || fail "left on the stick: $(ls -A stick)"
    stick_passed=1
else
    echo "SKIP: no FUSE, exFAT tools or loop device here: the FAT stick is not tried"
fi
echo "$((2 + stick_passed)) passed, 0 failed"
