#!/bin/sh
# Builds the daemon and starts it in the foreground on a fresh copy of the
# demo configuration (demo/), with the host root in build/demo-root so that
# the repository stays clean. The server answers on http://127.0.0.1:8080/
# to the user "demo", password "demo" (HTTP Digest).
#
#   TELVARO_DEMO_ADDRESS=0.0.0.0   listen on every address (reach the demo
#                                  from another host), or on one address
#   TELVARO_DEMO_PORT=8081         listen on another port
#
# A simulated meter (tests/peers/demo_meter.py, a pymodbus Modbus/TCP slave
# on a free port of 127.0.0.1) is started first and its port written into
# the copy's Modbus/TCP line, so the demo's Generic Modbus device "Meter" is
# polled and stores its values every 10 s in
# build/demo-root/mnt/f1/Data/YYYY/MM/Meter MM-YYYY.std. Without python3-pymodbus
# the daemon runs alone and the device shows a communication error.
#
# Stop it with Ctrl-C, or with kill -TERM on the pid in
# build/demo-root/telvaro.pid; the meter stops with it.
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
ROOT="$PWD/$BUILD_DIR/demo-root"

echo "Building the daemon in $BUILD_DIR/: the first build takes minutes (about 8 on 4 cores without ccache), later ones seconds."
# The tests are not built here: the demo needs only the daemon (and
# scripts/setup.sh --demo installs no GoogleTest).
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELVARO_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR" --target telvaro

rm -rf "$ROOT"
mkdir -p "$ROOT"
cp -R demo/. "$ROOT"/
echo "Host root: $ROOT"
if [ -n "${TELVARO_DEMO_ADDRESS:-}" ]; then
    sed -i "s|<address>127.0.0.1</address>|<address>$TELVARO_DEMO_ADDRESS</address>|" "$ROOT/mnt/f1/engine.xml"
fi
if [ -n "${TELVARO_DEMO_PORT:-}" ]; then
    sed -i "s|<port>8080</port>|<port>$TELVARO_DEMO_PORT</port>|" "$ROOT/mnt/f1/engine.xml"
fi

METER_PID=
DAEMON_PID=
stop_all() {
    [ -n "$DAEMON_PID" ] && kill -TERM "$DAEMON_PID" 2>/dev/null || true
    [ -n "$METER_PID" ] && kill -TERM "$METER_PID" 2>/dev/null || true
}
trap stop_all EXIT
trap 'stop_all; exit 130' INT
trap 'stop_all; exit 143' TERM

. scripts/demo-meter.sh
if /usr/bin/python3 -c "import pymodbus" 2>/dev/null; then
    if start_demo_meter "$ROOT"; then
        echo "Simulated meter: 127.0.0.1:$METER_PORT (pid $METER_PID)"
    else
        echo "The simulated meter did not start (see $ROOT/meter.err); the device stays in error."
    fi
else
    echo "python3-pymodbus is missing: no simulated meter; the device stays in error."
fi

echo "Login: user demo, password demo. Try:"
echo "  curl --digest -u demo:demo 'http://127.0.0.1:${TELVARO_DEMO_PORT:-8080}/services/devices/deviceState.xml?id=DemoMeter'"
TELVARO_ROOT="$ROOT" "$BUILD_DIR/telvaro" -p"$ROOT/telvaro.pid" &
DAEMON_PID=$!
wait "$DAEMON_PID" || true
DAEMON_PID=
