#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing infoscreen need.
# Idempotent: does nothing (and needs no network) when everything is present.
# With "arm64": what building for 64-bit ARM on this PC and running the result under qemu-user
# needs instead (Debian's cross compiler and the arm64 libraries beside the PC's own).
set -euo pipefail
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
if [ "${1:-}" = arm64 ]; then
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
        "${sudo_cmd[@]}" dpkg --add-architecture arm64
    fi
    # libjack-jackd2-dev:arm64 is named so that libsdl2-mixer-dev:arm64 resolves (apt would
    # otherwise pick the PC's JACK for it and give up).
    packages=(
        g++-aarch64-linux-gnu binutils-aarch64-linux-gnu qemu-user-static file
        libsdl2-dev:arm64 libsdl2-ttf-dev:arm64 libsdl2-mixer-dev:arm64 libjack-jackd2-dev:arm64
        libfontconfig-dev:arm64 libjpeg62-turbo-dev:arm64 libsystemd-dev:arm64
        libx11-dev:arm64 libxext-dev:arm64 libxrandr-dev:arm64 libasound2-dev:arm64
        libgtest-dev:arm64
        # The arm64 package on an emulated 64-bit ARM board.
        qemu-system-arm
    )
else
packages=(
    build-essential cmake pkg-config ccache
    libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libfontconfig-dev libjpeg62-turbo-dev
    libsystemd-dev
    fonts-comic-neue fonts-dejavu-core
    libgtest-dev libbenchmark-dev
    xvfb x11-utils xdotool imagemagick sox espeak-ng
    clang clang-format
    dpkg-dev systemd xserver-xorg-core xserver-xorg-video-dummy xinit x11-xserver-utils x11-utils
    libx11-dev libxfixes-dev libxrandr-dev libxdamage-dev libasound2-dev python3
    # The appliance's tests: a Wayland compositor, a nested X server that turns its screen, a
    # booted Debian 12 in a container, Debian's package checker.
    weston xserver-xephyr debootstrap systemd-container lintian
    # promtool checks the metrics file as Prometheus reads it; the screen saver's state.
    prometheus libxss-dev libxext-dev
    # The package on a whole emulated PC (its own kernel, graphics and sound card).
    qemu-system-x86 qemu-utils e2fsprogs
    # Site folders on FUSE file systems (no lease sees their writers) and an exFAT stick.
    fuse3 bindfs exfat-fuse exfatprogs
)
fi
# A fresh machine runs apt by itself soon after boot (apt-daily, unattended-upgrades): its locks
# are waited for, this long at most, and said once.
lock_wait_seconds=${INFOSCREEN_APT_LOCK_WAIT:-900}
package_locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock
    /var/cache/apt/archives/lock)
# True while another process holds one of the package system's locks (dpkg and apt take them
# with fcntl, so they stand in /proc/locks, by device and inode).
package_system_busy() {
    local lock inode
    for lock in "${package_locks[@]}"; do
        inode=$(stat -c %i "$lock" 2>/dev/null) || continue
        if awk -v inode="$inode" '{ split($6, id, ":"); if (id[3] == inode) found = 1 }
            END { exit !found }' /proc/locks; then
            return 0
        fi
    done
    return 1
}
wait_for_package_system() {
    local waited=0
    while package_system_busy; do
        if [ "$waited" -eq 0 ]; then
            echo "install-deps: the package system is busy (another apt-get, apt-daily or" \
                "unattended-upgrades); waiting for it, ${lock_wait_seconds} s at most"
        fi
        if [ "$waited" -ge "$lock_wait_seconds" ]; then
            echo "install-deps: the package system was still busy after ${lock_wait_seconds} s;" \
                "nothing installed (try again once it is done: ps -C apt-get,apt,dpkg,unattended-upgr)" >&2
            exit 1
        fi
        sleep 2
        waited=$((waited + 2))
    done
}
# Runs apt-get, waiting for its locks (taken by someone else in between, too); says what failed.
apt_get() {
    wait_for_package_system
    local status=0
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout="$lock_wait_seconds" \
        "$@" || status=$?
    if [ "$status" -ne 0 ]; then
        echo "install-deps: \"apt-get $*\" failed with status $status (its messages are above)" >&2
        exit "$status"
    fi
}
# Installs those of the named packages that are missing.
install_missing() {
    local missing=() package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    echo "Installing: ${missing[*]}"
    apt_get update -qq
    apt_get install -y -qq --no-install-recommends "${missing[@]}"
}
install_missing "${packages[@]}"
if [ "${1:-}" != arm64 ]; then
    # clang's sanitizer runtime (LeakSanitizer, ThreadSanitizer, libFuzzer) is packaged by the
    # version of the release's clang: 14 on Debian 12, 19 on Debian 13.
    install_missing "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
fi
