#!/bin/sh
# Checks that includes run one way down the layers and that clang-format
# leaves every source as it is, then builds everything and runs every test:
# once in the normal build (g++),
# then in one instrumented build (clang with AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer's coverage) that serves both the
# short, bounded runs of the fuzz targets and a second run of the tests.
# Each stage prints its time.
set -e
cd "$(dirname "$0")/.."
scripts/check-layers
scripts/check-format
BUILD_DIR=${BUILD_DIR:-build}
CHECK_DIR=${CHECK_BUILD_DIR:-$BUILD_DIR-check}
JOBS=$(nproc 2>/dev/null || echo 2)
start=$(date +%s)
stage_start=$start

stage() {
    now=$(date +%s)
    echo "== $1: $((now - stage_start)) s (total $((now - start)) s)"
    stage_start=$now
}

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"
stage "build"
ctest --test-dir "$BUILD_DIR" -j "$JOBS" --output-on-failure --timeout 600
stage "tests"

if [ "${TELVARO_SKIP_CHECK_BUILD:-0}" = "1" ]; then
    exit 0
fi
if ! command -v clang++ >/dev/null 2>&1; then
    echo "test: clang++ is missing (scripts/setup.sh installs it)" >&2
    exit 1
fi

# -O1 with line tables: fast enough to run every test, and the sanitizer
# reports still name file and line.
CC=clang CXX=clang++ cmake -S . -B "$CHECK_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" \
    -DTELVARO_SANITIZE=ON -DTELVARO_FUZZ=ON >/dev/null
cmake --build "$CHECK_DIR" -j "$JOBS"
stage "instrumented build"

FUZZ_BUILD_DIR="$CHECK_DIR" FUZZ_NO_BUILD=1 scripts/fuzz.sh
stage "fuzz runs"

# The data-file kill test makes 100 kills per format in the normal build;
# under the sanitizers, which look for memory faults on the same paths, 10.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    TELVARO_CRASH_KILLS=${TELVARO_CHECKED_CRASH_KILLS:-10} \
    ctest --test-dir "$CHECK_DIR" -j "$JOBS" --output-on-failure --timeout 900
stage "tests under the sanitizers"
