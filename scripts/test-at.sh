#!/bin/sh
# Runs the tests as at a set instant: scripts/test-at.sh INSTANT [ctest arguments]
#   scripts/test-at.sh '2027-12-31 23:59:00 UTC' -R 'engine'
#   scripts/test-at.sh '2027-03-01 00:00:00 UTC' -L engine
# INSTANT is any date(1) text. Every daemon a test starts on the host's clock
# starts the same number of seconds from it, through the daemon's own test
# clock under its host root (the fixture's TELVARO_TEST_WALL_CLOCK): the run
# begins at INSTANT and goes on at the clock's own pace, so that a turn just
# after it falls inside the run. The monotonic clock, timed waits and the
# peers' clocks are left alone, so a failure is the product's or the
# test's; a peer whose timing follows the wall clock (the simulated
# meter's hold) is given the daemon's clock by its test
# (DaemonFixture::clockOffsetSeconds). Tests that set a clock of their own keep it; code a test runs in
# its own process keeps the host's clock (its clocks are the test's own
# FakeWallClock). The build folder is BUILD_DIR (default build-check), the
# host's zone TZ (default Europe/Madrid, as scripts/test.sh runs the tests).
set -eu
if [ $# -lt 1 ]; then
    echo "usage: $0 INSTANT [ctest arguments]" >&2
    exit 2
fi
instant=$(date -d "$1" +%s) || {
    echo "$0: not a date: $1" >&2
    exit 2
}
shift
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-check}
if [ ! -f "$BUILD_DIR/CTestTestfile.cmake" ]; then
    echo "$0: no test build in $BUILD_DIR (build it first, see the README)" >&2
    exit 2
fi
TELVARO_TEST_CLOCK_OFFSET=$((instant - $(date +%s)))
export TELVARO_TEST_CLOCK_OFFSET
TZ=${TZ:-Europe/Madrid}
export TZ
echo "test-at: the daemons' clocks start at $(date -ud "@$instant" '+%Y-%m-%d %H:%M:%S UTC') (offset ${TELVARO_TEST_CLOCK_OFFSET} s), host zone $TZ"
exec ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 1800 "$@"
