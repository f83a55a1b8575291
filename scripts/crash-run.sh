#!/bin/sh
# The long run of the data-file kill test: a writer of every format is
# killed at random moments (1000 times each unless a number is given) and
# every file is checked after each kill. Prints one line of figures per
# format; the first failure stops its format and is printed in full.
#   scripts/crash-run.sh [kills-per-format]
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
KILLS=${1:-1000}
JOBS=$(nproc 2>/dev/null || echo 2)

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELVARO_TESTS=ON >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS" --target test_datafiles

status=0
for format in STD CLW Virtual TVV TVF EVA EVE; do
    if ! TELVARO_CRASH_KILLS="$KILLS" "$BUILD_DIR/tests/test_datafiles" \
        --gtest_filter="EveryFormat/DataFileCrash.*/$format" >"$BUILD_DIR/crash-run-$format.log" 2>&1; then
        status=1
        grep -E "Failure|after kill|seed" "$BUILD_DIR/crash-run-$format.log" | head -20
    fi
    grep "crash figures" "$BUILD_DIR/crash-run-$format.log" || echo "crash figures $format: failed"
done
exit $status
