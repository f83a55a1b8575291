#!/bin/sh
# Builds the product for its own box, 32-bit ARM Linux (armhf), and runs it
# on this machine under qemu's user-mode emulation:
#
#   1. installs what is missing (scripts/setup.sh --arm: the armhf cross
#      compiler and runtime, the armhf zlib, libuuid, expat and GoogleTest,
#      qemu-user);
#   2. cross-compiles the daemon and every test program into build-arm/
#      with scripts/armhf-toolchain.cmake (no benchmarks);
#   3. runs every test program under qemu-arm, in the same shards as
#      scripts/test.sh: CTest starts them through scripts/qemu-arm-run, the
#      daemon tests start the ARM daemons through it too, and the Python
#      peers and host programs they start run natively;
#   4. starts the ARM daemon under qemu-arm on a fresh copy of the demo
#      configuration in build-arm/demo-root, on a free port, with the
#      simulated meter of tests/peers/demo_meter.py on another; checks with
#      curl the start page, the meter's live values and its grouped text
#      view, and with the independent reader of tests/peers a record it
#      stored; then stops the daemon and the meter by their pids.
#
# Each stage prints its time; any failure ends the script with a line that
# says what failed, and a non-zero status. It is not part of scripts/test.sh.
#
# TELVARO_ARM_JOBS sets the parallel compile jobs (default: the number of
# cores; the tests run 4 per job, as in scripts/test.sh); ARM_BUILD_DIR the
# build folder (default: build-arm).
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=${ARM_BUILD_DIR:-build-arm}
ROOT="$PWD/$BUILD_DIR/demo-root"
JOBS=${TELVARO_ARM_JOBS:-$(nproc 2>/dev/null || echo 2)}
QEMU=/usr/bin/qemu-arm
start=$(date +%s)
stage_start=$start

stage() {
    now=$(date +%s)
    echo "== $1: $((now - stage_start)) s (total $((now - start)) s)"
    stage_start=$now
}

fail() {
    echo "test-arm: $*" >&2
    exit 1
}

# A program path left in the environment by an outer run would take the
# place of the tests' own (scripts/qemu-arm-run).
unset TELVARO_ARM_PROGRAM

scripts/setup.sh --arm
stage "set-up"

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/scripts/armhf-toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELVARO_BENCH=OFF -DTELVARO_TEST_SHARDS=ON >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS" || fail "the cross build failed"
arm-linux-gnueabihf-readelf -h "$BUILD_DIR/telvaro" | grep -q "Class: *ELF32" &&
    arm-linux-gnueabihf-readelf -h "$BUILD_DIR/telvaro" | grep -q "Machine: *ARM" ||
    fail "$BUILD_DIR/telvaro is not a 32-bit ARM program"
stage "cross build"

# Every test program, daemon tests included. The programs run several times
# slower under emulation: the tests' waiting ceilings grow by
# TELVARO_TEST_CEILING_SCALE (what they wait for and check stays the same).
# Most cases wait for a daemon or a peer, so several run on each core, as in
# scripts/test.sh. The kill tests of the data files and of the zone codes
# file (TELVARO_CRASH_KILLS: 100 kills per format in the normal test
# command, where the writing order itself is tested) make 30 kills each
# here, on the same files written by the 32-bit code.
TEST_JOBS=$((JOBS * 4))
TELVARO_TEST_CEILING_SCALE=${TELVARO_TEST_CEILING_SCALE:-4} TELVARO_CRASH_KILLS=${TELVARO_CRASH_KILLS:-30} \
    ctest --test-dir "$BUILD_DIR" -j "$TEST_JOBS" --output-on-failure --test-output-size-failed 8000000 \
    --no-tests=error || {
    scripts/failure-summary "$BUILD_DIR"
    fail "tests failed under qemu-arm (the output above names them)"
}
stage "tests under qemu-arm"
# The cross build does not register the browser client's test
# (tests/system/browser_client_test.py): chromium runs on this machine
# against the host's own daemon, in scripts/test.sh.
echo "the browser client's test runs against the host's daemon only (scripts/test.sh)"

# The demo: a fresh copy of demo/ as the host root, the simulated meter on a
# free port, the daemon on another.
rm -rf "$ROOT"
mkdir -p "$ROOT"
cp -R demo/. "$ROOT"/

METER_PID=
DAEMON_PID=
stop_all() {
    if [ -n "$DAEMON_PID" ]; then
        kill -TERM "$DAEMON_PID" 2>/dev/null || true
        wait "$DAEMON_PID" 2>/dev/null || true
    fi
    if [ -n "$METER_PID" ]; then
        kill -TERM "$METER_PID" 2>/dev/null || true
        wait "$METER_PID" 2>/dev/null || true
    fi
    DAEMON_PID=
    METER_PID=
}
trap stop_all EXIT
trap 'stop_all; exit 130' INT
trap 'stop_all; exit 143' TERM

# Seconds since the script's start, for the deadlines below.
elapsed() {
    echo $(($(date +%s) - start))
}

# set_demo_meter_port (the sourced file only defines functions).
. scripts/demo-meter.sh
/usr/bin/python3 tests/peers/demo_meter.py --period 1 >"$ROOT/meter.out" 2>"$ROOT/meter.err" &
METER_PID=$!
METER_PORT=
deadline=$(($(elapsed) + 30))
while [ -z "$METER_PORT" ]; do
    METER_PORT=$(sed -n 's/^PORT \([0-9]*\)$/\1/p' "$ROOT/meter.out")
    [ -n "$METER_PORT" ] && break
    kill -0 "$METER_PID" 2>/dev/null || fail "the simulated meter ended: $(tail -n 1 "$ROOT/meter.err")"
    [ "$(elapsed)" -lt "$deadline" ] || fail "the simulated meter named no port within 30 s"
    sleep 0.1
done
set_demo_meter_port "$ROOT" "$METER_PORT" || fail "the demo's Modbus/TCP line has no port to replace"

# A port that binds now, below the kernel's ephemeral range (as the daemon
# tests choose theirs), so that no client connection is handed it before
# the daemon binds it. Should another program take it first, the daemon
# ends at once without a pid file and is started again on another port.
free_port() {
    /usr/bin/python3 -c '
import random, socket
for _ in range(200):
    port = random.randint(20000, 32000)
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", port))
        print(port)
        break
    except OSError:
        pass
    finally:
        s.close()
'
}

PORT=
for attempt in 1 2 3; do
    PORT=$(free_port)
    [ -n "$PORT" ] || fail "no free port found"
    sed -i "s|<port>[0-9]*</port>|<port>$PORT</port>|" "$ROOT/mnt/f1/engine.xml"
    rm -f "$ROOT/telvaro.pid"
    TELVARO_ROOT="$ROOT" $QEMU "$BUILD_DIR/telvaro" -p"$ROOT/telvaro.pid" \
        >"$ROOT/daemon.out" 2>"$ROOT/daemon.err" &
    DAEMON_PID=$!
    # The daemon writes its pid file once it serves, or ends.
    deadline=$(($(elapsed) + 60))
    while [ ! -s "$ROOT/telvaro.pid" ] && kill -0 "$DAEMON_PID" 2>/dev/null &&
        [ "$(elapsed)" -lt "$deadline" ]; do
        sleep 0.1
    done
    [ -s "$ROOT/telvaro.pid" ] && break
    if kill -0 "$DAEMON_PID" 2>/dev/null; then
        fail "the ARM daemon wrote no pid file within 60 s (see $ROOT/daemon.err)"
    fi
    wait "$DAEMON_PID" 2>/dev/null || true
    DAEMON_PID=
    grep -q "^Cannot listen on 127.0.0.1:$PORT: Address already in use$" "$ROOT/daemon.err" ||
        fail "the ARM daemon ended at start: $(tail -n 1 "$ROOT/daemon.err")"
done
[ -n "$DAEMON_PID" ] || fail "the ARM daemon could not bind a port in 3 tries"
[ "$(cat "$ROOT/telvaro.pid")" = "$DAEMON_PID" ] ||
    fail "the pid file names $(cat "$ROOT/telvaro.pid"), not the daemon's pid $DAEMON_PID"
echo "ARM daemon: http://127.0.0.1:$PORT/ (pid $DAEMON_PID), simulated meter on port $METER_PORT"

URL="http://127.0.0.1:$PORT"
deadline=$(($(elapsed) + 60))
until curl -fsS -o /dev/null --max-time 5 "$URL/" 2>/dev/null; do
    kill -0 "$DAEMON_PID" 2>/dev/null || fail "the ARM daemon ended: $(tail -n 1 "$ROOT/daemon.err")"
    [ "$(elapsed)" -lt "$deadline" ] || fail "the ARM daemon did not answer within 60 s"
    sleep 0.1
done
stage "ARM daemon started"

# The start page redirects to the browser client's page, which is the
# demo's file as it is.
curl -fsS -L --max-time 10 "$URL/" >"$ROOT/start-page.html" || fail "GET / failed"
cmp -s "$ROOT/start-page.html" demo/usr/share/telvaro/html5/index.html ||
    fail "GET / did not answer the demo's start page"
echo "GET / (following the redirect): the demo's start page"

# The meter's live values, once the daemon has polled it: the voltages
# (tenths of a volt, about 230 V), the currents (hundredths of an ampere,
# 5 to 8 A), the power (an IEEE 754 float in two registers, high word first,
# which the meter computes from the same voltages and currents) and the
# energy (a 32-bit counter in two registers, from 125000 Wh up).
check_state() {
    /usr/bin/python3 -c '
import sys, xml.etree.ElementTree as ET
try:
    root = ET.parse(sys.argv[1]).getroot()
except ET.ParseError as e:
    print("not XML: %s" % e); sys.exit(2)
values = {}
for v in root.iter("variable"):
    number = v.find("text/textValue/value")
    if number is not None:
        values[v.findtext("id")] = float(number.text)
names = ["VL1", "VL2", "VL3", "IL1", "IL2", "IL3", "PT", "EA"]
missing = [n for n in names if "Meter." + n not in values]
if missing:
    print("no value yet of " + " ".join(missing)); sys.exit(1)
v = [values["Meter." + n] for n in names]
volts, amps, power, energy = v[0:3], v[3:6], v[6], v[7]
if not all(220.0 <= x <= 240.0 for x in volts):
    print("voltages out of range: %s" % volts); sys.exit(1)
if not all(5.0 <= x <= 8.0 for x in amps):
    print("currents out of range: %s" % amps); sys.exit(1)
expected = sum(a * b for a, b in zip(volts, amps))
if abs(power - expected) > 0.01:
    print("power %f, not the sum of V x I %f" % (power, expected)); sys.exit(1)
if not 125000 <= energy < 2 ** 32:
    print("energy out of range: %f" % energy); sys.exit(1)
print("V %s A %s P %.3f W E %.0f Wh" % (volts, amps, power, energy))
' "$1"
}
STATE="$URL/services/devices/deviceState.xml?id=DemoMeter"
deadline=$(($(elapsed) + 60))
while :; do
    if curl -fsS --max-time 5 --digest -u demo:demo "$STATE" >"$ROOT/state.xml" 2>"$ROOT/curl.err" &&
        why=$(check_state "$ROOT/state.xml"); then
        echo "live values of the meter: $why"
        break
    fi
    [ -s "$ROOT/curl.err" ] && why=$(cat "$ROOT/curl.err")
    kill -0 "$DAEMON_PID" 2>/dev/null || fail "the ARM daemon ended: $(tail -n 1 "$ROOT/daemon.err")"
    [ "$(elapsed)" -lt "$deadline" ] || fail "no right live values of the meter within 60 s: $why"
    sleep 0.2
done

# The grouped text view of the meter: its eight variables under the
# L1, L2, L3 and III phase columns.
curl -fsS --max-time 10 --digest -u demo:demo "$URL/services/devices/varsViewer.xml?id=DemoMeter&type=TEXT" >"$ROOT/vars.xml" ||
    fail "GET varsViewer.xml failed"
why=$(/usr/bin/python3 -c '
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
faults = []
if root.tag != "varsViewer" or root.findtext("device") != "Meter" or root.findtext("type") != "TEXT":
    faults.append("not the text view of the meter")
ids = {e.text for e in root.iter("id")}
faults += ["no variable " + n for n in ["VL1", "VL2", "VL3", "IL1", "IL2", "IL3", "PT", "EA"]
           if "Meter." + n not in ids]
labels = {e.text for e in root.iter("textStr")}
faults += ["no column " + c for c in ["L1", "L2", "L3", "III"] if c not in labels]
print("; ".join(faults))
sys.exit(1 if faults else 0)
' "$ROOT/vars.xml" 2>&1) || fail "varsViewer.xml?id=DemoMeter&type=TEXT: $why"
echo "the meter's grouped text view: its eight variables under L1, L2, L3 and III"
stage "ARM daemon answers"

# The device stores a record of its variables every 10 s in its monthly STD
# file; the independent reader of tests/peers reads the ARM daemon's file
# and its index.
check_record() {
    /usr/bin/python3 tests/peers/virtual_file.py dump "$1" | /usr/bin/python3 -c '
import sys
lines = sys.stdin.read().splitlines()
records = [l.split() for l in lines if l.startswith("record ")]
entries = [l for l in lines if l.startswith("entry ")]
if not records or len(entries) != len(records):
    print("%d records, %d index entries" % (len(records), len(entries))); sys.exit(1)
values = dict(field.split("=") for field in records[0][4:])
volts = [float(values[c]) for c in "123"]
amps = [float(values[c]) for c in "456"]
energy = float(values["8"])
if not (all(220 <= v <= 240 for v in volts) and all(5 <= a <= 8 for a in amps) and energy >= 125000):
    print("values out of range: " + " ".join(records[0][4:])); sys.exit(1)
print("%d record(s); the first: %s" % (len(records), " ".join(records[0][4:])))
'
}
deadline=$(($(elapsed) + 60))
why="no STD file"
while :; do
    std=$(find "$ROOT/mnt/f1/Data" -name "Meter *.std" 2>/dev/null | head -n 1)
    if [ -n "$std" ] && why=$(check_record "$std" 2>&1); then
        echo "stored by the ARM daemon: $why"
        break
    fi
    kill -0 "$DAEMON_PID" 2>/dev/null || fail "the ARM daemon ended: $(tail -n 1 "$ROOT/daemon.err")"
    [ "$(elapsed)" -lt "$deadline" ] || fail "no stored record of the meter within 60 s: $why"
    sleep 0.5
done
stage "ARM daemon stores records"

kill -TERM "$DAEMON_PID"
status=0
wait "$DAEMON_PID" || status=$?
DAEMON_PID=
[ "$status" = 0 ] || fail "the ARM daemon stopped with status $status: $(tail -n 1 "$ROOT/daemon.err")"
stop_all
stage "stopped"
