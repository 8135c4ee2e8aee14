#!/usr/bin/env bash
# Prints the path of a Debian 12 root file system that boots with systemd and already holds
# what the infoscreen package needs and recommends, so that installing the package inside it
# downloads nothing. Made with debootstrap once and kept under /var/cache (about 600 MB); made
# again when the list below changes. ARCH=arm64 makes one for arm64, whose programs run under
# qemu-user (binfmt_misc) while it is made: slow, once.
set -euo pipefail
packages=(
    systemd systemd-sysv dbus libpam-systemd apt adduser procps
    # The package's dependencies and its recommendations with theirs, as apt would bring them
    # on a kiosk PC; the dummy video driver stands in for a graphics card.
    xserver-xorg xserver-xorg-core xserver-xorg-video-all xserver-xorg-input-all
    xserver-xorg-video-dummy xserver-xorg-legacy xinit xauth x11-xserver-utils alsa-utils
    fonts-comic-neue fonts-dejavu-core
    libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libjpeg62-turbo libfontconfig1 libsystemd0
    # The test's own look at the screen from inside (xwd) and a foreign user's try (xdpyinfo).
    x11-apps x11-utils
)
cache=${INFOSCREEN_ROOTFS_CACHE:-/var/cache/infoscreen-tests}
arch=${ARCH:-$(dpkg --print-architecture)}
if [ "$arch" = "$(dpkg --print-architecture)" ]; then
    key=$(printf '%s\n' "${packages[@]}" | sha256sum | cut -c1-12)
    root="$cache/bookworm-$key"
else
    key=$( (printf '%s\n' "${packages[@]}"; echo "$arch") | sha256sum | cut -c1-12)
    root="$cache/bookworm-$arch-$key"
fi
if [ -e "$root/.complete" ]; then
    echo "$root"
    exit 0
fi
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
rm -rf "$root" "$root.partial"
mkdir -p "$cache"
echo "making a Debian 12 root file system in $root (once)" >&2
source "$(dirname "$0")/foreign_arch.sh"
run_programs_of "$arch"
debootstrap --arch="$arch" --variant=minbase --include=systemd,systemd-sysv,dbus bookworm \
    "$root.partial" "$mirror" >&2
# Recommends too, as an administrator's plain "apt-get install" would.
chroot "$root.partial" /usr/bin/env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q -o Dpkg::Use-Pty=0 "${packages[@]}" >&2
chroot "$root.partial" apt-get clean
echo infoscreen-test > "$root.partial/etc/hostname"
touch "$root.partial/.complete"
mv "$root.partial" "$root"
echo "$root"
