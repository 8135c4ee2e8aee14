#!/usr/bin/env bash
# The kiosk package on a whole PC: Debian (RELEASE: bookworm, 12, or trixie, 13) booted by
# qemu-system-x86_64 (TCG, so no KVM is needed) with its own kernel, a virtio-vga graphics card
# driven by kernel mode-setting and an Intel HDA sound card whose output QEMU records into a WAV
# file. With ARCH=arm64, the arm64 package on an emulated 64-bit ARM board instead
# (qemu-system-aarch64's "virt", a Cortex-A72, 1 GiB as a Raspberry Pi 3 has, virtio-gpu on
# PCI). The package is installed without its recommendations, as on an SD card. The graphics
# driver is loaded late, after the service has started (as i915 or amdgpu often are while udev
# goes through the devices at boot), beside a render-only DRM device (vgem, as a Raspberry Pi
# 5's v3d), and the sound card's levels were never set (a fresh install).
# Checks on both: the package installed by apt, the service active with no restart, Xorg on
# the modesetting driver as the user infoscreen, slides in the order of their names (QEMU's
# screendump), a board text shown, a call audible in the recording with a second between its
# sounds, a switch to another virtual terminal and back, the peak memory of the display and of
# Xorg, a call heard where ALSA's default device refuses ordinary samples (as on a Raspberry
# Pi's HDMI), the sound card removed in the middle of a call and back. Then, on the PC: a power
# cut in the middle of a call, and the rest of the call heard after the machine booted again
# with its TV switched off; the TV switched on (the picture fills it), off and on again (back
# without a start of the display); what a steady rotation with metrics and a thumbnail writes
# to the disk (measured).
# $1 is the .deb, $2 the end-to-end tests' audio segment finder. Where no virtual machine can be
# run here, it says so and skips.
set -euo pipefail
DEB=$(readlink -f "$1")
SEGMENTS=$(readlink -f "$2")
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d /tmp/infoscreen-vm-XXXXXX)
source "$HERE/vm_machine.sh"
source "$HERE/../support/colours.sh"

# The package comes on a disk of its own.
mkdir "$WORK/package" "$WORK/package/slides"
cp "$DEB" "$WORK/package/infoscreen.deb"
# Three slides of a colour each, in place of the demo's.
declare -A colour=([red]=e00000 [green]=00c000 [blue]=0000e0)
for name in "${!colour[@]}"; do
    convert -size 1920x1080 "xc:#${colour[$name]}" -quality 90 "$WORK/package/slides/$name.jpg"
done
# Six sounds of a tone each, for the call that a power cut interrupts.
for i in 0 1 2 3 4 5; do
    sox -n -r 44100 -c 1 "$WORK/package/tone$i.wav" synth 0.6 sine $((500 + 100 * i)) 2>/dev/null
done
{
    head -2 "$HERE/../../demo/Settings.ini"
    for i in 0 1 2 3 4 5; do printf 'Tone%d=snd\\tone%d.wav\r\n' "$i" "$i"; done
} >"$WORK/package/Settings.ini"
mkfs.ext4 -q -F -d "$WORK/package" "$WORK/package.img" 64M >/dev/null
boot "$WORK/sound.wav" modprobe.blacklist=virtio_gpu
echo "booted Debian $(in_vm '. /etc/os-release && echo $VERSION_ID') with its own kernel after $((SECONDS - started)) s: $(in_vm uname -r)"

# Installed with apt as an administrator would; every dependency is on the disk already.
in_vm "mount -o ro /dev/vdb /mnt && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends /mnt/infoscreen.deb" \
    >"$WORK/apt.log" 2>&1 || fail "apt-get install: $(tail -5 "$WORK/apt.log")"
[ "$(in_vm systemctl is-enabled infoscreen.service)" = enabled ] || fail "not enabled"
# Lean, as on an SD card: nothing of GTK (SDL's libdecor plugin), no drivers of old X servers.
lean=$(in_vm "dpkg-query -W -f '\${db:Status-Abbrev} \${Package}\n' 'libgtk-3-0*' xserver-xorg-video-all 2>/dev/null | grep '^ii' || true")
[ -z "$lean" ] || fail "installed without recommendations, yet: $lean"
echo "installed without recommendations: $(in_vm "dpkg-query -W -f '\${db:Status-Abbrev} \${Installed-Size}\n' | awk '/^ii/ { n++; kb += \$2 } END { printf \"%d packages, %d MB\", n, kb / 1024 }'")"
# The coloured slides, 4 s each; the folder is listed when the display starts.
in_vm "rm /var/lib/infoscreen/img/* && cp /mnt/slides/*.jpg /var/lib/infoscreen/img/ &&
       sed -i 's/^Interval=[0-9]*/Interval=4/' /var/lib/infoscreen/Settings.ini"

show() {
    in_vm "systemctl show -P $1 infoscreen.service"
}
journal() {
    in_vm "journalctl -b -u infoscreen -o cat --no-pager"
}
# The graphics driver comes after the service, and a render-only DRM device (vgem, as a
# Raspberry Pi 5's v3d) is card0 before it: the launcher waits for a card with connectors
# instead of starting an X server that finds no screen, and hands the X server that one.
in_vm "ls /dev/dri/card* 2>/dev/null" && fail "the graphics driver was loaded already"
in_vm "modprobe vgem && test -e /sys/class/drm/card0 && ! ls -d /sys/class/drm/card0-* 2>/dev/null" ||
    fail "no render-only card0 (vgem)"
in_vm "systemctl start --no-block infoscreen.service"
wait_for 'journal | grep -q "waiting for the graphics driver (no DRM device with connectors yet; render-only: card0)"' 120 ||
    fail "the launcher did not wait for the graphics driver beside the render-only card0: $(journal | tail -3)"
in_vm "modprobe virtio_gpu"
wait_for '[ "$(show ActiveState)/$(show SubState)" = active/running ]' 600 ||
    fail "not running: $(show ActiveState)/$(show SubState)"
echo "active after the graphics driver came $((SECONDS - started)) s after boot"
journal | grep -q "the screen is on /dev/dri/card1 (the DRM device with connectors)" ||
    fail "the launcher did not choose card1: $(journal | grep -i 'screen is on\|waiting' | tail -3)"
in_vm "grep -q 'kmsdev.*/dev/dri/card1\|Opened /dev/dri/card1' /var/log/infoscreen/xorg/Xorg.0.log" ||
    fail "Xorg did not open card1: $(in_vm "grep -i 'dri\|kmsdev' /var/log/infoscreen/xorg/Xorg.0.log | head -5")"
[ "$(show NRestarts)" = 0 ] || fail "the service restarted before the picture came"
echo "the picture on card1 beside the render-only card0, with no restart"
in_vm "grep -q 'modeset(0)' /var/log/infoscreen/xorg/Xorg.0.log" ||
    fail "Xorg does not use the modesetting driver: $(in_vm 'grep -i driver /var/log/infoscreen/xorg/Xorg.0.log | head')"
[ "$(in_vm 'ps -o user= -C Xorg | sort -u')" = infoscreen ] ||
    fail "Xorg does not run as infoscreen: $(in_vm 'ps -o user=,args= -C Xorg')"
main=$(show MainPID)

# What QEMU's screen shows: a copy as PNG, and how many of its pixels are in a colour.
screen() {
    python3 "$HERE/vm_control.py" screendump "$WORK/qmp.sock" "$WORK/screen.ppm" &&
        convert "$WORK/screen.ppm" "$WORK/$1.png"
}
pixels_like() {  # picture, colour, fuzz
    convert "$WORK/$1.png" -fill white -fuzz "$3" +opaque "$2" \
        -format '%[fx:int((1-mean)*w*h+0.5)]' info:
}
not_black() {
    screen "$1" && [ "$(convert "$WORK/$1.png" -format '%[fx:int(mean*1000)]' info:)" -gt 20 ]
}
wait_for 'not_black slide' 120 || fail "nothing on the screen"
cp "$WORK/slide.png" "${E2E_SHOTS:-$WORK}/vm-$arch-slide.png"
echo "a slide on screen $((SECONDS - started)) s after boot: $(identify -format %wx%h "$WORK/slide.png")"

# The slides come in the order of their names (not ext4's order of the folder, a hash): watched
# at the centre of the screen until four changes were seen.
order=($(printf '%s\n' "${!colour[@]}" | sort))
seen=()
watch_slides() {
    local centre name
    screen slide || return 1
    centre=$(convert "$WORK/slide.png" -gravity center -crop 1x1+0+0 +repage \
        -format '%[hex:p{0,0}]' info: | cut -c1-6 | tr 'A-F' 'a-f')
    for name in "${order[@]}"; do
        if near "$centre" "${colour[$name]}"; then
            [ ${#seen[@]} -gt 0 ] && [ "${seen[-1]}" = "$name" ] || seen+=("$name")
        fi
    done
    [ ${#seen[@]} -ge 5 ]
}
wait_for watch_slides 120 || fail "too few slides seen: ${seen[*]}"
next_of() {
    local i
    for i in 0 1 2; do
        [ "${order[$i]}" != "$1" ] || echo "${order[$(((i + 1) % 3))]}"
    done
}
for i in 1 2 3 4; do
    [ "${seen[$i]}" = "$(next_of "${seen[$((i - 1))]}")" ] ||
        fail "the slides came as ${seen[*]}, not in the order of their names"
done
echo "the slides in the order of their names: ${seen[*]}"

in_vm "runuser -u infoscreen -- infoscreen-announce /var/lib/infoscreen 'Талон A-015' 'Окно 3'"
wait_for 'in_vm "test ! -e /var/lib/infoscreen/vivod.txt"' 30 || fail "the board file was not taken"
# The board's letters are in the desktop colour, navy.
wait_for 'screen board && [ "$(pixels_like board "#0b2a5b" 12%)" -gt 2000 ]' 60 ||
    fail "no board text on screen"
cp "$WORK/board.png" "${E2E_SHOTS:-$WORK}/vm-board.png"
echo "the board text on screen"

# A call of two sounds into a sound card whose levels nobody set: audible in the recording,
# one after the other with a second's pause.
recorded() {  # the WAV file, default the first boot's
    tail -c +45 "${1:-$WORK/sound.wav}" >"$WORK/sound.raw" && "$SEGMENTS" "$WORK/sound.raw"
}
in_vm "runuser -u infoscreen -- infoscreen-announce /var/lib/infoscreen --call 0 1"
wait_for '[ "$(recorded | wc -l)" -ge 2 ]' 120 ||
    fail "the call is not heard: $(recorded | wc -l) sounds recorded; $(in_vm 'amixer get Master 2>&1 | tail -2')"
recorded | head -2 | tee "$WORK/segments.txt"
read -r _ end1 _ < <(sed -n 1p "$WORK/segments.txt")
read -r start2 _ _ < <(sed -n 2p "$WORK/segments.txt")
gap=$((start2 - end1))
[ "$gap" -ge 800 ] && [ "$gap" -le 3000 ] || fail "$gap ms between the sounds, not about a second"
echo "a call heard: two sounds $gap ms apart"

# An administrator walks up with a keyboard: Ctrl+Alt+F1 reaches the text console (the X server
# of a lean install has its keyboard), Ctrl+Alt+F7 brings the display back, the same process.
switch_to() {
    python3 "$HERE/vm_control.py" keys "$WORK/qmp.sock" "ctrl-alt-f$1"
}
active_terminal() {
    in_vm "cat /sys/class/tty/tty0/active"
}
switch_to 1 || fail "no Ctrl+Alt+F1"
wait_for '[ "$(active_terminal)" = tty1 ]' 30 ||
    fail "Ctrl+Alt+F1 did not reach the console: $(active_terminal); $(in_vm "grep -i -E 'input driver|keyboard' /var/log/infoscreen/xorg/Xorg.0.log | tail -5")"
switch_to 7 || fail "no Ctrl+Alt+F7"
wait_for '[ "$(active_terminal)" = tty7 ] && not_black back' 60 ||
    fail "nothing on screen after Ctrl+Alt+F7: $(active_terminal)"
[ "$(show MainPID)" = "$main" ] && [ "$(show NRestarts)" = 0 ] && [ "$(show SubState)" = running ] ||
    fail "restarted: MainPID $(show MainPID) (was $main), NRestarts $(show NRestarts)"
echo "Ctrl+Alt+F1 reached the console ($(in_vm "grep -m1 -o 'Using input driver .libinput. for .[A-Za-z0-9 ]*[Kk]eyboard' /var/log/infoscreen/xorg/Xorg.0.log")), Ctrl+Alt+F7 brought the display back: the same process, no restart"

# The most the display and Xorg have held so far (slides, a board text, a call).
peak_memory() {  # program
    in_vm "awk '/^VmHWM/ { print int(\$2 / 1024) \" MB\" }' /proc/\$(pgrep -o -x $1)/status"
}
echo "peak memory: infoscreen $(peak_memory infoscreen), Xorg $(peak_memory Xorg), in $(in_vm "free -m | awk '/^Mem/ { print \$2 }'") MB"

# A card whose default device takes IEC958 subframes only, as a Raspberry Pi's HDMI does
# (ALSA's hw plugin restricted to that format): the display finds the card's device that
# converts, says so once, and the call is heard.
# (Metrics for node_exporter from here on, for the sound card's going below.)
in_vm "printf 'pcm.!default { type hw card 0 format IEC958_SUBFRAME_LE }\n' > /etc/asound.conf &&
       mkdir -p /var/lib/prometheus/node-exporter && systemctl restart infoscreen.service"
wait_for '[ "$(show ActiveState)/$(show SubState)" = active/running ]' 300 ||
    fail "not running after the sound card's new default"
main=$(show MainPID)
heard_so_far=$(recorded | wc -l)
in_vm "runuser -u infoscreen -- infoscreen-announce /var/lib/infoscreen --call 0 1"
wait_for '[ "$(recorded | wc -l)" -ge $((heard_so_far + 2)) ]' 120 ||
    fail "the call is not heard through a default device that refuses it: $(journal | tail -3)"
fallback=$(journal | grep "ALSA's default sound device refuses the sound" | tail -1)
[[ "$fallback" == *"it plays on plughw:CARD="* ]] || fail "which device plays is not said: $fallback"
echo "a default device for IEC958 subframes only: ${fallback##*: }, the call heard"
in_vm "rm /etc/asound.conf"

# The sound card goes in the middle of a call (a TV with the HDMI sound unplugged; here the
# card's PCI device removed) and comes back: one line says so, the call keeps its pace with the
# sounds not heard counted as failures, the display goes on, and once the card is back the next
# call is heard.
card=$(in_vm "readlink -f /sys/class/sound/card0/device") || fail "no sound card"
metric() {
    in_vm "awk '\$1 == \"$1\" { print \$2 }' /run/infoscreen-metrics/infoscreen.prom"
}
sounds_so_far() {
    echo $(($(metric infoscreen_sounds_played_total) + $(metric infoscreen_sound_failures_total)))
}
wait_for 'in_vm "test -s /run/infoscreen-metrics/infoscreen.prom"' 120 || fail "no metrics"
said_gone=$(journal | grep -c "no sound device opens" || true)
heard_so_far=$(recorded | wc -l)
sounds_before=$(sounds_so_far)
failed_before=$(metric infoscreen_sound_failures_total)
in_vm "runuser -u infoscreen -- infoscreen-announce /var/lib/infoscreen --call 1 2 3 1"
wait_for '[ "$(recorded | wc -l)" -gt "$heard_so_far" ]' 120 || fail "the call is not heard"
# The kernel lets the card go once its device is closed (at the next sound): the writing waits
# in a unit of its own.
in_vm "systemd-run --quiet sh -c 'echo 1 > $card/remove'"
wait_for '[ "$(journal | grep -c "no sound device opens")" -gt "$said_gone" ]' 60 ||
    fail "the card's going is not said: $(journal | tail -3)"
# The device the program chose is not named as the site's own AUDIODEV (none is set here).
gone=$(journal | grep "no sound device opens" | tail -1)
[[ "$gone" != *AUDIODEV=* ]] || fail "a device the program chose is said to be the site's: $gone"
wait_for 'in_vm "test ! -e $card"' 60 || fail "the sound card was not removed"
# The call runs out, its last sounds counted as failures, before the card comes back.
wait_for '[ "$(sounds_so_far)" -ge $((sounds_before + 4)) ]' 120 ||
    fail "the call did not run out: $(($(sounds_so_far) - sounds_before)) of its 4 sounds done"
failed=$(($(metric infoscreen_sound_failures_total) - failed_before))
[ "$failed" -ge 1 ] || fail "no sound counted as a failure"
in_vm "echo 1 > /sys/bus/pci/rescan"
wait_for 'in_vm "test -e /sys/class/sound/card0"' 60 || fail "the sound card did not come back"
heard_so_far=$(recorded | wc -l)
in_vm "runuser -u infoscreen -- infoscreen-announce /var/lib/infoscreen --call 0 1"
wait_for '[ "$(recorded | wc -l)" -ge $((heard_so_far + 2)) ]' 120 ||
    fail "no call heard once the card was back: $(journal | tail -3)"
[ "$(journal | grep -c "no sound device opens")" = $((said_gone + 1)) ] ||
    fail "the card's going was said more than once: $(journal | grep "no sound device opens")"
journal | grep -q "the sound device plays again" || fail "the card's coming back is not said"
[ "$(show MainPID)" = "$main" ] && [ "$(show NRestarts)" = 0 ] ||
    fail "restarted: MainPID $(show MainPID) (was $main), NRestarts $(show NRestarts)"
echo "the sound card gone in the middle of a call: $failed of its 4 sounds failures, said once ($(journal | grep "no sound device opens" | tail -1 | cut -c1-120)…), the display went on, a call heard once it was back"

if [ "$arch" != amd64 ]; then
    # The rest (a power cut, the TV, the disk's writes) is the same program as on the PC.
    echo "3 passed, 0 failed"
    exit 0
fi

# The power cut: QEMU ends in the middle of a call of six sounds, with nothing of the machine
# shut down or written back, and the machine boots again from the same disk. The rest of the
# call is heard from the card after the boot, at most the sound cut off twice, and the service
# is active without a restart.
# (The site's own files are put on the disk at once: a power cut would take them too.)
# vgem is loaded at the next boot too, beside the graphics driver: both are there as X starts.
in_vm "cp /mnt/tone*.wav /var/lib/infoscreen/snd/ &&
       cat /mnt/Settings.ini > /var/lib/infoscreen/Settings.ini &&
       echo vgem > /etc/modules-load.d/infoscreen-test-vgem.conf && sync &&
       systemctl restart infoscreen.service"
wait_for '[ "$(show ActiveState)/$(show SubState)" = active/running ]' 300 ||
    fail "not running after the new settings"
# The sounds heard whole, by tone: the stretches of one tone less than half a second apart
# (the emulated card can break a sound up) that add up to 0.4 s of its 0.6 s at least.
whole_tones() {
    awk '{ tone = int(($3 - 500) / 100 + 0.5) }
         seen && tone == last && $1 - end < 500 { heard += $2 - $1; end = $2; next }
         { if (seen && heard >= 400) printf "%d ", last; seen = 1; last = tone; heard = $2 - $1; end = $2 }
         END { if (seen && heard >= 400) printf "%d ", last }'
}
# The tones heard whole in the WAV file $1 from byte $2 on (the start of a frame).
tones_from() {
    tail -c +"$2" "$1" >"$WORK/part.raw" && "$SEGMENTS" "$WORK/part.raw" | whole_tones
}
from=$((45 + ($(stat -c %s "$WORK/sound.wav") - 44) / 4 * 4))
in_vm "runuser -u infoscreen -- infoscreen-announce /var/lib/infoscreen --call 0 1 2 3 4 5"
wait_for '[ "$(tones_from "$WORK/sound.wav" $from | wc -w)" -ge 2 ]' 120 ||
    fail "the six sounds do not play"
kill -KILL "$QEMU_PID"  # the plug pulled: nothing of the guest's memory reaches its disk
wait "$QEMU_PID" 2>/dev/null || true
QEMU_PID=""
heard_before=$(tones_from "$WORK/sound.wav" $from)
echo "power cut after: $heard_before"
# It boots again before its TV is switched on: the output disconnected (the kernel's video=),
# as in the morning at a site. The call must be heard all the same.
boot "$WORK/sound-after.wav" "video=Virtual-1:d"
echo "booted again, with no TV, after $((SECONDS - started)) s"
wait_for '[ "$(tones_from "$WORK/sound-after.wav" 45 | awk "{ print \$NF }")" = 5 ]' 600 ||
    fail "the rest of the call is not heard after the boot: $(tones_from "$WORK/sound-after.wav" 45)"
heard_after=$(tones_from "$WORK/sound-after.wav" 45)
echo "after the boot: $heard_after"
all=" $heard_before$heard_after"
for tone in 0 1 2 3 4 5; do
    [[ "$all" == *" $tone "* ]] || fail "sound $tone was never heard whole: $all"
done
[ "$(echo $all | wc -w)" -le 7 ] || fail "more than one sound heard twice: $all"
# Said once the run is over, after the pause that follows the last sound.
wait_for 'journal | grep -q "the rest of a call taken before the restart"' 60 ||
    fail "the journal does not say that the rest of a call was taken"
[ "$(show ActiveState)/$(show SubState)" = active/running ] && [ "$(show NRestarts)" = 0 ] ||
    fail "after the boot: $(show ActiveState)/$(show SubState), NRestarts $(show NRestarts)"
echo "after a power cut the rest of the call was heard, the service active without a restart"
screen_card=$(in_vm "ls -d /sys/class/drm/card[0-9]*-* | head -1 | sed 's|.*/||; s|-.*||'")
journal | grep -q "the screen is on /dev/dri/$screen_card (the DRM device with connectors)" ||
    fail "with vgem and the graphics driver both there, the launcher did not choose $screen_card: $(journal | grep 'screen is on' | tail -2)"
echo "with a render-only card beside it at the start: the picture on $screen_card ($(in_vm 'ls /sys/class/drm | grep -c "^card[0-9]*$"') cards)"

# The TV is switched on: the kiosk sets its mode, and the display, laid out for the X server's
# screen without an output, starts again for the TV's size. Then off and on again: the picture
# comes back by itself, with no start of the display. The connector's state is forced through
# sysfs; the kernel sends no hot-plug event for that, so the test sends the one an HDMI plug
# makes the kernel send (a "change" of the card with HOTPLUG=1; a synthetic event carries its
# arguments as SYNTH_ARG_*, which a udev rule turns back).
journal | grep -q "no TV is connected" || fail "the kiosk did not say that no TV is connected"
connector=$(in_vm "ls -d /sys/class/drm/card*-Virtual-1") || fail "no connector Virtual-1"
in_vm "mkdir -p /run/udev/rules.d &&
       echo 'ACTION==\"change\", SUBSYSTEM==\"drm\", ENV{SYNTH_ARG_HOTPLUG}==\"1\", ENV{HOTPLUG}=\"1\"' \
           > /run/udev/rules.d/99-hotplug-test.rules && udevadm control --reload"
plug() {  # on or off
    in_vm "echo $1 > $connector/status &&
           echo \"change \$(cat /proc/sys/kernel/random/uuid) HOTPLUG=1\" > ${connector%-Virtual-1}/uevent"
}
# The screen is filled: its far corner shows the background, not the black of an empty screen.
filled() {
    screen "$1" &&
        [ "$(convert "$WORK/$1.png" -gravity southeast -crop 32x32+0+0 -format '%[fx:int(mean*1000)]' info:)" -gt 40 ]
}
filled tv-off && fail "a picture on the screen with no TV connected"
display_pid() {
    in_vm "pgrep -u infoscreen -x infoscreen"
}
switched_on=$SECONDS
plug on
wait_for 'filled tv-on' 120 || fail "no picture filling the screen after the TV came: $(journal | tail -5)"
echo "the TV switched on: the picture fills its $(identify -format %wx%h "$WORK/tv-on.png") after $((SECONDS - switched_on)) s"
cp "$WORK/tv-on.png" "${E2E_SHOTS:-$WORK}/vm-tv-on.png"
journal | grep -q "it starts again for it" || fail "the display was not started again for the TV"
displays=$(display_pid)
restarts=$(journal | grep -c "starts again" || true)
plug off
wait_for '[ "$(journal | grep -c "no TV is connected")" -ge 2 ]' 60 ||
    fail "the TV switched off was not seen: $(journal | tail -3)"
switched_on=$SECONDS
plug on
wait_for 'filled tv-again' 120 || fail "no picture after the TV was switched off and on"
echo "off and on again: the picture back after $((SECONDS - switched_on)) s"
[ "$(display_pid)" = "$displays" ] && [ "$(journal | grep -c "starts again" || true)" = "$restarts" ] ||
    fail "the display was started again for a TV with the same mode"
[ "$(show NRestarts)" = 0 ] || fail "the service restarted: NRestarts $(show NRestarts)"

# An SD card is not worn while nothing changes: with metrics for node_exporter and a thumbnail
# in memory, a steady rotation writes next to nothing to the root disk. (Sectors of 512 bytes
# written to vda, /proc/diskstats' tenth field, over a minute once the start is over.)
in_vm "mkdir -p /var/lib/prometheus/node-exporter &&
       sed -i -e 's|^INFOSCREEN_THUMBNAIL=.*|INFOSCREEN_THUMBNAIL=/run/infoscreen-metrics/screen.jpg|' \
           -e 's|^INFOSCREEN_THUMBNAIL_SECONDS=.*|INFOSCREEN_THUMBNAIL_SECONDS=60|' /etc/default/infoscreen &&
       systemctl restart infoscreen.service"
wait_for 'in_vm "test -s /run/infoscreen-metrics/infoscreen.prom && test -s /run/infoscreen-metrics/screen.jpg"' 180 ||
    fail "no metrics or thumbnail under /run: $(journal | tail -3)"
[ "$(in_vm "readlink /var/lib/prometheus/node-exporter/infoscreen.prom")" = /run/infoscreen-metrics/infoscreen.prom ] ||
    fail "node_exporter's folder has no link to the metrics in memory"
written_sectors() {
    in_vm "awk '\$3 == \"vda\" { print \$10 }' /proc/diskstats"
}
# The test's own agent logs every command it runs into the journal, which would be most of
# what is written: it is quieted (LogLevelMax) for the measure, and what the start wrote is
# put on the disk first.
agent_pid=$(in_vm "systemctl show -P MainPID qemu-guest-agent")
in_vm "mkdir -p /run/systemd/system/qemu-guest-agent.service.d &&
       printf '[Service]\nLogLevelMax=notice\n' > /run/systemd/system/qemu-guest-agent.service.d/quiet.conf &&
       systemctl daemon-reload && systemd-run --quiet --on-active=1 systemctl restart qemu-guest-agent"
wait_for '[ "$(in_vm "systemctl show -P MainPID qemu-guest-agent" 2>/dev/null)" != "$agent_pid" ] &&
          in_vm true 2>/dev/null' 120 || fail "the agent did not come back quiet"
in_vm "sync && journalctl --sync && sync"
before=$(written_sectors)
sleep 60  # the stretch measured, not a wait for a condition
after=$(written_sectors)
echo "written to the root disk in a minute of slides with metrics and a thumbnail: $(((after - before) * 512 / 1024)) KiB"
echo "4 passed, 0 failed"
