#!/usr/bin/env bash
# Prints the path of a Debian root file system that boots with systemd and already holds what
# the infoscreen package needs, so that installing the package inside it downloads nothing.
# Made with debootstrap once and kept under /var/cache (about 600 MB); made again when the list
# below changes. RELEASE chooses the release (bookworm, Debian 12, by default; trixie, Debian
# 13). LEAN=1 makes one with the package's dependencies alone, installed without
# recommendations, as "apt-get install --no-install-recommends" leaves an SD card; otherwise
# its recommendations are there too, as an administrator's plain "apt-get install" brings them.
# ARCH=arm64 makes one for arm64, whose programs run under qemu-user (binfmt_misc) while it is
# made: slow, once.
set -euo pipefail
release=${RELEASE:-bookworm}
lean=${LEAN:-}
packages=(
    systemd systemd-sysv dbus libpam-systemd apt adduser procps
    # What the package depends on.
    xserver-xorg-core xserver-xorg-input-libinput xinit xauth x11-xserver-utils alsa-utils
    fonts-comic-neue fonts-dejavu-core
    libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libjpeg62-turbo libfontconfig1 libsystemd0
)
if [ -z "$lean" ]; then
    packages+=(
        # Its recommendations with theirs; the dummy video driver stands in for a graphics card.
        xserver-xorg xserver-xorg-video-all xserver-xorg-input-all xserver-xorg-video-dummy
        xserver-xorg-legacy
        # The test's own look at the screen from inside (xwd) and a foreign user's try (xdpyinfo).
        x11-apps x11-utils
    )
fi
cache=${INFOSCREEN_ROOTFS_CACHE:-/var/cache/infoscreen-tests}
arch=${ARCH:-$(dpkg --print-architecture)}
key=$( (printf '%s\n' "${packages[@]}"; echo "$release $lean"; [ "$arch" = "$(dpkg --print-architecture)" ] || echo "$arch") |
    sha256sum | cut -c1-12)
root="$cache/$release${lean:+-lean}-$arch-$key"
# One maker at a time (two stages run side by side would pull the tree from under each other).
mkdir -p "$cache"
exec 9>"$root.lock"
flock 9
if [ -e "$root/.complete" ]; then
    echo "$root"
    exit 0
fi
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
rm -rf "$root" "$root.partial"
echo "making a Debian $release${lean:+ (lean)} root file system in $root (once)" >&2
source "$(dirname "$0")/foreign_arch.sh"
run_programs_of "$arch"
debootstrap --arch="$arch" --variant=minbase --include=systemd,systemd-sysv,dbus "$release" \
    "$root.partial" "$mirror" >&2
chroot "$root.partial" /usr/bin/env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q -o Dpkg::Use-Pty=0 ${lean:+--no-install-recommends} "${packages[@]}" >&2
chroot "$root.partial" apt-get clean
echo infoscreen-test > "$root.partial/etc/hostname"
touch "$root.partial/.complete"
mv "$root.partial" "$root"
echo "$root"
