#!/usr/bin/env bash
# The site changes its slides while the display runs, as a Windows PC does over the share: a
# 2 MB slide copied slowly in place (64 KiB every 100 ms, the file held open meanwhile), a copy
# cut off halfway, a slide deleted, one renamed; on a local folder and on a FUSE mount (bindfs:
# no lease sees a writer there, so the quiet rule must). Every screenshot meanwhile is checked
# for half a picture (the top and the bottom of the slide view differ). Following the folder
# (the kiosk's setting): no error report, the rotation goes on, each skipped file said once;
# run bare: a slide held open by its writer is reported as the rules say, never shown half.
source "$(dirname "$0")/common.sh"
start_x 640x480
export INFOSCREEN_REPORT_SECONDS=1

# Samples of the slide view's top and bottom, a screenshot each: fails on a half picture.
HALF_CHECKS=0
check_whole() {
    import -window root "$WORK/whole.png" 2>/dev/null || return 0
    local top bottom
    # The mean of a patch at the top and one at the bottom: the slides are noisy, grey is not.
    top=$(convert "$WORK/whole.png" -crop 64x8+288+42 +repage -resize '1x1!' -format '%[hex:p{0,0}]' info:)
    bottom=$(convert "$WORK/whole.png" -crop 64x8+288+416 +repage -resize '1x1!' -format '%[hex:p{0,0}]' info:)
    top=$(tr 'A-F' 'a-f' <<<"${top:0:6}") bottom=$(tr 'A-F' 'a-f' <<<"${bottom:0:6}")
    HALF_CHECKS=$((HALF_CHECKS + 1))
    if ! near "$top" "$bottom"; then
        cp "$WORK/whole.png" "/tmp/infoscreen-half-picture-$$.png"
        fail "half a picture on screen: top $top, bottom $bottom (/tmp/infoscreen-half-picture-$$.png)"
    fi
}
# Checks every screenshot while the command runs, and for $2 seconds after.
watch_while() {
    local command=$1 after=$2
    bash -c "$command" &
    local writer=$!
    while kill -0 "$writer" 2>/dev/null; do check_whole; done
    wait "$writer" || fail "the writer failed: $command"
    local until=$((SECONDS + after))
    while [ "$SECONDS" -lt "$until" ]; do check_whole; done
}
# Copies $1 to $2 in place, 64 KiB every 100 ms, the file open for writing all the while;
# with $3, only that many bytes (a copy cut off).
SLOW_COPY='import sys, time
source, target = sys.argv[1], sys.argv[2]
data = open(source, "rb").read()
if len(sys.argv) > 3:
    data = data[: int(sys.argv[3])]
with open(target, "wb") as out:
    for at in range(0, len(data), 65536):
        out.write(data[at : at + 65536])
        out.flush()
        time.sleep(0.1)'
slow_copy() { python3 -c "$SLOW_COPY" "$@"; }
export SLOW_COPY
export -f slow_copy

# Left of the middle, where no error report covers the slide.
shows() { wait_for "near \"\$(pixel 40 240)\" $1" "$2"; }
said_once() {
    local count
    count=$(grep -c -F "$1" "$WORK/app.log" || true)
    [ "$count" = 1 ] || fail "\"$1\" said $count times"
}

convert -size 1400x1050 xc:'#c000c0' -attenuate 1.5 +noise Gaussian -quality 95 "$WORK/big.jpg"
convert -size 1400x1050 xc:'#00c0c0' -attenuate 1.5 +noise Gaussian -quality 95 "$WORK/cut.jpg"
echo "slides of $(stat -c %s "$WORK/big.jpg") bytes"

# A site folder at $1 with two small slides (and b.jpg, a copy of $2, when given); the program
# started in it.
start_site() {
    HALF_CHECKS=0
    mkdir -p "$1"
    cd "$1"
    convert -size 192x108 xc:'#336699' -quality 95 bg.jpg
    convert -size 192x108 xc:'#ffffee' -quality 95 ramka.jpg
    printf 'CallFile=call.txt\r\nInterval=1\r\n' > Settings.ini
    mkdir -p img
    convert -size 64x48 xc:'#e00000' -quality 95 img/a.jpg
    convert -size 64x48 xc:'#0000e0' -quality 95 img/c.jpg
    [ -z "${2:-}" ] || cp "$2" img/b.jpg
    "$BINARY" > "$WORK/app.log" 2>&1 &
    APP_PID=$!
    shows e00000 20 || fail "no first slide"
}
stop_site() {
    kill "$APP_PID"
    wait "$APP_PID" || true
    APP_PID=""
    cd "$WORK"
}

passed=0
# $1: the site folder; $2: what it is, for the messages.
follow_the_folder() {
    local site=$1 where=$2
    export INFOSCREEN_SLIDES_FOLLOW_FOLDER=yes
    start_site "$site"
    # Added by a slow copy: shown once whole, never half before.
    watch_while "slow_copy '$WORK/big.jpg' '$site/img/b.jpg'" 0
    wait_for 'check_whole; near "$(pixel 40 240)" c000c0' 20 || fail "$where: the added slide never showed"
    # A copy cut off: skipped at every turn, said once.
    watch_while "slow_copy '$WORK/cut.jpg' '$site/img/d.jpg' $(($(stat -c %s "$WORK/cut.jpg") / 2))" 6
    said_once 'the slide "img/d.jpg" is skipped until it can be shown: Premature end of JPEG file'
    # Deleted: out of the rotation; renamed: in under its new name.
    rm "$site/img/b.jpg"
    mv "$site/img/c.jpg" "$site/img/e.jpg"
    watch_while true 4
    ! grep -qE "^infoscreen: (Cannot open|JPEG error|Unknown picture)" "$WORK/app.log" ||
        fail "$where: an error report: $(cat "$WORK/app.log")"
    shows 0000e0 10 || fail "$where: the renamed slide never showed"
    stop_site
    unset INFOSCREEN_SLIDES_FOLLOW_FOLDER
    echo "$where, following the folder: whole pictures in $HALF_CHECKS screenshots, no report"
    passed=$((passed + 1))
}

# Run bare: a slide replaced by a slow copy is reported while its writer holds it (locally,
# the lease sees the writer) and shown once it is whole; never half.
run_bare() {
    local site=$1 where=$2 reported=$3
    start_site "$site" "$WORK/cut.jpg"
    watch_while "slow_copy '$WORK/big.jpg' '$site/img/b.jpg'" 0
    wait_for 'check_whole; near "$(pixel 40 240)" c000c0' 20 || fail "$where: the copied slide never showed"
    if [ "$reported" = yes ]; then
        grep -q 'img/b.jpg". The file is open for writing by another program' "$WORK/app.log" ||
            fail "$where: no report of the file open for writing: $(cat "$WORK/app.log")"
    fi
    stop_site
    echo "$where, run bare: whole pictures in $HALF_CHECKS screenshots"
    passed=$((passed + 1))
}

follow_the_folder "$WORK/local" "a local folder"
run_bare "$WORK/bare" "a local folder" yes

if [ -w /dev/fuse ] && command -v bindfs >/dev/null; then
    mkdir -p "$WORK/backing" "$WORK/fuse"
    bindfs "$WORK/backing" "$WORK/fuse" || fail "bindfs did not mount"
    trap 'cd /; fusermount3 -u "$WORK/fuse" 2>/dev/null || true; stop_all' EXIT
    follow_the_folder "$WORK/fuse/follow" "a FUSE folder"
    run_bare "$WORK/fuse/bare" "a FUSE folder" yes
else
    echo "SKIP: no FUSE or bindfs here: the FUSE folder is not tried"
fi
echo "$passed passed, 0 failed"
