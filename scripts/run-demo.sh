#!/bin/sh
# Builds the daemon and starts it in the foreground on the demo
# configuration (demo/), with its host root in build/demo-root so that the
# repository stays clean. The server answers on http://127.0.0.1:8080/
# to the user "demo", password "demo" (HTTP Digest).
#
#   scripts/run-demo.sh            keep build/demo-root from the last run
#   scripts/run-demo.sh --fresh    delete build/demo-root and start from demo/
#
#   TELVARO_DEMO_ADDRESS=0.0.0.0   listen on every address (reach the demo
#                                  from another host), or on one address
#   TELVARO_DEMO_PORT=8081         listen on another port
#
# The host root is kept from one run to the next: its records
# (build/demo-root/mnt/f1/Data/) and whatever its user changed (a password
# in build/demo-root/mnt/f1/Cfg/users.xcfg, a device...) stay; only the
# files of demo/ that it does not hold are copied into it (all of them the
# first time; scripts/demo-root.sh). TELVARO_DEMO_ADDRESS and
# TELVARO_DEMO_PORT are written into its engine file whenever they are set,
# and stay there for the next runs; --fresh deletes the root, records and
# edits with it.
#
# A simulated meter (tests/peers/demo_meter.py, a pymodbus Modbus/TCP slave
# on a free port of 127.0.0.1) is started first and its port written into
# the root's Modbus/TCP line, so the demo's Generic Modbus device "Meter" is
# polled and stores its values every 10 s in
# build/demo-root/mnt/f1/Data/YYYY/MM/Meter MM-YYYY.std. The meter keeps its
# energy reading in build/demo-root/meter.state and goes on from it at the
# next run, as a real meter does (--fresh starts it over at 125000 Wh).
# Without python3-pymodbus the daemon runs alone and the device shows a
# communication error.
#
# Stop it with Ctrl-C, or with kill -TERM on the pid in
# build/demo-root/telvaro.pid; the meter stops with it. On Ctrl-C (INT) or
# TERM the script gives the prompt back only once the daemon, then the
# meter, have ended (each is given at most 20 s; one that has not ended by
# then is killed, with a line saying so), so a run started straight after
# starts. When the daemon
# cannot listen on its port (another program holds it), it says so and
# ends, the meter with it, and the script ends with the daemon's status.
# While a demo runs on the root (the process its telvaro.pid names lives),
# a second run says so in one line, with that pid, and ends with status 1
# before it builds or prints anything else.
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
case "$BUILD_DIR" in
/*) ROOT="$BUILD_DIR/demo-root" ;;
*) ROOT="$PWD/$BUILD_DIR/demo-root" ;;
esac
FRESH=
for arg in "$@"; do
    case "$arg" in
    --fresh) FRESH=1 ;;
    *)
        echo "usage: scripts/run-demo.sh [--fresh]" >&2
        exit 2
        ;;
    esac
done

# A demo already running on this root is left alone: nothing is built,
# copied or started (its meter, its records and its pid file stay its own).
. scripts/demo-root.sh
if RUNNING_PID=$(demo_running_pid "$ROOT"); then
    echo "A demo is already running on $ROOT (pid $RUNNING_PID): stop it with Ctrl-C in its terminal or kill -TERM $RUNNING_PID, then start again." >&2
    exit 1
fi

# The tests are not built here: the demo needs only the daemon (and
# scripts/setup.sh --demo installs no GoogleTest).
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELVARO_TESTS=OFF >/dev/null
# How long a build takes is said only when there is something to build:
# before ninja's first step, never when it has no work (its check of the
# globbed folders and a re-run of CMake are no build). ninja's own dry run
# cannot tell, since it stops at the re-run of CMake.
announce_build() {
    said=
    while IFS= read -r line; do
        case "$line" in
        '['*'Re-checking globbed directories'* | '['*'Re-running CMake'*) ;;
        '['*)
            if [ -z "$said" ]; then
                echo "Building the daemon in $BUILD_DIR/: the first build takes minutes (without ccache about 3½ on 2 cores and 2 on 4), later ones seconds."
                said=1
            fi
            ;;
        esac
        printf '%s\n' "$line"
    done
}
# The build's status, through descriptor 3, past the filter of its output.
{ BUILD_STATUS=$({ {
    cmake --build "$BUILD_DIR" --target telvaro 2>&1
    echo $? >&3
} | announce_build >&4; } 3>&1); } 4>&1
[ "$BUILD_STATUS" = 0 ] || exit "${BUILD_STATUS:-1}"

if [ -n "$FRESH" ]; then
    rm -rf "$ROOT"
    echo "Host root: $ROOT (fresh copy of demo/)"
elif [ -d "$ROOT" ]; then
    echo "Host root: $ROOT (kept from the last run, with its records and edits; --fresh starts anew)"
else
    echo "Host root: $ROOT (first run: a copy of demo/)"
fi
prepare_demo_root "$ROOT"

METER_PID=
DAEMON_PID=
READER_PID=
# How long a stop waits for the daemon, then for the meter, to end (the
# tests shorten it with TELVARO_TEST_DEMO_STOP_S).
STOP_WAIT_S=20
case "${TELVARO_TEST_DEMO_STOP_S:-}" in
'' | *[!0-9]*) ;;
*) STOP_WAIT_S=$TELVARO_TEST_DEMO_STOP_S ;;
esac
# Whether the child PID still runs: one that ended stays a zombie, which
# kill -0 still finds, until the shell collects it.
child_runs() {
    child_state=$(sed -n 's/^[0-9]* (.*) \(.\) .*/\1/p' "/proc/$1/stat" 2>/dev/null) || return 1
    [ -n "$child_state" ] && [ "$child_state" != Z ]
}
# stop_child PID WHAT: TERM, then at most STOP_WAIT_S s for it to end, else
# a line saying so and KILL; collects it.
stop_child() {
    kill -TERM "$1" 2>/dev/null || true
    stop_tries=0
    while child_runs "$1" && [ "$stop_tries" -lt $((STOP_WAIT_S * 10)) ]; do
        sleep 0.1
        stop_tries=$((stop_tries + 1))
    done
    if child_runs "$1"; then
        echo "The $2 (pid $1) did not end within $STOP_WAIT_S s of the signal: killed." >&2
        kill -KILL "$1" 2>/dev/null || true
    fi
    wait "$1" 2>/dev/null || true
}
# The daemon first (it polls the meter while it stops), then the reader of
# its lines (which ends with them), then the meter.
stop_all() {
    if [ -n "$DAEMON_PID" ]; then
        stop_child "$DAEMON_PID" daemon
        DAEMON_PID=
    fi
    if [ -n "$READER_PID" ]; then
        wait "$READER_PID" 2>/dev/null || true
        READER_PID=
        rm -f "$DAEMON_LINES"
    fi
    if [ -n "$METER_PID" ]; then
        stop_child "$METER_PID" "simulated meter"
        METER_PID=
    fi
}
# On every exit, the last one after the daemon ended included.
trap stop_all EXIT
take_signals() {
    trap 'stop_all; exit 130' INT
    trap 'stop_all; exit 143' TERM
}
take_signals
# Between starting a child in the background and keeping its pid ($!), a
# stop would not know the child: Ctrl-C there (as soon as the daemon's
# first line shows, on a busy machine) left the daemon running and the
# script waiting for its lines. A signal in that stretch is kept and taken
# once the pids are known.
defer_signals() {
    pending_signal=
    trap 'pending_signal=130' INT
    trap 'pending_signal=143' TERM
}
take_deferred_signals() {
    take_signals
    if [ -n "$pending_signal" ]; then
        stop_all
        exit "$pending_signal"
    fi
}
# The tests widen that stretch by TELVARO_TEST_DEMO_LAUNCH_PAUSE_S seconds.
LAUNCH_PAUSE_S=
case "${TELVARO_TEST_DEMO_LAUNCH_PAUSE_S:-}" in
'' | *[!0-9]*) ;;
*) LAUNCH_PAUSE_S=$TELVARO_TEST_DEMO_LAUNCH_PAUSE_S ;;
esac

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

# The daemon's error output passes through a reader that prints each line
# as it comes and, once the daemon says where it listens ("Listening on
# <address>:<port>"), the example request at that address and port: the
# daemon's own reading of the engine file decides them (a port written
# with blanks around it, or one it cannot take and names). One that
# listens on every address (0.0.0.0) answers on 127.0.0.1 too. The reader
# ignores Ctrl-C, so that the daemon's stop lines still pass; it ends with
# them.
DAEMON_LINES="$ROOT/.daemon-lines"
rm -f "$DAEMON_LINES"
mkfifo "$DAEMON_LINES"
defer_signals
(
    trap '' INT TERM
    while IFS= read -r daemon_line || [ -n "$daemon_line" ]; do
        printf '%s\n' "$daemon_line" >&2
        case "$daemon_line" in
        "Listening on "*:*)
            listening=${daemon_line#Listening on }
            asked=${listening%:*}
            [ "$asked" = 0.0.0.0 ] && asked=127.0.0.1
            echo "Login: user demo, password demo (unless changed in $ROOT/mnt/f1/Cfg/users.xcfg). Try:"
            echo "  curl --digest -u demo:demo 'http://$asked:${listening##*:}/services/devices/deviceState.xml?id=DemoMeter'"
            ;;
        esac
    done <"$DAEMON_LINES"
) &
READER_PID=$!
TELVARO_ROOT="$ROOT" "$BUILD_DIR/telvaro" -p"$ROOT/telvaro.pid" 2>"$DAEMON_LINES" &
if [ -n "$LAUNCH_PAUSE_S" ]; then sleep "$LAUNCH_PAUSE_S" || true; fi
DAEMON_PID=$!
take_deferred_signals
STATUS=0
wait "$DAEMON_PID" || STATUS=$?
DAEMON_PID=
# The daemon's last lines are printed before anything the script adds.
wait "$READER_PID" 2>/dev/null || true
READER_PID=
rm -f "$DAEMON_LINES"
# The daemon's status 2: it could not listen on its address and port, and
# has said why.
if [ "$STATUS" -eq 2 ]; then
    echo "Choose another port with TELVARO_DEMO_PORT, e.g. TELVARO_DEMO_PORT=8081 scripts/run-demo.sh (it stays in $ROOT/mnt/f1/engine.xml for the next runs)." >&2
fi
# Status 3: a configuration file it names cannot be read or parsed, and is
# left as it is.
if [ "$STATUS" -eq 3 ]; then
    echo "The file named above lies under $ROOT; mend it, or start again from demo/ with scripts/run-demo.sh --fresh (which deletes the records and changes)." >&2
fi
exit "$STATUS"
