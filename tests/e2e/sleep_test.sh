#!/usr/bin/env bash
# Opening hours: outside them the screen is put to sleep (the X screen saver, blanking; DPMS
# too where the server has it, which neither Xvfb nor Xorg's dummy driver does), a board text
# wakes it while it is shown, and the slides' return puts it to sleep again. A call at night
# is still taken.
source "$(dirname "$0")/common.sh"
start_x 1280x720
make_folder 1
mkdir img
convert -size 64x36 xc:'#E00000' img/a.jpg
convert -size 64x36 xc:'#00C000' img/b.jpg
# Open one hour on a day that is not today: closed now, whatever the time.
days=(Mon Tue Wed Thu Fri Sat Sun)
other_day=${days[$(( $(date +%u) % 7 ))]}
INFOSCREEN_HOURS="$other_day 08:00-09:00" SDL_AUDIODRIVER=dummy start_app
wait_for_window 640 360
saver() { "$SAVER_STATE"; }
wait_for '[ "$(saver)" = on ]' 10 || fail "the screen is not asleep outside the hours ($other_day 08:00-09:00)"
# The slides go on changing every second behind it, and do not wake it.
holds_for '[ "$(saver)" = on ]' 3 || fail "a slide change woke the screen"
printf 'Окно 3\r\nТалон A-15\r\n' > .tmp && mv .tmp vivod.txt
wait_for '[ "$(saver)" = off ]' 5 || fail "a board text did not wake the screen"
wait_for 'near "$(pixel 300 500)" ffffee' 5 || fail "no board text on the woken screen: $(pixel 300 500)"
printf '0\r\n' > .tmp && mv .tmp call.txt
printf '@\r\n' > .tmp && mv .tmp vivod.txt
wait_for '[ ! -e call.txt ]' 5 || fail "the call file was not taken at night"
wait_for '[ "$(saver)" = on ]' 10 || fail "the slides' return did not put the screen to sleep"
echo "1 passed, 0 failed"
