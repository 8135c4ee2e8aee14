#!/usr/bin/env bash
# The Debian package ($1): it holds what a kiosk PC needs, names its dependencies, lintian finds
# no error in it, its unit passes systemd's own check and keeps the sandbox's exposure low, and
# its launcher says clearly what is missing.
set -euo pipefail
deb=$(readlink -f "$1")
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
WORK=$(mktemp -d /tmp/infoscreen-package-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
[[ $(basename "$deb") =~ ^infoscreen_[0-9.]+_[a-z0-9]+\.deb$ ]] || fail "package name $(basename "$deb")"
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/infoscreen ./usr/bin/infoscreen-announce \
    ./usr/lib/systemd/system/infoscreen.service ./usr/lib/infoscreen/infoscreen-launcher \
    ./usr/lib/infoscreen/infoscreen-session ./usr/lib/infoscreen/infoscreen-tv \
    ./etc/default/infoscreen \
    ./usr/share/infoscreen/demo/Settings.ini ./usr/share/infoscreen/demo/bg.jpg \
    ./usr/share/doc/infoscreen/copyright ./usr/share/doc/infoscreen/changelog.gz \
    ./usr/share/man/man1/infoscreen.1.gz; do
    grep -qx "$path" <<<"$files" || fail "$path is not in the package"
done
info=$(dpkg-deb --info "$deb")
echo "$info" | grep -E '^ (Depends|Recommends|Installed-Size):'
for library in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libjpeg62-turbo libsystemd0; do
    grep -q "Depends:.*$library" <<<"$info" || fail "no dependency on $library"
done
for needed in xserver-xorg-core xserver-xorg-input-libinput xinit xauth alsa-utils fonts-comic-neue; do
    grep -q "^ Depends:.*\<$needed\>" <<<"$info" || fail "$needed is no dependency: a lean install would lack it"
done
for script in postinst prerm postrm; do
    grep -qx " *[0-9]* bytes, *[0-9]* lines *\* *$script .*" <<<"$info" || fail "no $script"
done

# lintian: no error; the warnings it still gives are none (each would be named in the README).
lintian --fail-on error,warning "$deb" || fail "lintian"

root="$WORK/root"
dpkg-deb -x "$deb" "$root"
if command -v systemd-analyze >/dev/null; then
    # Checked with the launcher where the package puts it, here under $root.
    sed "s|/usr/lib/infoscreen/|$root/usr/lib/infoscreen/|" \
        "$root/usr/lib/systemd/system/infoscreen.service" >"$WORK/infoscreen.service"
    systemd-analyze verify "$WORK/infoscreen.service" || fail "systemd-analyze rejects the unit"
    # Exposure 0 to 10 in tenths; the sandbox brought it from 9.4 to under 2.
    exposure=$(systemd-analyze security --offline=true --threshold=25 \
        "$WORK/infoscreen.service") || fail "the unit's sandbox got weaker: $(tail -1 <<<"$exposure")"
    tail -1 <<<"$exposure"
fi

launcher="$root/usr/lib/infoscreen/infoscreen-launcher"
set +e
message=$(SITE_DIR="$WORK/no-such-folder" "$launcher" 2>&1)
status=$?
set -e
[ "$status" -ne 0 ] || fail "a missing site folder did not fail"
grep -q "site folder $WORK/no-such-folder does not exist" <<<"$message" || fail "unclear: $message"
mkdir "$WORK/site"
set +e
message=$(SITE_DIR="$WORK/site" XORG="" PATH=/nonexistent /bin/sh "$launcher" 2>&1)
set -e
grep -q "apt-get install xserver-xorg xinit" <<<"$message" || fail "no package named: $message"
echo "1 passed, 0 failed"
