#!/usr/bin/env bash
# The README's test command on a fresh Debian 13 (trixie, as Raspberry Pi OS has it): a minimal
# root of that release (debootstrap --variant=minbase, made once and kept under /var/cache), the
# tree copied in as a clone has it, and in that root (systemd-nspawn) "./test build tests":
# scripts/install-deps.sh installs what the release lacks, as on a new machine, then the build
# with the release's compiler and every warning an error, the unit and scenario tests and the
# tree's rules. The root keeps what was installed: a later run installs only what the list
# gained. RELEASE chooses another release.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
TREE=$(cd "$HERE/../.." && pwd)
source "$HERE/../support/skip.sh"
release=${RELEASE:-trixie}
cache=${INFOSCREEN_ROOTFS_CACHE:-/var/cache/infoscreen-tests}
root="$cache/$release-source-build"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[ "$(id -u)" -eq 0 ] || skip "making a root file system needs root"
command -v systemd-nspawn >/dev/null || skip "systemd-nspawn is missing (systemd-container)"
if [ ! -e "$root/.complete" ]; then
    echo "making a minimal Debian $release root in $root (once)"
    rm -rf "$root" "$root.partial"
    mkdir -p "$cache"
    debootstrap --variant=minbase "$release" "$root.partial" \
        "${DEBIAN_MIRROR:-http://deb.debian.org/debian}" >"$cache/$release-source-build.log" 2>&1 ||
        fail "debootstrap $release: $(tail -3 "$cache/$release-source-build.log")"
    touch "$root.partial/.complete"
    mv "$root.partial" "$root"
fi
# The tracked files and the new ones not ignored: what a clone of this work would hold.
rm -rf "$root/src"
mkdir "$root/src"
(cd "$TREE" && git ls-files -z -c -o --exclude-standard | xargs -0 -r stat --printf='%n\0' 2>/dev/null |
    tar --null -T - -cf -) | tar -C "$root/src" -xf -
echo "Debian $(cat "$root/etc/debian_version") in $root: ./test build tests"
# No host service manager here: no machine registration and no scope of its own.
status=0
systemd-nspawn -q -D "$root" --register=no --keep-unit --resolv-conf=copy-host \
    --setenv=CI="${CI:-}" --chdir=/src -- ./test build tests </dev/null || status=$?
rm -rf "$root/src"
[ "$status" -eq 0 ] || fail "./test build tests on Debian $release ended with status $status"
