#!/usr/bin/env bash
# The health a fleet's monitoring reads: the metrics file passes Prometheus' own check and
# follows what the display does; the thumbnail shows what the screen shows. A metrics folder
# that cannot be written costs one line, and the display goes on.
source "$(dirname "$0")/common.sh"
command -v promtool >/dev/null || fail "promtool is missing (scripts/install-deps.sh installs prometheus)"
start_x 1280x720
make_folder
mkdir metrics
export INFOSCREEN_METRICS_DIR="$WORK/metrics" INFOSCREEN_THUMBNAIL="$WORK/screen.jpg"
export INFOSCREEN_THUMBNAIL_SECONDS=1 SDL_AUDIODRIVER=dummy
start_app
wait_for_window 640 360
prom="$WORK/metrics/infoscreen.prom"
says() { grep -qxF "$1" "$prom" 2>/dev/null; }
wait_for 'says "infoscreen_mode{mode=\"slides\"} 1"' 10 || fail "no metrics in slide mode"
promtool check metrics < "$prom" || fail "promtool rejects the metrics"

# The thumbnail's colour at the centre is the screen's.
thumb_pixel() {
    convert "$INFOSCREEN_THUMBNAIL" -format "%[hex:p{$1,$2}]" info: 2>/dev/null | cut -c1-6 |
        tr 'A-F' 'a-f'
}
wait_for '[ -s "$INFOSCREEN_THUMBNAIL" ] && near "$(thumb_pixel 240 135)" "$(pixel 640 360)"' 10 ||
    fail "the thumbnail's centre $(thumb_pixel 240 135) is not the screen's $(pixel 640 360)"
[ "$(identify -format %wx%h "$INFOSCREEN_THUMBNAIL")" = 480x270 ] || fail "thumbnail size"

printf 'Окно 3\r\nТалон A-15\r\n' > .tmp && mv .tmp vivod.txt
wait_for 'says "infoscreen_mode{mode=\"text\"} 1"' 5 || fail "the metrics did not follow text mode"
says 'infoscreen_requests_total{file="board",outcome="taken"} 1' || fail "the board file is not counted"
# The frame at (300, 500) on screen is (112, 187) in the thumbnail; the text is dark on it.
wait_for 'near "$(thumb_pixel 112 187)" ffffee' 5 || fail "no frame in the thumbnail: $(thumb_pixel 112 187)"
ink=$(ink_pixels "$INFOSCREEN_THUMBNAIL" 330x188+150+37 20%)
echo "dark text pixels in the thumbnail: $ink"
[ "$ink" -gt 500 ] || fail "no board text in the thumbnail"
[ -z "${E2E_SHOTS:-}" ] || cp "$INFOSCREEN_THUMBNAIL" "$E2E_SHOTS/thumbnail.jpg"
promtool check metrics < "$prom" || fail "promtool rejects the metrics"
kill "$APP_PID"
wait "$APP_PID" 2>/dev/null || true

# Nowhere to write: one line, and the display still comes up.
export INFOSCREEN_METRICS_DIR="$WORK/no-such-folder"
start_app
wait_for 'grep -q "cannot write \"$WORK/no-such-folder/infoscreen.prom\"" "$WORK/app.log"' 10 ||
    fail "no line about the metrics folder"
wait_for '[ -n "$(visible_window)" ]' 10 || fail "the display did not come up"
# Written again at every 10 s, said once.
holds_for '[ "$(grep -c "cannot write" "$WORK/app.log")" -eq 1 ]' 11 ||
    fail "the failure was said more than once"
echo "1 passed, 0 failed"
