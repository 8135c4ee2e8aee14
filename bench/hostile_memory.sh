#!/usr/bin/env bash
# Peak memory (VmHWM) of the real program when the folder holds hostile things: slides that are
# a FIFO, a link to /dev/zero and a 1 GB sparse file; sound entries of the same kinds played by
# a call file; then a board file of ten million short lines (20 MB). Nothing may hang or grow.
source "$(dirname "$0")/common.sh"
start_x
make_folder 1
mkdir img snd
mkfifo img/a_fifo.jpg
ln -s /dev/zero img/b_zero.jpg
truncate -s 1G img/c_sparse.jpg
mkfifo snd/fifo.wav
ln -s /dev/zero snd/zero.wav
truncate -s 1G snd/sparse.wav
printf 'Sound0=snd\\fifo.wav\r\nSound1=snd\\zero.wav\r\nSound2=snd\\sparse.wav\r\n' >> Settings.ini
export INFOSCREEN_REPORT_SECONDS=1
start_app
hwm() { awk '/VmHWM/ {print int($2 / 1024)}' "/proc/$APP_PID/status"; }
sleep 8
echo "hostile slides, 8 s: peak $(hwm) MB"
printf '0\r\n1\r\n2\r\n' > .tmp && mv .tmp call.txt
start=$(date +%s%N)
while [ -e call.txt ]; do sleep 0.01; done
sleep 5
echo "hostile sounds (each played as the chime): peak $(hwm) MB; call taken after" \
     "$(( ($(date +%s%N) - start) / 1000000 - 5000 )) ms"
awk 'BEGIN { for (i = 0; i < 10000000; i++) print "x"; print "last" }' > .tmp
size=$(( $(stat -c %s .tmp) / 1024 / 1024 ))
mv .tmp vivod.txt
start=$(date +%s%N)
while [ -e vivod.txt ]; do sleep 0.01; done
taken=$(( ($(date +%s%N) - start) / 1000000 ))
sleep 3
echo "board file of 10 million lines ($size MB): taken after $taken ms; peak $(hwm) MB" \
     "(bound: 4 x $size + 100 = $((4 * size + 100)) MB)"
kill -0 "$APP_PID" || { echo "the program ended" >&2; exit 1; }
grep -c "infoscreen:" "$WORK/app.log" | sed 's/^/lines on standard error: /'
