#!/usr/bin/env bash
# Requests over the network, met with the real thing: the kiosk package on the emulated PC of
# vm_test.sh, with Samba and the kernel's NFS server, and the kernel's own SMB 3 and NFS clients
# (all from Debian), on the machine's loopback.
#  1. "infoscreen-share on" shares the site folder; the kernel's SMB client mounts it with its
#     defaults and a queue program writes board files and calls in place (open, write, close),
#     with pauses, some 100 ms after the one before; smbclient then puts one more. Every request
#     is taken once or replaced unread, none is taken twice, none is left; the time from the
#     write to the take is printed (median and most). The password is in no log.
#  2. The site folder itself on a cifs mount of /etc/fstab (a share of the same Samba), and on an
#     NFS mount, requests written in place on the server's side: the same counts, the service
#     ordered after the mount, the journal's line on what holds there; and a folder that will not
#     let the display delete (chattr +a): a call is played once and a board file is taken once.
# $1 is the .deb, $2 the end-to-end tests' audio segment finder.
set -euo pipefail
DEB=$(readlink -f "$1")
SEGMENTS=$(readlink -f "$2")
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d /tmp/infoscreen-share-XXXXXX)
[ "${ARCH:-$(dpkg --print-architecture)}" = amd64 ] || { echo "SKIP: the share test runs on amd64"; exit 0; }
source "$HERE/vm_machine.sh"
source "$HERE/../support/colours.sh"

mkdir "$WORK/package"
cp "$DEB" "$WORK/package/infoscreen.deb"
cp "$HERE/share/writer.sh" "$HERE/share/smb_signing.py" "$HERE/share/slide_copy.sh" "$WORK/package/"
# The share's password reaches the machine in files only: no command the test runs holds it
# (the guest agent logs each one), so the whole journal is searched for it.
password=Queue-Secret-42
printf '%s\n' "$password" >"$WORK/package/password"
convert -size 1400x1050 xc:'#c000c0' -attenuate 1.5 +noise Gaussian -quality 95 "$WORK/package/big.jpg"
printf 'username=queue\npassword=%s\n' "$password" >"$WORK/package/queue.cred"
printf 'username = queue\npassword = %s\n' "$password" >"$WORK/package/smbclient.auth"
mkfs.ext4 -q -F -d "$WORK/package" "$WORK/package.img" 64M >/dev/null
boot "$WORK/sound.wav" ""
echo "booted after $((SECONDS - started)) s"  # started: set by boot
in_vm "mount -o ro /dev/vdb /mnt && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends /mnt/infoscreen.deb" \
    >"$WORK/apt.log" 2>&1 || fail "apt-get install: $(tail -5 "$WORK/apt.log")"

show() {
    in_vm "systemctl show -P $1 infoscreen.service"
}
journal() {
    in_vm "journalctl -b -u infoscreen -o cat --no-pager"
}
# The metrics in memory; a series by its name and labels, 0 when it is not there yet.
metric() {
    in_vm "awk -v s='$1' '\$1 == s { print \$2; found = 1 } END { if (!found) print 0 }' /run/infoscreen-metrics/infoscreen.prom 2>/dev/null || echo 0"
}
board_taken='infoscreen_requests_total{file="board",outcome="taken"}'
call_taken='infoscreen_requests_total{file="call",outcome="taken"}'
played=infoscreen_sounds_played_total
# A call of sound 0 (the demo's gong, 1.7 s) plays for that and a second's pause after its take.
call_plays=3
restart_with() {  # SITE_DIR
    # Metrics in memory, as for node_exporter.
    in_vm "mkdir -p /var/lib/prometheus/node-exporter &&
           sed -i 's|^SITE_DIR=.*|SITE_DIR=$1|' /etc/default/infoscreen &&
           systemctl daemon-reload && systemctl restart infoscreen"
    wait_for '[ "$(show ActiveState)/$(show SubState)" = active/running ]' 300 ||
        fail "not running with the site folder $1"
    wait_for 'in_vm "test -s /run/infoscreen-metrics/infoscreen.prom"' 120 || fail "no metrics"
}
recorded() {
    tail -c +45 "$WORK/sound.wav" >"$WORK/sound.raw" && "$SEGMENTS" "$WORK/sound.raw" | wc -l
}
# Runs the writer inside; checks the counts: every request taken once or replaced unread, and
# prints the write-to-take times. $1: board or call, then the writer's arguments.
run_writer() {
    local kind=$1 before_taken before_played before_heard sent taken
    local series=$board_taken
    [ "$kind" = board ] || series=$call_taken
    before_taken=$(metric "$series")
    before_played=$(metric $played)
    before_heard=$(recorded)
    in_vm "bash /mnt/writer.sh $*" >"$WORK/writer.txt" || fail "$kind requests left: $(tail -3 "$WORK/writer.txt")"
    sent=$(grep -c '^sent' "$WORK/writer.txt" || true)
    taken=$(grep -c '^taken' "$WORK/writer.txt" || true)
    # The metrics are written every 10 s: the last take is counted by then.
    wait_for '[ "$(metric "$series")" -ge $((before_taken + taken)) ]' 60 ||
        fail "$kind: $taken requests seen taken, the display counts $(($(metric "$series") - before_taken))"
    local counted=$(($(metric "$series") - before_taken))
    [ "$counted" -le $((taken + sent)) ] ||
        fail "$kind: $counted takes of $((taken + sent)) requests: one was taken twice"
    if [ "$kind" = call ]; then
        wait_for '[ "$(metric $played)" -ge $((before_played + counted)) ]' 120 ||
            fail "calls: $counted taken, $(($(metric $played) - before_played)) sounds played"
        [ "$(($(metric $played) - before_played))" -eq "$counted" ] ||
            fail "calls: $counted taken, $(($(metric $played) - before_played)) sounds played"
        wait_for '[ "$(recorded)" -ge $((before_heard + counted)) ]' 60 ||
            fail "calls: $counted played, $(($(recorded) - before_heard)) heard in the recording"
    fi
    grep '^taken' "$WORK/writer.txt" | cut -d' ' -f2 | sort -n >"$WORK/times.txt"
    echo "$kind: $((taken + sent)) written ($sent of them 0.1 s before the next), $counted taken," \
        "none twice, none left; write to take: median $(awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }' "$WORK/times.txt") ms," \
        "most $(tail -1 "$WORK/times.txt") ms"
}

# A board file written in two pieces with a pause between, in place, at $1 (the writer's
# path; $2 the server's): taken whole, never the first piece alone (the board's record holds
# the text taken).
in_pieces() {
    local write=$1 watch=$2 pause=$3 name=$4 before
    before=$(metric "$board_taken")
    in_vm "exec 3>$write && printf 'Окно 8\r\n' >&3 && sleep $pause && printf 'in pieces\r\n' >&3 && exec 3>&-"
    wait_for 'in_vm "test ! -e $watch"' 30 || fail "$name: the board file written in pieces was not taken"
    # Counted once the metrics are written again (every 10 s).
    wait_for '[ "$(metric "$board_taken")" -ge $((before + 1)) ]' 60 ||
        fail "$name: the board file written in pieces was not counted"
    in_vm "grep -rqa 'in pieces' /var/lib/infoscreen-state" ||
        fail "$name: the board file was taken before its writer was done: $(in_vm 'cat /var/lib/infoscreen-state/* | tr -d "\0" | head -c 200')"
    echo "$name: a board file written in two pieces $pause s apart, taken whole"
}

# A slide copied slowly in place into $1 (64 KiB every 100 ms, held open: through the share, or
# on the server's side of a mount): every screenshot meanwhile shows a whole picture, and the
# new slide is on screen at a turn after the copy. $2 names the case.
screen() {
    python3 "$HERE/vm_control.py" screendump "$WORK/qmp.sock" "$WORK/screen.ppm" &&
        convert "$WORK/screen.ppm" "$WORK/screen.png"
}
magenta() { near "${1:0:6}" c000c0; }
# True once the copied slide is on screen whole; fails on half of it (magenta over grey).
copied_slide_whole() {
    screen || return 1
    local top bottom width height
    read -r width height < <(identify -format '%w %h\n' "$WORK/screen.png")
    # The mean of a patch: the slide is noisy, grey is not.
    patch() {
        convert "$WORK/screen.png" -crop "64x16+$((width / 2 - 32))+$1" +repage -resize '1x1!' \
            -format '%[hex:p{0,0}]' info: | tr 'A-F' 'a-f'
    }
    top=$(patch 45) bottom=$(patch $((height - 80)))
    shots=$((shots + 1))
    if magenta "$top" && ! magenta "$bottom"; then
        cp "$WORK/screen.png" /tmp/infoscreen-share-half-slide.png
        fail "half of the copied slide on screen: top $top, bottom $bottom (/tmp/infoscreen-share-half-slide.png)"
    fi
    magenta "$top"
}
slide_copied() {
    local folder=$1 name=$2 copier
    shots=0
    in_vm "bash /mnt/slide_copy.sh $folder" >"$WORK/slide.txt" 2>&1 &
    copier=$!
    while kill -0 "$copier" 2>/dev/null; do copied_slide_whole || true; done
    wait "$copier" || fail "$name: the slide copied: $(tail -3 "$WORK/slide.txt")"
    wait_for copied_slide_whole 120 || fail "$name: the copied slide never showed"
    echo "$name: $(tail -1 "$WORK/slide.txt"); on screen whole at its turn, never half in $shots screenshots"
}

# 1. The site folder shared for the queue PC.
restart_with /var/lib/infoscreen
out=$(in_vm "infoscreen-share on </mnt/password") || fail "infoscreen-share on: $out"
echo "$out" | head -2
in_vm "infoscreen-share" | grep -q '^infoscreen-share: on' || fail "infoscreen-share does not say on"
in_vm "mkdir -p /media/share && mount -t cifs //127.0.0.1/infoscreen /media/share -o credentials=/mnt/queue.cred" ||
    fail "the kernel's SMB client cannot mount the share"
leaks=$(in_vm "grep -rlF -f /mnt/password /etc /var/log /var/lib /tmp /run 2>/dev/null;
               journalctl -b -o cat --no-pager | grep -F -f /mnt/password" || true)
[ -z "$leaks" ] || fail "the password is in a file or the journal: $leaks"
echo "shared with the password in no file or log; mounted by the kernel's SMB 3 client: $(in_vm "grep ' /media/share ' /proc/mounts | grep -o 'vers=[0-9.]*'")"
# What the share lets a client do, from outside: signing demanded of every client, nothing for
# an anonymous caller or a guest, no other share, encryption for a client of SMB 3, no links out.
[ "$(in_vm "python3 /mnt/smb_signing.py 127.0.0.1")" = "signing required" ] ||
    fail "the server does not demand signing of a client that does not sign"
listing=$(in_vm "smbclient -N -g -L //127.0.0.1 2>&1" || true)
! grep -q "^Disk|" <<<"$listing" || fail "the shares are listed anonymously: $listing"
! in_vm "smbclient -N //127.0.0.1/infoscreen -c ls >/dev/null 2>&1" || fail "a guest reaches the share"
shares=$(in_vm "smbclient -A /mnt/smbclient.auth -g -L //127.0.0.1 2>/dev/null | grep '^Disk|'" || true)
[ "$shares" = "Disk|infoscreen|infoscreen site folder" ] || fail "the shares offered: $shares"
! in_vm "smbclient -A /mnt/smbclient.auth //127.0.0.1/queue -c ls >/dev/null 2>&1" ||
    fail "the queue user's home folder is offered"
in_vm "smbclient -A /mnt/smbclient.auth //127.0.0.1/infoscreen -d 10 -c ls 2>&1 | grep -q 'Encrypted SMB2 message'" ||
    fail "a client of SMB 3 that offers encryption does not get it"
! in_vm "ln -s /etc /media/share/etc-link 2>/dev/null" || fail "a symbolic link was made through the share"
in_vm "test ! -L /var/lib/infoscreen/etc-link" || fail "a symbolic link stands in the site folder"
echo "the share: signing demanded, nothing listed or reachable without the password, no other share, smbclient's session encrypted, no symbolic link made"
slide_copied /media/share/img share
run_writer board /media/share /var/lib/infoscreen vivod.txt 20
run_writer call /media/share/calls /var/lib/infoscreen/calls call.txt 10 "$call_plays"
before=$(metric "$board_taken")
in_vm "printf 'Окно 7\r\nsmbclient\r\n' > /tmp/vivod.txt && cd /tmp &&
       smbclient //127.0.0.1/infoscreen -A /mnt/smbclient.auth -c 'put vivod.txt' >/dev/null 2>&1" ||
    fail "smbclient cannot put a file"
wait_for 'in_vm "test ! -e /var/lib/infoscreen/vivod.txt"' 30 || fail "the file smbclient put was not taken"
wait_for '[ "$(metric "$board_taken")" -eq $((before + 1)) ]' 60 || fail "smbclient's file not counted once"
echo "smbclient's file taken once"
in_pieces /media/share/vivod.txt /var/lib/infoscreen/vivod.txt 0.6 share
[ "$(show NRestarts)" = 0 ] || fail "the service restarted"
in_vm "umount /media/share"

# 2. The site folder on a network mount. A kept request (a folder that refuses deletes) is
# carried out once. $1: the server's folder, $2: the mount point, $3: the mount's name.
on_a_mount() {
    local server=$1 site=$2 name=$3 before
    restart_with "$site"
    if [ "$name" = cifs ]; then  # mounted from /etc/fstab
        in_vm "systemctl show -P After infoscreen.service" | grep -qw media-site.mount ||
            fail "the service is not ordered after the site folder's mount: $(in_vm 'systemctl show -P After infoscreen.service')"
        echo "cifs: the service ordered after the mount of /etc/fstab, media-site.mount"
    fi
    journal | grep -q "the request folder \"$site\" is on a network file system" ||
        fail "$name: no line on the network file system: $(journal | tail -3)"
    echo "$name: $(journal | grep -o "is on a network file system.*" | tail -1 | cut -c1-160)…"
    run_writer board "$server" "$server" vivod.txt 10
    run_writer call "$server/calls" "$server/calls" call.txt 4 "$call_plays"
    # On the server, where the display sees no writer: a pause shorter than the quiet time.
    in_pieces "$server/vivod.txt" "$server/vivod.txt" 0.1 "$name"
    slide_copied "$server/img" "$name"
    in_vm "chattr +a $server $server/calls"
    before=$(metric "$call_taken")
    board_before=$(metric "$board_taken")
    local played_before
    played_before=$(metric $played)
    in_vm "printf '0\r\n1\r\n' > $server/calls/call.txt"
    in_vm "printf 'Окно 1\r\nkept\r\n' > $server/vivod.txt"
    wait_for '[ "$(metric $played)" -ge $((played_before + 2)) ]' 120 || fail "$name: the kept call was not played"
    holds_for '[ "$(metric $played)" -eq $((played_before + 2)) ] && [ "$(metric "$board_taken")" -le $((board_before + 1)) ]' 20 ||
        fail "$name: a kept request carried out again: $(($(metric $played) - played_before)) sounds"
    [ "$(metric "$call_taken")" -eq $((before + 1)) ] || fail "$name: the kept call was taken $(($(metric "$call_taken") - before)) times"
    journal | grep -q 'cannot delete ".*call.txt' || fail "$name: the kept call is not in the journal"
    in_vm "chattr -a $server $server/calls"
    wait_for 'in_vm "test ! -e $server/calls/call.txt && test ! -e $server/vivod.txt"' 60 ||
        fail "$name: the kept files were not deleted once the folder allowed it"
    echo "$name: a folder that refused deletes: the kept call played once, the board file taken once, both deleted once allowed"
    [ "$name" = nfs ] && server_away "$server" "$site"
    return 0
}
# The file server goes away (nfsd stopped: the hard mount's client retries for ever, and every
# look into the folder hangs). The display goes on (its watchdog would stop a loop that hangs),
# says so once, and takes the next request once the server is back.
server_away() {
    local server=$1 site=$2
    in_vm "systemctl stop nfs-server"
    wait_for 'journal | grep -qF "the request folder \"$site\" does not answer"' 60 ||
        fail "nfs: no line on the folder that does not answer: $(journal | tail -3)"
    holds_for '[ "$(show ActiveState)/$(show SubState)/$(show NRestarts)" = active/running/0 ]' 40 ||
        fail "nfs: with the server away the display did not go on: $(show ActiveState)/$(show SubState), $(show NRestarts) restarts"
    in_vm "systemctl start nfs-server && printf 'Окно 5\r\nback\r\n' > $server/vivod.txt"
    local back=$SECONDS
    wait_for 'in_vm "test ! -e $server/vivod.txt"' 240 ||
        fail "nfs: the board file written once the server was back was not taken"
    journal | grep -qF "the request folder \"$site\" answers again" ||
        fail "nfs: no line on the folder answering again: $(journal | tail -3)"
    echo "nfs: the server away for 40 s: the display went on (no restart), said so once; back, a board file taken $((SECONDS - back)) s after its write"
}
# cifs from /etc/fstab, of a share of its own.
in_vm "mkdir -p /srv/site /media/site && cp -r /usr/share/infoscreen/demo/. /srv/site/ && chown -R infoscreen: /srv/site &&
       printf '[site]\n   path = /srv/site\n   valid users = queue\n   read only = no\n   force user = infoscreen\n' >> /etc/samba/smb.conf &&
       smbcontrol smbd reload-config &&
       echo '//127.0.0.1/site /media/site cifs credentials=/mnt/queue.cred,uid=infoscreen,gid=infoscreen,_netdev 0 0' >> /etc/fstab &&
       systemctl daemon-reload && mount /media/site"
on_a_mount /srv/site /media/site cifs
# NFS, exported by the same machine.
in_vm "mkdir -p /srv/nfs-site /media/nfs-site && cp -r /usr/share/infoscreen/demo/. /srv/nfs-site/ &&
       chown -R infoscreen: /srv/nfs-site &&
       echo '/srv/nfs-site 127.0.0.1(rw,sync,no_subtree_check)' > /etc/exports &&
       systemctl restart nfs-server && exportfs -ra &&
       mount -t nfs 127.0.0.1:/srv/nfs-site /media/nfs-site" || fail "no NFS mount"
on_a_mount /srv/nfs-site /media/nfs-site nfs
[ "$(show NRestarts)" = 0 ] || fail "the service restarted"
echo "4 passed, 0 failed"
