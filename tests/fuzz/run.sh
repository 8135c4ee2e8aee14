#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (plus ASan and UBSan) and runs each for a while
# ($1 seconds, default 60). Not part of ./test; run it after changing a parser.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DINFOSCREEN_FUZZ=ON -DINFOSCREEN_TESTS=OFF -DINFOSCREEN_BENCH=OFF >/dev/null
cmake --build build-fuzz --target jpeg_fuzz text_fuzz -j"$(nproc)"
for target in jpeg_fuzz text_fuzz; do
    mkdir -p "build-fuzz/corpus/$target"
    "build-fuzz/$target" -max_total_time="$seconds" -max_len=65536 "build-fuzz/corpus/$target"
done
