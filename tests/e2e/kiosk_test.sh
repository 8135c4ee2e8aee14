#!/usr/bin/env bash
# The appliance: the launcher starts a real Xorg server (dummy video driver, headless) with
# infoscreen as its only client on a site folder, its settings from the environment (a
# defaults file with a line systemd cannot read is named, never run). The X server's banner
# goes to its log folder, not the journal. The display comes up and says READY=1 on
# its notify socket, the pointer is hidden, the X screen saver never blanks it, and WATCHDOG=1
# keeps coming at the rate asked for, during a long announcement too, and stops when the
# program is stopped.
source "$(dirname "$0")/common.sh"
ROOT=$(cd "$HERE/../.." && pwd)
command -v Xorg >/dev/null || fail "Xorg is missing (scripts/install-deps.sh installs it)"
make_folder
mkdir -p site/snd
mv bg.jpg ramka.jpg site/
sox -n -r 44100 -c 1 site/snd/long.wav synth 8 sine 440 2>/dev/null
printf 'CallFile=call.txt\r\nInterval=10\r\nSound0=snd\\long.wav\r\n' > site/Settings.ini
number=$(free_display_number)
# The service manager's side of the notify protocol: every datagram with its time.
python3 -u -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.bind(sys.argv[1])
while True:
    data = s.recv(4096).decode()
    print(int(time.monotonic() * 1000), data.replace("\n", " "), flush=True)
' "$WORK/notify.sock" > "$WORK/notify.log" &
LISTENER=$!
wait_for '[ -S "$WORK/notify.sock" ]' 5 || fail "no notify socket"
now_ms() { python3 -c 'import time; print(int(time.monotonic() * 1000))'; }
printf '# settings\nINFOSCREEN_HOURS=Mon-Sun 00:00-23:59\nthis line is a typo\n' > "$WORK/defaults"
started=$(now_ms)
SITE_DIR="$WORK/site" DISPLAY_NUMBER=$number VT=8 INFOSCREEN="$BINARY" \
    INFOSCREEN_SESSION="$ROOT/packaging/infoscreen-session" \
    INFOSCREEN_XSERVER="$ROOT/packaging/infoscreen-xserver" XDG_DATA_HOME="$WORK" \
    INFOSCREEN_DEFAULTS="$WORK/defaults" INFOSCREEN_HOURS="Mon-Sun 00:00-23:59" \
    XORG_ARGS="-config $HERE/xorg-dummy.conf -logfile $WORK/xorg.log -novtswitch -sharevts" \
    NOTIFY_SOCKET="$WORK/notify.sock" WATCHDOG_USEC=1000000 WATCHDOG_PID=$$ \
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/out.raw" \
    "$ROOT/packaging/infoscreen-launcher" > "$WORK/launcher.log" 2>&1 &
APP_PID=$!
trap 'kill $LISTENER 2>/dev/null; stop_all' EXIT
export DISPLAY=":$number"
wait_for 'grep -q "READY=1" "$WORK/notify.log"' 60 || fail "no READY=1: $(tail -5 "$WORK/launcher.log")"
wait_for 'near "$(pixel 640 360)" 336699' 30 || fail "no background on the X server"
shown=$(now_ms)
ready=$(awk '/READY=1/ {print $1; exit}' "$WORK/notify.log")
echo "READY=1 after $((ready - started)) ms; background on screen after $((shown - started)) ms"
grep -q "$WORK/defaults line 3 is no setting (NAME=value) and is ignored: this line is a typo" \
    "$WORK/launcher.log" || fail "the bad line was not named: $(cat "$WORK/launcher.log")"
! grep -q "X.Org X Server" "$WORK/launcher.log" || fail "the X server's banner went to the journal"
grep -q "X.Org X Server" "$WORK/xorg/Xorg.stderr.log" || fail "no X server banner in its log folder"
import -window root "$WORK/kiosk.png"
[ -z "${E2E_SHOTS:-}" ] || cp "$WORK/kiosk.png" "$E2E_SHOTS/kiosk.png"
xdotool mousemove 640 360
[ "$("$POINTER_STATE")" = hidden ] || fail "the pointer is shown"

# An X screen saver switched back on after the launcher turned it off must not blank the
# display either: the program keeps it from starting.
xset s 2 2
holds_for 'near "$(pixel 640 360)" 336699' 5 || fail "the screen blanked: $(pixel 640 360)"

# During an 8 s announcement the loop runs no ticks, but says it is alive every 500 ms.
cd "$WORK/site"
printf '0\r\n' > .tmp && mv .tmp call.txt
wait_for '[ ! -e call.txt ]' 5 || fail "the call file was not taken"
beats_since() { awk -v a="$1" '/WATCHDOG=1/ && $1 >= a' "$WORK/notify.log" | wc -l; }
from=$(now_ms)
# Six pings at 500 ms take 3 s; within 4 s, well inside the 8 s sound.
wait_for '[ "$(beats_since "$from")" -ge 6 ]' 4 ||
    fail "too few watchdog pings during the announcement: $(beats_since "$from")"
echo "6 WATCHDOG=1 during an announcement after $(( $(now_ms) - from )) ms"

# A stopped program says nothing: the service manager would restart it.
program=$(pgrep -n -f "^$BINARY")
trap 'kill -CONT $program 2>/dev/null; kill $program $LISTENER 2>/dev/null; stop_all' EXIT
kill -STOP "$program"
from=$(( $(now_ms) + 100 ))
holds_for '[ "$(beats_since "$from")" -eq 0 ]' 2 || fail "watchdog pings from a stopped program"
kill -CONT "$program"
wait_for '[ "$(grep -c WATCHDOG=1 "$WORK/notify.log")" -gt 0 ] && tail -1 "$WORK/notify.log" | grep -q WATCHDOG' 5 ||
    fail "no pings after the program went on"
kill -TERM "$program"
echo "1 passed, 0 failed"
