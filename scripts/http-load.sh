#!/bin/sh
# Starts the built daemon on a scratch copy of the demo configuration and a
# free port on 127.0.0.1, then:
#   1. plain load: wrk, 8 connections, 10 s, on a 1 KiB static file;
#   2. 200 idle, 50 slow-head and 50 slow-body connections held open for 60 s while a probe
#      asks every 200 ms (scripts/http-load.py), and wrk runs the plain load
#      once more while they are held;
# and prints requests answered, latencies, thread count and resident memory
# of the daemon, and the pool messages it wrote. Stops the daemon by its pid.
#
#   scripts/http-load.sh [IDLE] [SLOW] [SECONDS] [SLOW_BODIES]
#
# Needs a build (cmake --build build) and wrk (scripts/setup.sh installs it).
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
BINARY=${TELVARO_BINARY:-"$PWD/$BUILD_DIR/telvaro"}
IDLE=${1:-200}
SLOW=${2:-50}
SECONDS_HELD=${3:-60}
SLOW_BODIES=${4:-50}

[ -x "$BINARY" ] || { echo "http-load: no daemon at $BINARY (build first)" >&2; exit 1; }
command -v wrk >/dev/null || { echo "http-load: wrk is missing (scripts/setup.sh)" >&2; exit 1; }

ROOT=$(mktemp -d "${TMPDIR:-/tmp}/telvaro-http-load.XXXXXX")
PID=
cleanup() {
    if [ -n "$PID" ]; then
        kill -TERM "$PID" 2>/dev/null || true
        wait "$PID" 2>/dev/null || true
    fi
    rm -rf "$ROOT"
}
trap cleanup EXIT INT TERM

PORT=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cp -R demo/. "$ROOT"/
sed -i "s#<port>[0-9]*</port>#<port>$PORT</port>#" "$ROOT/mnt/f1/engine.xml"
mkdir -p "$ROOT/usr/share/telvaro/html"
head -c 1024 /dev/zero | tr '\0' 'x' >"$ROOT/usr/share/telvaro/html/bench1k.css"

TELVARO_ROOT="$ROOT" "$BINARY" -p"$ROOT/telvaro.pid" >"$ROOT/stdout.txt" 2>"$ROOT/stderr.txt" &
PID=$!
URL="http://127.0.0.1:$PORT/html/bench1k.css"
i=0
until /usr/bin/curl -s -o /dev/null -m 2 "$URL"; do
    i=$((i + 1))
    [ $i -lt 100 ] || { echo "http-load: the daemon does not answer" >&2; exit 1; }
    sleep 0.1
done
echo "daemon pid $PID on port $PORT"

echo "== plain load: wrk -t2 -c8 -d10s $URL"
wrk -t2 -c8 -d10s --latency "$URL" | grep -E "requests in|Requests/sec|50%|99%|Socket errors" || true
grep -E "^(Threads|VmRSS)" /proc/$PID/status | tr -s '\t ' ' ' | tr '\n' ' '
echo

echo "== $IDLE idle + $SLOW slow-head + $SLOW_BODIES slow-body connections held for $SECONDS_HELD s, a probe every 200 ms"
WRK_DELAY=$((SECONDS_HELD / 3))
(sleep "$WRK_DELAY"; echo "-- meanwhile wrk -t2 -c8 -d10s:"; wrk -t2 -c8 -d10s --latency "$URL" |
    grep -E "requests in|Requests/sec|50%|99%|Socket errors" || true) &
WRK=$!
STATUS=0
/usr/bin/python3 scripts/http-load.py "$PORT" "$PID" --idle "$IDLE" --slow "$SLOW" --slow-bodies "$SLOW_BODIES" --seconds "$SECONDS_HELD" || STATUS=$?
wait "$WRK" || true

echo "== pool messages of the daemon"
grep -c "MAX CONNECTIONS REACHED" "$ROOT/stderr.txt" | sed 's/^/"MAX CONNECTIONS REACHED" lines: /' || true
grep -E "HTTP SERVER" "$ROOT/stderr.txt" | sort | uniq -c | head -5 || true
exit $STATUS
