#!/bin/sh
# Builds everything and runs every test: once in the normal build, then the
# fuzz targets for a short while, then the tests again under AddressSanitizer
# and UndefinedBehaviorSanitizer.
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
JOBS=$(nproc 2>/dev/null || echo 2)

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"
ctest --test-dir "$BUILD_DIR" -j "$JOBS" --output-on-failure --timeout 600

# Short, bounded runs of the fuzz targets of the parsers of outside input.
if [ "${TELVARO_SKIP_FUZZ:-0}" != "1" ] && command -v clang++ >/dev/null 2>&1; then
    scripts/fuzz.sh
fi

if [ "${TELVARO_SKIP_SANITIZE:-0}" != "1" ]; then
    cmake -S . -B "$BUILD_DIR-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTELVARO_SANITIZE=ON >/dev/null
    cmake --build "$BUILD_DIR-sanitize" -j "$JOBS"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$BUILD_DIR-sanitize" -j "$JOBS" --output-on-failure --timeout 600
fi
