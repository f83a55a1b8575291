#!/bin/sh
# Builds every test program (each starts threads, or runs code that several
# threads share: drivers and lines, the HTTP server and services, events,
# the engine, the data files, the model's variables, the formula workers,
# the views, selections, tables and graphs, the foundation's workers, locks
# and log, the platform's processes and clocks), the daemon and the test
# daemons with clang's ThreadSanitizer, and runs every test. Every process
# the tests start (test programs, daemons) writes its reports into one
# folder, and the run fails when any report is there, also one from a
# daemon whose test otherwise passed.
#
# Run it after any change to locks, threads, polling or the HTTP server.
# It is not part of scripts/test.sh: the build and the run take about as
# long again as the whole test command.
#
# Each test program runs as a few CTest shards (TELVARO_TEST_SHARDS, as in
# scripts/test.sh); -L chooses programs, GTEST_FILTER chooses cases:
#
#   scripts/test-threads.sh                          every test
#   scripts/test-threads.sh -L '^(engine|http)$'     extra ctest arguments
#   GTEST_FILTER='Daemon*' scripts/test-threads.sh -L engine
#
# scripts/tsan.supp holds the suppressions; each names its reason.
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
BUILD_DIR=${TSAN_BUILD_DIR:-build-tsan}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
TEST_JOBS=${TELVARO_TEST_JOBS:-$((JOBS * 2))}
start=$(date +%s)

if ! command -v clang++ >/dev/null 2>&1; then
    echo "test-threads: clang++ is missing (scripts/setup.sh installs it)" >&2
    exit 1
fi
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" \
    -DTELVARO_SANITIZE_THREAD=ON -DTELVARO_BENCH=OFF -DTELVARO_TEST_SHARDS=ON >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"
echo "== build: $(($(date +%s) - start)) s"

reports=$(mktemp -d "${TMPDIR:-/tmp}/telvaro-tsan.XXXXXX")
status=0
# The data-file kill test makes fewer kills per format than its default:
# it forks and kills writers, which the thread checker slows most.
TSAN_OPTIONS="log_path=$reports/report suppressions=$root/scripts/tsan.supp second_deadlock_stack=1 history_size=4" \
    TELVARO_CRASH_KILLS=${TELVARO_CHECKED_CRASH_KILLS:-20} \
    ctest --test-dir "$BUILD_DIR" -j "$TEST_JOBS" --output-on-failure --test-output-size-failed 8000000 \
    --timeout 1800 "$@" ||
    status=$?
[ "$status" -eq 0 ] || "$root/scripts/failure-summary" "$BUILD_DIR"
echo "== tests: $(($(date +%s) - start)) s"

found=$(grep -l "WARNING: ThreadSanitizer" "$reports"/* 2>/dev/null || true)
if [ -n "$found" ]; then
    count=$(cat $found | grep -c "WARNING: ThreadSanitizer")
    echo "test-threads: $count ThreadSanitizer report(s) in $(echo "$found" | wc -l) process(es); first places:" >&2
    # The first frame of the project's own code in each report, most frequent first.
    cat $found | awk -v root="$root/" '
        /WARNING: ThreadSanitizer/ { want = 1; next }
        want && index($0, root) {
            sub(/^ *#[0-9]+ /, ""); sub(/ \(.*$/, "")
            i = index($0, root); if (i) $0 = substr($0, 1, i - 1) substr($0, i + length(root))
            print; want = 0
        }' |
        sort | uniq -c | sort -rn | head -n 20 >&2
    echo "test-threads: the reports are in $reports" >&2
    exit 1
fi
rm -rf "$reports"
[ "$status" = 0 ] || exit "$status"
echo "test-threads: no ThreadSanitizer report"
