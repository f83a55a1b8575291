#!/bin/sh
# Builds the benchmarks in Release (in build-bench/) and measures every
# figure beside its anchor in the same run, then prints one table: what was
# measured, ours, the anchor, their ratio and the goal.
#
#   scripts/bench.sh
#
# In-process figures come from the Google Benchmark programs of bench/ (the
# median of 3 repetitions; CPU time where the table says so); the HTTP and
# footprint lines from bench/servers.py (the daemon on a scratch copy of
# demo/ beside nginx with one worker, both on free ports of 127.0.0.1, wrk
# -t2 -c8 -d20s on the same 1 KiB file). Installs the anchors first
# (scripts/setup.sh --bench). The synced appends run on disk in
# TELVARO_BENCH_DISK_DIR (default /var/tmp), the rest of the archive on
# tmpfs in TELVARO_BENCH_TMPFS_DIR (default /dev/shm). The variable look-ups
# are also counted in instructions under valgrind's callgrind (when it is
# installed): the growth figure that the machine's load does not blur. Last,
# bench/long_answers.py: the memory and the first and last byte of tables (of
# 100,000 values, at the limit of 1,000,000 and of a week at the record period,
# in both forms; a month's)
# and of a month's records at the record period, and the month's table, records
# and graph of the same variables one period back (go-back names) beside them;
# then bench/answer_budget.py: the peak of bursts of 16 graphs at their limit and
# of 16 status trees, status tables and events tables of 1,500 meters, read and
# unread, beside the budget of answers in flight and its margin.
set -e
cd "$(dirname "$0")/.."
if ! scripts/setup.sh --bench >/dev/null 2>&1; then
    echo "bench: some anchors could not be installed; their lines show n/a" >&2
fi
BUILD_DIR=${BENCH_BUILD_DIR:-build-bench}
JOBS=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS" --target telvaro bench_archive bench_variables bench_modbus \
    bench_variables_count >/dev/null

OUT=$(mktemp -d "${TMPDIR:-/tmp}/telvaro-bench-results.XXXXXX")
trap 'rm -rf "$OUT"' EXIT INT TERM
RUN="--benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_out_format=json"
for name in archive variables modbus; do
    echo "bench: $name" >&2
    "$BUILD_DIR/bench/bench_$name" $RUN --benchmark_out="$OUT/$name.json" >/dev/null
done
if command -v valgrind >/dev/null 2>&1; then
    echo "bench: variables under callgrind" >&2
    mkdir -p "$OUT/callgrind"
    valgrind --tool=callgrind --callgrind-out-file="$OUT/callgrind/out.%p" \
        "$BUILD_DIR/bench/bench_variables_count" >/dev/null 2>&1 ||
        echo "bench: the callgrind run failed; its lines show n/a" >&2
else
    echo "bench: valgrind is not installed; the instruction lines show n/a" >&2
fi
echo "bench: HTTP and footprint (4 x 20 s of wrk)" >&2
/usr/bin/python3 bench/servers.py "$BUILD_DIR/telvaro" demo --seconds 20 --connections 8 >"$OUT/servers.json"
# Polling scale and idle: the daemon polling 1, 10, 100 and 300 Modbus/TCP
# devices beside a bare libmodbus loop (bench/polling.py, about 4 minutes
# with 20 s windows), then the demo daemon's CPU over 60 s.
echo "bench: polling scale (1 to 300 devices) and idle demo daemon (60 s)" >&2
cmake --build "$BUILD_DIR" -j "$JOBS" --target bench_polling_slave >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS" --target bench_libmodbus_poll >/dev/null 2>&1 ||
    echo "bench: the libmodbus loop is not built (libmodbus-dev); its lines show n/a" >&2
/usr/bin/python3 bench/polling.py "$BUILD_DIR/telvaro" "$BUILD_DIR/bench/bench_polling_slave" \
    "$BUILD_DIR/bench/bench_libmodbus_poll" demo --sizes 1,10,100,300 --seconds 20 --idle-seconds 60 \
    >"$OUT/polling.json" || echo "bench: the polling benchmark failed; its lines show n/a" >&2
/usr/bin/python3 bench/report.py "$OUT"
# Long answers: the demo meter's month at its 10 s period as tables (100,000
# values, the limit and a week at the record period in both forms, the month) and as
# records; the daemon's memory for each and the time to its first and last
# byte (no anchor: the figure is the bound itself).
echo "bench: long answers (a month at the record period)" >&2
echo
/usr/bin/python3 bench/long_answers.py "$BUILD_DIR/telvaro" demo ||
    echo "bench: the long answers benchmark failed" >&2
# Bursts of the answers that hold the most (graphs at their limit, status trees,
# status tables and events tables of 1,500 meters), read and unread: the
# daemon's peak beside the budget of answers in flight and its margin (about 3
# minutes).
echo "bench: the budget of answers in flight (bursts of graphs, status trees and tables)" >&2
echo
/usr/bin/python3 bench/answer_budget.py "$BUILD_DIR/telvaro" demo ||
    echo "bench: the answer budget benchmark failed" >&2

# An operator's Digest login past the open limit, at the limits of 597 and of
# 4,096, beside a silent churn, half-open logins and clients asking back to
# back without a login (about 3 minutes): making room for a new connection
# costs the same at any limit, so the ratio of the medians stays near 1.
open_limit_figures() {
    echo "bench: an operator's login past the open limit (597 and 4,096)" >&2
    echo
    /usr/bin/python3 bench/open_limit.py "$BUILD_DIR/telvaro" demo ||
        echo "bench: the open limit benchmark failed" >&2
}
open_limit_figures
