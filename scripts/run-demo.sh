#!/bin/sh
# Builds the daemon and starts it in the foreground on a fresh copy of the
# demo configuration (demo/), with the host root in build/demo-root so that
# the repository stays clean. The server answers on http://127.0.0.1:8080/.
# Stop it with Ctrl-C, or with kill -TERM on the pid in
# build/demo-root/telvaro.pid.
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
ROOT="$PWD/$BUILD_DIR/demo-root"

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" --target telvaro

rm -rf "$ROOT"
mkdir -p "$ROOT"
cp -R demo/. "$ROOT"/
echo "Host root: $ROOT"
TELVARO_ROOT="$ROOT" exec "$BUILD_DIR/telvaro" -p"$ROOT/telvaro.pid"
