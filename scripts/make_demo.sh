#!/usr/bin/env bash
# Makes the demo working directory: pictures with ImageMagick, sounds with espeak-ng and sox.
# Everything in demo/ comes from this script.
set -euo pipefail
cd "$(dirname "$0")/.."
out=demo
rm -rf "$out"
mkdir -p "$out/img" "$out/snd" "$out/calls"

font=DejaVu-Sans
bold=DejaVu-Sans-Bold

# Background: a calm vertical gradient with a thin light band at the bottom for the credit line.
convert -size 1920x1080 gradient:'#1d3b6e'-'#0c1a33' \
    -fill '#e8eef7' -draw 'rectangle 0,1040 1920,1080' \
    -quality 80 "$out/bg.jpg"

# Frame behind the board text: light paper with a coloured border, so dark letters read well.
convert -size 1880x990 xc:'#fdf8ec' \
    -fill none -stroke '#c8102e' -strokewidth 24 -draw 'roundrectangle 20,20 1860,970 40,40' \
    -stroke '#f2b705' -strokewidth 8 -draw 'roundrectangle 48,48 1832,942 30,30' \
    -quality 80 "$out/ramka.jpg"

slide() {  # name, background, title, body
    convert -size 1880x990 xc:"$2" \
        -font "$bold" -pointsize 110 -fill white -gravity north -annotate +0+90 "$3" \
        -font "$font" -pointsize 64 -fill '#f4f4f4' -gravity center -annotate +0+90 "$4" \
        -quality 78 "$out/img/$1"
}
slide 01-hours.jpg '#00539c' 'Часы работы / Opening hours' \
$'Пн–Пт  8:00 – 20:00\nСб  9:00 – 15:00\nВс  выходной\n\nMon–Fri 8:00–20:00 · Sat 9:00–15:00'
slide 02-queue.jpg '#2e7d32' 'Электронная очередь' \
$'Возьмите талон в терминале у входа\nи ожидайте вызова на табло.\n\nTake a ticket at the entrance\nand wait for your number.'
slide 03-notice.jpg '#8e2430' 'Внимание! / Notice' \
$'Документы принимаются до 19:30.\nСправки: окно 1.\n\nDocuments are accepted until 19:30.'

# Sounds: a chime made by sox and spoken window numbers by espeak-ng.
sox -n -r 22050 -c 1 "$out/snd/gong.wav" synth 0.35 sine 880 synth 0.5 sine 660 fade 0 0.85 0.5 \
    2>/dev/null || sox -n -r 22050 -c 1 "$out/snd/gong.wav" synth 0.8 sine 770 fade 0 0.8 0.6
for n in 1 2 3; do
    words=(zero one two three)
    espeak-ng -v en -s 150 -w "$out/snd/tmp.wav" "window ${words[$n]}"
    sox "$out/snd/tmp.wav" -r 22050 -c 1 "$out/snd/window$n.wav"
    rm "$out/snd/tmp.wav"
done

# Settings: line 1 the call file, line 2 the slide interval, then the sound table.
printf '%s\r\n' \
    'CallFile=calls\call.txt' \
    'Interval=10' \
    'Sound0=snd\gong.wav' \
    'Sound1=snd\window1.wav' \
    'Sound2=snd\window2.wav' \
    'Sound3=snd\window3.wav' > "$out/Settings.ini"
touch "$out/calls/.keep"
du -sh "$out"
