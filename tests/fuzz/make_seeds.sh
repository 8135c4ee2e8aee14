#!/usr/bin/env bash
# Makes the seed inputs of the fuzz targets (committed under tests/fuzz/seeds): small JPEG
# pictures of each kind the decoder meets, and the text files the parsers read.
set -euo pipefail
cd "$(dirname "$0")/seeds"
jpeg=jpeg_fuzz
convert -size 24x16 gradient:red-blue -quality 80 "$jpeg/baseline.jpg"
convert -size 24x16 gradient:red-blue -interlace JPEG "$jpeg/progressive.jpg"
convert -size 17x9 gradient: -colorspace Gray "$jpeg/greyscale.jpg"
convert -size 16x16 plasma:fractal -seed 1 -sampling-factor 2x2 "$jpeg/subsampled.jpg"
head -c 200 "$jpeg/baseline.jpg" >"$jpeg/truncated.jpg"
text=text_fuzz
printf 'CallFile=calls\\call.txt\r\nInterval=10\r\nSound0=snd\\gong.wav\r\n' >"$text/settings.ini"
printf '1\r\n_2\r\n$A\r\n0x0B\r\n 3\r\n3 \r\n__4\r\n' >"$text/call.txt"
printf 'A&B\r\nA&&B\n\xd2\xe0\xeb\xee\xed A-015\r@\n\n' >"$text/board.txt"
printf '\xef\xbb\xbf@\x00after zero' >"$text/bom.txt"
mkdir -p settings_fuzz board_fuzz hours_fuzz
cp "$text/settings.ini" settings_fuzz/settings.ini
printf 'CallFile=\xe2\xfb\xe7\xee\xe2\\call.txt\nInterval=0x0A\n\nSound0=\n' >settings_fuzz/cyrillic.ini
cp "$text/board.txt" board_fuzz/board.txt
cp "$text/bom.txt" board_fuzz/bom.txt
printf 'Mon-Fri 08:00-20:00, Sat 09:00-15:00' >hours_fuzz/week.txt
printf 'sat-MON 20:00-02:00,Sun 00:00-24:00' >hours_fuzz/round.txt
# The records of our own, in the first form an earlier version wrote (the second carries a
# checksum: each target writes and reads that one from its input itself).
mkdir -p board_record_fuzz claim_fuzz kept_record_fuzz
printf 'infoscreen board record 1\n0b6e2a55-boot\n5000\n8\nA-015\r\n3\nend\n' >board_record_fuzz/first.txt
printf '#infoscreen: the rest of a request\n2\r\n3\r\n#infoscreen: end of the rest\n' >claim_fuzz/rest.txt
cp "$text/call.txt" claim_fuzz/call.txt
printf '1835011 3 1734520000123456789\n/var/lib/infoscreen/call.txt\n' >kept_record_fuzz/first.txt
