#!/bin/sh
# Checks that includes run one way down the layers, that clang-format
# leaves every source as it is and that no class hides a base class's data
# member with one of its own, then builds the daemon and the benchmarks
# with g++ (each benchmark run once, briefly), then builds everything once more with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer (with libFuzzer's
# coverage): the fuzz targets get a short, bounded run each, and every test
# program runs under the sanitizers. The tests run once, in the
# instrumented build: it finds what the plain build's run would find, and
# memory faults and undefined behaviour besides. Each stage prints its time.
#
# TELVARO_PLAIN_TESTS=1 also builds and runs every test in the g++ build.
# ThreadSanitizer is a build of its own: scripts/test-threads.sh.
set -e
cd "$(dirname "$0")/.."
scripts/check-layers
scripts/check-format
scripts/check-shadowed-members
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

# Most tests spend their time waiting for a peer, a daemon or a time-out,
# not computing, so several run on each core; every wait in them is bounded
# by an event with a generous ceiling, which keeps them sound on a busy
# machine.
TEST_JOBS=${TELVARO_TEST_JOBS:-$((JOBS * 4))}

# The library is compiled at -O1 for the tests: half the compile time of
# -O2, the same code paths. The flags stay in this build folder's cache, so
# a demo run from the same folder uses them too.
# The plain build compiles the daemon and the benchmarks; its test programs
# only when they are to run here too.
PLAIN_TESTS=OFF
[ "${TELVARO_PLAIN_TESTS:-0}" = "1" ] && PLAIN_TESTS=ON
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" -DTELVARO_TESTS=$PLAIN_TESTS >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"
stage "build"
if [ "${TELVARO_PLAIN_TESTS:-0}" = "1" ]; then
    ctest --test-dir "$BUILD_DIR" -j "$TEST_JOBS" --output-on-failure --timeout 600
else
    ctest --test-dir "$BUILD_DIR" -j "$JOBS" --output-on-failure --timeout 600 -L '^bench$'
fi
stage "benchmarks run once"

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

# Every test, daemons and peers included, under the sanitizers. The
# data-file kill test makes fewer kills per format here than its default
# (TELVARO_CRASH_KILLS); scripts/crash-run.sh makes the long run.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    TELVARO_CRASH_KILLS=${TELVARO_CHECKED_CRASH_KILLS:-30} \
    ctest --test-dir "$CHECK_DIR" -j "$TEST_JOBS" --output-on-failure --timeout 900 || {
    status=$?
    scripts/failure-summary "$CHECK_DIR"
    exit $status
}
stage "tests under the sanitizers"
