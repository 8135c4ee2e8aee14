#!/bin/bash
# Runs inside the machine of share_test.sh: a slide copied slowly in place into DIR, as Windows
# Explorer copies over a slow network (the file open for writing all the while, 64 KiB every
# 100 ms): /mnt/big.jpg to DIR/04-new.jpg. Prints the bytes and the seconds it took.
#   slide_copy.sh DIR
set -eu
start=$(date +%s%N)
python3 - "$1/04-new.jpg" <<'PY'
import sys, time
data = open("/mnt/big.jpg", "rb").read()
with open(sys.argv[1], "wb") as out:
    for at in range(0, len(data), 65536):
        out.write(data[at : at + 65536])
        out.flush()
        time.sleep(0.1)
PY
echo "a slide of $(stat -c %s /mnt/big.jpg) bytes copied in place in $((($(date +%s%N) - start) / 1000000)) ms"
