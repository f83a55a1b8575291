#!/bin/sh
# Checks that includes run one way down the layers, that clang-format
# leaves every source as it is and that no class hides a base class's data
# member with one of its own, then builds everything once with clang
# under AddressSanitizer and UndefinedBehaviorSanitizer (with libFuzzer's
# coverage): the daemon, the test programs and daemons, the fuzz targets and
# the benchmarks. Each benchmark runs once, briefly; every test program runs
# under the sanitizers, the browser test from the moment its daemon is
# built, beside the rest of the build; beside the tests the fuzz targets get
# a short, bounded run each, and beside the build and the tests g++ checks
# that it gives no warning in any code (scripts/check-gcc-warnings: no code
# generated for most of it). The entries that run alone come last, once
# all of that has ended.
# Each stage prints its time; what runs beside another stage prints the
# time it took past that stage's end.
#
# The one build serves every stage: a second, plain build of the library
# would only compile the same code again. TELVARO_PLAIN_TESTS=1 also builds
# and runs every test in a g++ build (BUILD_DIR, default build).
# ThreadSanitizer is a build of its own: scripts/test-threads.sh.
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
CHECK_DIR=${CHECK_BUILD_DIR:-$BUILD_DIR-check}
GCC_DIR=${GCC_BUILD_DIR:-$BUILD_DIR-gcc-warnings}
JOBS=$(nproc 2>/dev/null || echo 2)
# The tests run with the host in a zone that has summer time (one the
# caller sets is kept): a test that takes the host's zone for the site's,
# or UTC for the host's, fails here whatever the machine's own zone.
TZ=${TZ:-Europe/Madrid}
export TZ
start=$(date +%s)
stage_start=$start

stage() {
    now=$(date +%s)
    echo "== $1: $((now - stage_start)) s (total $((now - start)) s)"
    stage_start=$now
}

# A stage that fails ends the run (set -e): its time is printed all the
# same, after what it said. The test stages print their own on a failure,
# before the summary of the failed cases. Each failed stage is kept in a
# list with its status and what failed in it (every failed entry and case,
# the lines of a log that say what failed), and a failed run ends with that
# list: its last lines name every failure of the run, whatever ran after it.
failure_timed=0
FAILED_LIST="$CHECK_DIR/run-failures.txt"
mkdir -p "$CHECK_DIR"
: >"$FAILED_LIST"
running="layer, format and member checks"
keep_failure() {
    scripts/failure-summary --keep "$FAILED_LIST" "$@" || true
}
finish() {
    status=$?
    [ "$status" -eq 0 ] && return 0
    # What runs beside a stage that failed ends by itself: it is waited for.
    for pid in ${BROWSER_PID:-} ${GCC_PID:-} ${FUZZ_PID:-}; do
        wait "$pid" 2>/dev/null || true
    done
    if [ "$failure_timed" != 1 ]; then
        stage "the stage that failed (status $status)"
        keep_failure "$running" "$status"
    fi
    scripts/failure-summary --end "$FAILED_LIST" "$status" || true
}
trap finish EXIT

scripts/check-layers
scripts/check-format
scripts/check-shadowed-members
stage "layer, format and member checks"

# Most tests spend their time waiting for a peer, a daemon or a time-out,
# not computing, so several run on each core; every wait in them is bounded
# by an event with a generous ceiling, which keeps them sound on a busy
# machine. A small machine runs at least 16 at once: on 2 cores, 8 left the
# cores idle for a third of the run (the tests' durations added up to 7.8
# times the run's length whatever the cores), 16 keep them busy. A large
# machine runs two a core: at four a core (60 on 15 cores) the sanitized
# daemons of the chain tests answered slowly enough to be told out of reach.
TEST_JOBS=$((JOBS * 2))
[ "$TEST_JOBS" -lt 16 ] && TEST_JOBS=16
TEST_JOBS=${TELVARO_TEST_JOBS:-$TEST_JOBS}

# Each test program runs as a few CTest shards, each running every n-th
# case in one process (TELVARO_TEST_SHARDS): a sanitized program takes a
# good part of a second to start. A failing shard's output names its failed
# cases, or the case that was running when it crashed, and
# scripts/failure-summary repeats them at the end; that output is kept
# whole.
CTEST_OUTPUT="--output-on-failure --test-output-size-failed 8000000"

if ! command -v clang++ >/dev/null 2>&1; then
    echo "test: clang++ is missing (scripts/setup.sh installs it)" >&2
    exit 1
fi

# Every test, daemons and peers included, runs under the sanitizers with
# these options. The address sanitizer records the stack of every
# allocation and release, for a report on the memory a fault touches: 12
# frames of each (30 by default) name the code that took or gave it back,
# and an allocating program, the daemon answering records above all, runs
# on about a tenth less CPU. The stack of the faulty access itself is
# reported whole.
sanitized() {
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:malloc_context_size=12 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 "$@"
}

# -O2 with line tables, and the sanitizer reports still name file and
# line: under the sanitizers it compiles in the time of -O1 (the whole
# build took 487 CPU-s at -O2 and 488 at -O1), and the tests run on an
# eighth less CPU (1,600 CPU-s against 1,814 on 15 cores; the daemons
# answering a month of records a fifth less). The code the tests spend
# little time in is compiled at -O0, which takes a third off the library's
# compile (TELVARO_SANITIZE_UNOPTIMISED_DIRS in CMakeLists.txt). A compiler
# warning anywhere fails the build.
CC=clang CXX=clang++ cmake -S . -B "$CHECK_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only" \
    -DTELVARO_SANITIZE=ON -DTELVARO_FUZZ=ON -DTELVARO_TEST_SHARDS=ON -DTELVARO_WERROR=ON >/dev/null

# g++ warns of things clang does not: every unit of every target is compiled
# with g++ too, the library and the daemon optimised into objects, the rest
# (test code is built unoptimised) for syntax only, and any warning fails
# the run (scripts/check-gcc-warnings). It is work for the cores only, and
# runs from here on beside every other stage, the entries that run alone
# included, in the scheduler's idle class (SCHED_IDLE, where the host has
# it; else at the lowest nice): it runs only on a core that nothing else of
# the command wants, and a woken test process takes the core back from it
# at once. So it takes the time the others leave (the build's last units
# compiling one at a time, tests waiting for a peer, a daemon or a
# time-out, and above all the entries run alone, which keep the 2 cores of
# a small machine busy for less than half their time), not a share of the
# busy stages' time: at nice 15 it took a tenth of the cores from the build
# (at nice 5) and still ran 64 s past the tests on 2 cores, with the
# entries run alone waiting for it. Its report follows theirs; a failed
# build waits for it.
if chrt --idle 0 true 2>/dev/null; then
    LEFTOVER_TIME="chrt --idle 0"
else
    LEFTOVER_TIME="nice -n 19"
fi
GCC_LOG="$CHECK_DIR/gcc-warnings.log"
JOBS=$JOBS $LEFTOVER_TIME scripts/check-gcc-warnings "$GCC_DIR" >"$GCC_LOG" 2>&1 &
GCC_PID=$!
# What runs beside the stages with a log of its own (the g++ check and the
# fuzz runs) is reported by waiting for it, printing its log and keeping
# its failure: log_report PID LOG WHAT.
log_report() {
    report_status=0
    wait "$1" || report_status=$?
    cat "$2"
    [ "$report_status" = 0 ] || keep_failure "$3" "$report_status" --log "$2"
    return $report_status
}
gcc_report() {
    log_report "$GCC_PID" "$GCC_LOG" "g++ warnings"
}

# The browser test is the longest entry by far: one daemon, one browser and
# their peers, a chain of waits for what the pages and the daemon do (on 2
# cores alone 375 s, of which it keeps the cores busy for half), which no
# number of cores shortens. It needs only the daemon and the views test
# program, so it starts as soon as they are built, beside the rest of the
# build, from the tests' own folder (its own CTest log there, which the
# run below leaves alone). The rest of the build runs at a lower priority:
# it takes the time the browser test's waits leave, and the test's daemon
# and browser answer as soon as they have work.
running="instrumented daemon and views program"
cmake --build "$CHECK_DIR" -j "$JOBS" --target telvaro test_views || {
    status=$?
    stage "instrumented daemon and views program (failed)"
    failure_timed=1
    keep_failure "instrumented daemon and views program" "$status"
    gcc_report || true
    exit $status
}
stage "instrumented daemon and views program"
BROWSER_LOG="$CHECK_DIR/browser-test.log"
sanitized ctest --test-dir "$CHECK_DIR/tests" $CTEST_OUTPUT --timeout 1800 -R '^browser_client$' >"$BROWSER_LOG" 2>&1 &
BROWSER_PID=$!
# Its report follows the other tests'; a failure is summed up from its own
# folder.
browser_report() {
    browser_status=0
    wait "$BROWSER_PID" || browser_status=$?
    sed '/^Internal ctest changing into directory/d' "$BROWSER_LOG"
    if [ "$browser_status" != 0 ]; then
        keep_failure "browser test" "$browser_status" --ctest "$CHECK_DIR/tests"
    fi
    return $browser_status
}
# A build that fails waits for the browser test to end (it stops its own
# daemon and peers) before the run ends.
running="instrumented build"
nice -n 5 cmake --build "$CHECK_DIR" -j "$JOBS" || {
    status=$?
    stage "instrumented build (failed)"
    failure_timed=1
    keep_failure "instrumented build" "$status"
    browser_report || true
    gcc_report || true
    exit $status
}
stage "instrumented build (the browser test beside it)"

# The benchmarks keep compiling and running; no entry judges a time.
running="benchmarks run once"
ctest --test-dir "$CHECK_DIR" -j "$JOBS" $CTEST_OUTPUT --timeout 600 -L '^bench$'
stage "benchmarks run once"

# The fuzz targets run beside the tests, at a lower priority: most tests
# wait for a peer, a daemon or a time-out, and the fuzz runs take the time
# the tests leave the cores, without holding up a test that has work to do.
# Each run is bounded by its number of inputs and by a time
# (scripts/fuzz.sh), which on a small, busy machine ends the longest first.
# Since the sanitized build compiles the device models unoptimised, the
# tests' own processes take more of the cores beside the runs (the package
# test's larger daemon above all): at nice 10 the runs that their time
# ended tried about a third fewer inputs on 2 cores, at nice 8 they keep
# their share. Their report follows the tests'.
FUZZ_LOG="$CHECK_DIR/fuzz-runs.log"
FUZZ_BUILD_DIR="$CHECK_DIR" FUZZ_NO_BUILD=1 nice -n 8 scripts/fuzz.sh >"$FUZZ_LOG" 2>&1 &
FUZZ_PID=$!
fuzz_report() {
    log_report "$FUZZ_PID" "$FUZZ_LOG" "fuzz runs"
}

# Every other test under the sanitizers, but the entries that run alone
# (below). The data-file kill test makes fewer kills per format here than
# its default (TELVARO_CRASH_KILLS); scripts/crash-run.sh makes the long run.
tests_status=0
TELVARO_CRASH_KILLS=${TELVARO_CHECKED_CRASH_KILLS:-30} \
    sanitized ctest --test-dir "$CHECK_DIR" -j "$TEST_JOBS" $CTEST_OUTPUT --timeout 1800 -LE '^bench$' \
    -E '^browser_client$|[.]alone-' || tests_status=$?
if [ "$tests_status" != 0 ]; then
    stage "tests under the sanitizers (failed)"
    failure_timed=1
    keep_failure "tests under the sanitizers" "$tests_status" --ctest "$CHECK_DIR"
else
    stage "tests under the sanitizers"
fi
status=$tests_status
browser_report || status=$?
stage "browser test (beside the build and the tests; the time past their end)"
fuzz_report || status=$?
stage "fuzz runs (beside the tests; the time past their end)"

# The entries that judge how fast the daemon answers beside a flood of its
# own test ("test_<folder>.alone-<Suite>.<Case>") run last, one after the
# other, once the browser test and the fuzz runs have ended: nothing else of
# the command runs beside them but the g++ check, in the idle class (above),
# which takes no core they want.
alone_status=0
sanitized ctest --test-dir "$CHECK_DIR" $CTEST_OUTPUT --timeout 1800 -R '[.]alone-' || alone_status=$?
if [ "$alone_status" != 0 ]; then
    stage "entries run alone (failed)"
    failure_timed=1
    keep_failure "entries run alone" "$alone_status" --ctest "$CHECK_DIR"
    status=$alone_status
else
    stage "entries run alone"
fi
gcc_report || status=$?
stage "g++ warnings (beside every other stage; the time past the entries run alone)"
if [ "$status" != 0 ]; then
    failure_timed=1
    exit $status
fi

if [ "${TELVARO_PLAIN_TESTS:-0}" = "1" ]; then
    # The library is compiled at -O1 for the tests: half the compile time
    # of -O2, the same code paths.
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" -DTELVARO_TESTS=ON -DTELVARO_TEST_SHARDS=ON >/dev/null
    running="plain build"
    cmake --build "$BUILD_DIR" -j "$JOBS"
    stage "plain build"
    ctest --test-dir "$BUILD_DIR" -j "$TEST_JOBS" $CTEST_OUTPUT --timeout 1800 || {
        status=$?
        stage "tests of the plain build (failed)"
        failure_timed=1
        keep_failure "tests of the plain build" "$status" --ctest "$BUILD_DIR"
        exit $status
    }
    stage "tests of the plain build"
fi
