#!/usr/bin/env bash
# The kiosk package on the real thing: a Debian 12 system booted with systemd in a container
# (systemd-nspawn), the package installed with apt, the service started by systemd with
# logind running, the X server on the dummy video driver. Checks what only a booted systemd
# shows: READY from infoscreen itself (not from the X server), the service staying up with
# the same main process, watchdog pings reaching systemd, a stopped program restarted by the
# watchdog, an unquoted setting with spaces read as systemd reads it, an X server that only
# infoscreen may use, a restart in the middle of a call that plays exactly the rest, an
# upgrade restarting the display, a reinstall keeping an administrator's disable, a clean stop,
# and a removal that leaves no process, no failed unit and the site's files. $1 is the .deb. Where containers cannot be booted here, it says so and skips.
set -euo pipefail
DEB=$(readlink -f "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d /tmp/infoscreen-booted-XXXXXX)
NSPAWN_PID=""
source "$HERE/../support/waiting.sh"
source "$HERE/../support/skip.sh"
WAIT_POLL_SECONDS=0.5  # each look runs a command inside the container
fail() {
    echo "FAIL: $*" >&2
    if [ -n "${LEADER:-}" ]; then
        echo "the service's journal:" >&2
        in_container journalctl -u infoscreen -o short-monotonic --no-pager 2>/dev/null |
            grep -v 'mount\|Mount\|namespace' | tail -40 >&2 || true
    fi
    exit 1
}
cleanup() {
    [ -z "$NSPAWN_PID" ] || kill -TERM "$NSPAWN_PID" 2>/dev/null || true
    [ -z "$NSPAWN_PID" ] || wait "$NSPAWN_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

[ "$(id -u)" -eq 0 ] || skip "booting a container needs root"
command -v systemd-nspawn >/dev/null || skip "systemd-nspawn is missing (systemd-container)"
[ -c /dev/tty7 ] || skip "no /dev/tty7 on this machine for the display's virtual terminal"
ROOTFS=$("$HERE/make_rootfs.sh") || fail "no Debian 12 root file system"

# Runs a command inside the booted container, in all of its namespaces.
in_container() {
    nsenter -t "$LEADER" -a -- env PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"
}
show() {
    in_container systemctl show -P "$1" infoscreen.service
}
# The changes of the booted system go to a scratch layer (--volatile=overlay): the cached root
# file system stays as it is. No host service manager here, so no machine registration and no
# scope of its own (--register=no --keep-unit).
systemd-nspawn -q -b -D "$ROOTFS" --volatile=overlay --register=no --keep-unit \
    --machine="infoscreen-test-$$" --bind=/dev/tty0 --bind=/dev/tty7 \
    --bind-ro="$(dirname "$DEB")":/mnt/package --console=read-only \
    </dev/null >"$WORK/console.log" 2>&1 &
NSPAWN_PID=$!
LEADER=""
wait_for 'LEADER=$(pgrep -P "$NSPAWN_PID" | head -1); [ -n "$LEADER" ]' 30 ||
    skip "this machine cannot boot a container: $(tail -3 "$WORK/console.log")"
booted() {
    case "$(in_container systemctl is-system-running 2>/dev/null)" in
        running | degraded) return 0 ;;
        *) return 1 ;;
    esac
}
wait_for booted 120 || fail "the container did not boot: $(tail -5 "$WORK/console.log")"
echo "booted Debian 12 with $(in_container systemctl --version | head -1)"

# A headless screen through the X configuration folder, as the README tells an administrator;
# systemd's debug messages name the sender of each notification.
in_container mkdir -p /etc/X11/xorg.conf.d
in_container sh -c 'cat > /etc/X11/xorg.conf.d/10-dummy.conf' <"$HERE/../e2e/xorg-dummy.conf"
in_container systemd-analyze log-level debug
package=/mnt/package/$(basename "$DEB")
in_container env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$package" \
    >"$WORK/apt.log" 2>&1 || fail "apt-get install: $(tail -5 "$WORK/apt.log")"
[ "$(in_container systemctl is-enabled infoscreen.service)" = enabled ] ||
    fail "not enabled on the first installation"
# A display number of its own, set where an administrator would; an unquoted value with spaces
# (systemd's EnvironmentFile reads it whole) and a line that is no setting at all. Sounds go to
# SDL's disk driver (the container has no sound card).
number=$((20 + RANDOM % 400))
in_container sed -i -e "s/^DISPLAY_NUMBER=.*/DISPLAY_NUMBER=$number/" \
    -e "s|^INFOSCREEN_METRICS_DIR=.*|INFOSCREEN_METRICS_DIR=/var/lib/infoscreen-metrics|" \
    -e "s|^INFOSCREEN_THUMBNAIL=.*|INFOSCREEN_THUMBNAIL=/var/lib/infoscreen/screen.jpg|" \
    -e "s|^INFOSCREEN_HOURS=.*|INFOSCREEN_HOURS=Mon-Sun 00:00-23:59|" \
    /etc/default/infoscreen
in_container sh -c 'echo "this line is a typo" >> /etc/default/infoscreen'
in_container mkdir -p /etc/systemd/system/infoscreen.service.d
in_container sh -c 'printf "[Service]\nEnvironment=SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/var/cache/infoscreen/out.raw\n" \
    > /etc/systemd/system/infoscreen.service.d/sound.conf'
in_container systemctl daemon-reload

in_container timeout 150 systemctl start infoscreen.service ||
    fail "systemctl start failed: $(show ActiveState)/$(show SubState)"
[ "$(show ActiveState)/$(show SubState)" = active/running ] ||
    fail "not running: $(show ActiveState)/$(show SubState)"

# Which process said READY=1 and WATCHDOG=1, from systemd's own log: "from PID 274
# (READY=1)" as systemd 252 (Debian 12) writes it, "from PID 274: READY=1" as 257 (Debian 13).
notifications() {
    in_container journalctl -u infoscreen.service -o cat --no-pager |
        sed -n -e "s/.*Got notification message from PID \([0-9]*\) (\(.*\)).*/\1 \2/p" \
            -e "s/.*Got notification message from PID \([0-9]*\): \(.*\)/\1 \2/p"
}
program_pid() {
    in_container pgrep -x infoscreen | head -1
}
senders_of() {
    notifications | awk -v what="$1" '$2 == what {print $1}' | sort -u
}
program=$(program_pid)
[ -n "$program" ] || fail "no infoscreen process"
[ "$(senders_of READY=1)" = "$program" ] || fail "READY=1 from $(senders_of READY=1), not $program"
wait_for '[ "$(senders_of WATCHDOG=1)" = "$program" ]' 40 ||
    fail "no watchdog pings from infoscreen: $(senders_of WATCHDOG=1)"
echo "READY=1 and WATCHDOG=1 from infoscreen (PID $program in the container), none from Xorg"

# It draws: the demo's background at the left edge, a board text on the frame. The screen is
# read from inside the service's own namespace (its private /tmp holds the X socket) with its
# cookie: nothing else reaches the X server.
pixel() {
    in_container nsenter -t "$(program_pid)" -m -- env XAUTHORITY=/run/infoscreen/xauthority \
        xwd -root -silent -display ":$number" >"$WORK/shot.xwd" 2>/dev/null &&
        convert "xwd:$WORK/shot.xwd" "$WORK/shot.png" &&
        convert "$WORK/shot.png" -format "%[hex:p{$1,$2}]" info: | cut -c1-6
}
wait_for '[ -n "$(pixel 5 360)" ] && [ "$(pixel 5 360)" != 000000 ]' 30 ||
    fail "nothing on the X screen"
cp "$WORK/shot.png" "${E2E_SHOTS:-$WORK}/booted.png"
echo "the setting with spaces: $(in_container journalctl -u infoscreen -o cat --no-pager | grep -c 'not found') 'not found'"
[ "$(in_container journalctl -u infoscreen -o cat --no-pager | grep -c 'INFOSCREEN_HOURS does not parse\|: not found')" = 0 ] ||
    fail "the unquoted INFOSCREEN_HOURS was not read whole"
in_container journalctl -u infoscreen -o cat --no-pager |
    grep -q "line [0-9]* is no setting (NAME=value) and is ignored: this line is a typo" ||
    fail "the line that is no setting was not named"

# Only infoscreen may use the X server: another user (and root outside the service's
# namespace, here on the host that shares the container's network) is refused.
for user in nobody infoscreen-guest; do
    in_container id "$user" >/dev/null 2>&1 || in_container useradd -M "$user"
    if in_container runuser -u "$user" -- xdpyinfo -display ":$number" >/dev/null 2>&1; then
        fail "$user reached the display's X server"
    fi
done
if DISPLAY=":$number" xdpyinfo >/dev/null 2>&1; then
    fail "the display's X server is reachable from outside the container"
fi
[ "$(show SubState)" = running ] && [ "$(program_pid)" = "$program" ] ||
    fail "the display did not keep running"
echo "other users are refused by the display's X server"

in_container runuser -u infoscreen -- infoscreen-announce /var/lib/infoscreen 'Талон A-015'
wait_for 'in_container test ! -e /var/lib/infoscreen/vivod.txt' 10 ||
    fail "the board file was not taken"

# Health through the sandbox: the metrics in the service's own folder, the thumbnail on the
# site share.
wait_for 'in_container grep -q "^infoscreen_mode{mode=\"text\"} 1" /var/lib/infoscreen-metrics/infoscreen.prom' 15 ||
    fail "no metrics in text mode"
wait_for 'in_container test -s /var/lib/infoscreen/screen.jpg' 70 || fail "no thumbnail"

# Up and the same process for 150 s: no start time-out, no restart.
main=$(show MainPID)
holds_for '[ "$(show MainPID)" = "$main" ] && [ "$(show NRestarts)" = 0 ] &&
           [ "$(show SubState)" = running ]' 150 ||
    fail "not steady: MainPID $(show MainPID), NRestarts $(show NRestarts), $(show SubState)"
echo "running for 150 s with the same main process and no restart"

# A program that stops answering is restarted by the watchdog.
in_container kill -STOP "$program"
wait_for '[ "$(show NRestarts)" -ge 1 ] && [ "$(show SubState)" = running ] &&
          [ -n "$(program_pid)" ] && [ "$(program_pid)" != "$program" ]' 120 ||
    fail "a stopped program was not restarted: $(show SubState), NRestarts $(show NRestarts)"
echo "a stopped program was restarted by the watchdog"

# A call file that the site folder does not let the service delete is played once, recorded in
# the service's state folder, and not played again after a restart; once the folder lets the
# service delete it, it goes, and its record too.
journal_count() {
    in_container journalctl -u infoscreen.service -o cat --no-pager | grep -c "$1" || true
}
in_container sh -c 'chown root:root /var/lib/infoscreen/calls && chmod 755 /var/lib/infoscreen/calls &&
                    printf "1\r\n" > /var/lib/infoscreen/calls/call.txt'
wait_for 'in_container sh -c "ls /var/lib/infoscreen-state/handled-*.txt" >/dev/null 2>&1' 15 ||
    fail "no record of the undeletable call file: $(journal_count 'cannot delete')"
in_container systemctl restart infoscreen.service
wait_for '[ "$(show SubState)" = running ] && [ -n "$(program_pid)" ]' 60 ||
    fail "not running after the restart"
holds_for '[ "$(journal_count "cannot delete.*call.txt")" = 1 ]' 5 ||
    fail "the kept call file was taken again after the restart"
in_container chown infoscreen:infoscreen /var/lib/infoscreen/calls
wait_for 'in_container test ! -e /var/lib/infoscreen/calls/call.txt &&
          ! in_container sh -c "ls /var/lib/infoscreen-state/handled-*.txt" >/dev/null 2>&1' 15 ||
    fail "the kept call file or its record stayed once the folder let it go"
echo "an undeletable call file was played once across a restart, and removed later"

# A stop and start in the middle of an 8-sound call: the claim holds the sound the stop cut and
# those not yet started (the rest of the list, none that had ended) and the next start plays
# exactly them.
metric() {
    in_container sed -n "s/^$1 //p" /var/lib/infoscreen-metrics/infoscreen.prom 2>/dev/null
}
in_container runuser -u infoscreen -- infoscreen-announce /var/lib/infoscreen --call 0 1 2 0 1 2 0 1
wait_for '[ "$(metric "infoscreen_mode{mode=\"announcing\"}")" = 1 ]' 20 ||
    fail "the call does not play"
in_container systemctl stop infoscreen.service
# The claim holds the lines not yet played whole (once a sound has ended, in a frame of two lines
# of the program's own).
rest=$(in_container cat /var/lib/infoscreen/calls/.call.txt.infoscreen-taken 2>/dev/null |
    grep -v '^#infoscreen' | tr -d '\r' | tr '\n' ' ')
count=$(echo "$rest" | wc -w)
case " 0 1 2 0 1 2 0 1 " in
    *" $rest") ;;
    *) fail "what the claim holds ('$rest') is not the rest of the call" ;;
esac
[ "$count" -ge 1 ] && [ "$count" -le 8 ] || fail "$count sounds left of 8"
in_container systemctl start infoscreen.service
wait_for 'in_container test ! -e /var/lib/infoscreen/calls/.call.txt.infoscreen-taken' 30 ||
    fail "the rest of the call was not taken after the start"
wait_for '[ "$(metric infoscreen_sounds_played_total)" = "$count" ] &&
          [ "$(metric "infoscreen_mode{mode=\"slides\"}")" = 1 ]' 90 ||
    fail "after the start $(metric infoscreen_sounds_played_total) sounds played, not the $count left"
echo "a stop in the middle of a call: the claim held the $count of 8 sounds not heard whole, all played after the start"

# node_exporter's folder gets our metrics linked at each start, and loses the link (and the
# file behind it) when the metrics are switched off: no stale series stay exported.
textfiles=/var/lib/prometheus/node-exporter
in_container mkdir -p "$textfiles"
in_container systemctl restart infoscreen.service
[ "$(in_container readlink "$textfiles/infoscreen.prom")" = /var/lib/infoscreen-metrics/infoscreen.prom ] ||
    fail "the metrics were not linked into node_exporter's folder"
in_container sed -i "s|^INFOSCREEN_METRICS_DIR=.*|INFOSCREEN_METRICS_DIR=off|" /etc/default/infoscreen
in_container systemctl restart infoscreen.service
! in_container test -L "$textfiles/infoscreen.prom" || fail "the link stayed with the metrics off"
! in_container test -e /var/lib/infoscreen-metrics/infoscreen.prom || fail "the metrics file stayed"
in_container sed -i "s|^INFOSCREEN_METRICS_DIR=.*|INFOSCREEN_METRICS_DIR=|" /etc/default/infoscreen
echo "the metrics are linked for node_exporter while on, and unlinked when off"

# An upgrade (a reinstall counts) restarts the running display; an administrator's disable
# outlives it.
in_container systemctl disable infoscreen.service 2>/dev/null
main=$(show MainPID)
in_container env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --reinstall "$package" \
    >"$WORK/apt.log" 2>&1 || fail "apt-get install --reinstall: $(tail -5 "$WORK/apt.log")"
[ "$(in_container systemctl is-enabled infoscreen.service)" = disabled ] ||
    fail "the reinstall enabled the service again"
[ "$(show MainPID)" != "$main" ] && [ "$(show SubState)" = running ] ||
    fail "the upgrade did not restart the display: $(show MainPID) $(show SubState)"

# A stop is a clean stop.
in_container systemctl stop infoscreen.service
[ "$(show ActiveState)/$(show Result)" = inactive/success ] ||
    fail "stopping left $(show ActiveState)/$(show Result)"

# Removal: no process left, no failed unit, the site's files kept.
in_container systemctl start infoscreen.service
in_container env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q infoscreen \
    >"$WORK/apt.log" 2>&1 || fail "apt-get remove: $(tail -5 "$WORK/apt.log")"
left=$(in_container pgrep -a -u infoscreen || true)
[ -z "$left" ] || fail "processes left after removal: $left"
failed=$(in_container systemctl list-units --failed --plain --no-legend 'infoscreen*')
[ -z "$failed" ] || fail "failed after removal: $failed"
in_container test -s /var/lib/infoscreen/Settings.ini || fail "the site's files were removed"
# HOME, caches and the X server's log are elsewhere.
hidden=$(in_container find /var/lib/infoscreen -maxdepth 1 -name '.*' ! -name .)
[ -z "$hidden" ] || fail "the service wrote into the site folder: $hidden"
echo "1 passed, 0 failed"
