#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (plus ASan and UBSan) and runs each for a while
# ($1 seconds, default 20) from the committed seeds. ./test runs it; new inputs that libFuzzer
# finds stay in build-fuzz/corpus, never in the repository.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-20}
targets=(jpeg_fuzz text_fuzz settings_fuzz board_fuzz hours_fuzz board_record_fuzz claim_fuzz
    kept_record_fuzz)
# INFOSCREEN_CMAKE_ARGS: more arguments for cmake (./test passes the compiler cache).
# shellcheck disable=SC2086
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DINFOSCREEN_FUZZ=ON -DINFOSCREEN_TESTS=OFF -DINFOSCREEN_BENCH=OFF \
    ${INFOSCREEN_CMAKE_ARGS:-} >/dev/null
cmake --build build-fuzz --target "${targets[@]}" -j"$(nproc)"
for target in "${targets[@]}"; do
    mkdir -p "build-fuzz/corpus/$target"
    "build-fuzz/$target" -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 \
        "build-fuzz/corpus/$target" "tests/fuzz/seeds/$target" 2>"build-fuzz/$target.log" || {
        tail -40 "build-fuzz/$target.log"
        exit 1
    }
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "build-fuzz/$target.log")
    echo "fuzz: $target ran $runs inputs in $seconds s without a fault"
done
