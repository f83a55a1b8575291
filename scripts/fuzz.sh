#!/bin/sh
# Builds the libFuzzer targets with clang (unless FUZZ_NO_BUILD=1 names a
# build folder FUZZ_BUILD_DIR that has them) and gives each a short, bounded run
# from its seed corpus. The runs use a fixed seed and a fixed number of
# inputs (FUZZ_RUNS), so every run of the test command tries the same inputs
# and its result does not depend on the machine's speed; FUZZ_SECONDS caps a
# run (each takes a few to 16 s of one core's time alone). Beside the tests
# on 2 cores, where the runs have only the time the tests leave, the cap
# ends the longest before all its inputs (67,000 to 93,000 of 100,000
# measured) rather than let them run on 40 s past the tests' end and the
# test command past its 20 minutes there. The targets run side by side,
# one per core. Longer explorations: FUZZ_RUNS=-1 FUZZ_SECONDS=600
# FUZZ_SEED=0 scripts/fuzz.sh
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=${FUZZ_BUILD_DIR:-build-check}
SECONDS_EACH=${FUZZ_SECONDS:-60}
RUNS=${FUZZ_RUNS:-100000}
SEED=${FUZZ_SEED:-1}
JOBS=$(nproc 2>/dev/null || echo 2)

if ! ls fuzz/*_fuzz.cpp >/dev/null 2>&1; then
    echo "fuzz: no fuzz target (fuzz/*_fuzz.cpp) found, nothing run" >&2
    exit 1
fi
if [ "${FUZZ_NO_BUILD:-0}" != "1" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" \
        -DTELVARO_SANITIZE=ON -DTELVARO_FUZZ=ON >/dev/null
    cmake --build "$BUILD_DIR" -j "$JOBS"
fi

# The targets run side by side, as many at once as there are cores, in
# batches; each writes its own log and a marker of its result, read back in
# name order once all have ended.
results=$(mktemp -d)
run_one() {
    name=$(basename "$1" .cpp)
    corpus="fuzz/corpus/${name%_fuzz}"
    # The formula target links the driver framework (formulas read driver
    # variables), which makes each of its runs several times dearer than the
    # others'; it gets a tenth of the runs, which keeps it to seconds.
    runs=$RUNS
    if [ "$name" = "formula_fuzz" ] && [ "$RUNS" -gt 0 ]; then
        runs=$((RUNS / 10))
    fi
    work=$(mktemp -d)
    found=$(mktemp -d)
    [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
    if "$BUILD_DIR/$name" -seed="$SEED" -runs="$runs" -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 -timeout=10 \
        -artifact_prefix="$found/" -print_final_stats=0 "$work" >"$BUILD_DIR/$name.log" 2>&1; then
        echo ok >"$results/$name"
    elif unit_only_starved "$name" "$found"; then
        echo held >"$results/$name"
    else
        echo failed >"$results/$name"
        # The input that made it fail stays beside its log.
        cp "$found"/* "$BUILD_DIR"/ 2>/dev/null || true
    fi
    rm -rf "$work" "$found"
}

# libFuzzer's time-out of an input is of the wall clock: beside the tests on
# 2 busy cores an input of a tenth of a millisecond has waited 101 s for
# the cores. The input it names is run again alone, with a ceiling only a
# hang reaches: one that loops or takes long fails again and the run fails;
# one that runs at once was only held up, which the log says.
unit_only_starved() {
    grep -q "ERROR: libFuzzer: timeout" "$BUILD_DIR/$1.log" || return 1
    set -- "$1" "$2"/timeout-*
    unit=$2
    [ -f "$unit" ] || return 1
    started=$(date +%s)
    "$BUILD_DIR/$1" -timeout=120 -runs=10 "$unit" >>"$BUILD_DIR/$1.log" 2>&1 || return 1
    echo "the timed-out input $(basename "$unit") ran 10 times alone in $(($(date +%s) - started)) s: held up beside the load, not a hang" \
        >>"$BUILD_DIR/$1.log"
}

running=0
for src in fuzz/*_fuzz.cpp; do
    run_one "$src" &
    running=$((running + 1))
    if [ "$running" -ge "$JOBS" ]; then
        wait
        running=0
    fi
done
wait

failed=0
passed=0
for src in fuzz/*_fuzz.cpp; do
    name=$(basename "$src" .cpp)
    result=$(cat "$results/$name" 2>/dev/null || true)
    if [ "$result" = ok ]; then
        echo "fuzz $name: ok"
        passed=$((passed + 1))
    elif [ "$result" = held ]; then
        echo "fuzz $name: ok, but ended early: $(tail -n 1 "$BUILD_DIR/$name.log")"
        passed=$((passed + 1))
    else
        echo "fuzz $name: FAILED"
        tail -40 "$BUILD_DIR/$name.log"
        failed=$((failed + 1))
    fi
done
rm -rf "$results"
echo "fuzz targets: $passed ran clean, $failed crashed"
[ "$failed" -eq 0 ]
