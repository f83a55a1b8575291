#!/bin/sh
# Installs the package of the build on a scratch root as a technician
# installs it on a box, runs the installed daemon, and upgrades it:
#
#   tests/system/package_test.sh BUILD_DIR [EMULATOR]
#
# BUILD_DIR holds the built daemon (the test command's build: nothing is
# built here); a cross-built daemon runs under EMULATOR
# (scripts/qemu-arm-run), and its package is the armhf one.
#
#   0. cmake --install (DESTDIR, a prefix of its own) keeps the
#      configuration a box already has;
#   1. scripts/package.sh makes the package of the build (revision 1), and
#      dpkg installs it into a scratch root (--root, maintainer scripts run
#      without chroot, DPKG_ROOT set, the host's libraries standing in for
#      the package's dependencies): the unit is enabled there and the first
#      configuration is marked as configuration files;
#   2. systemd-analyze verify checks the installed unit (where the tool is
#      present; the test says so where not);
#   3. the port and address of the installed engine file are made the
#      test's own and the installed daemon is started from the root as the
#      unit starts it; the engine user and its password are set as the
#      README says and reloaded: the editing area then refuses a request
#      without the engine user's login and answers it with it, the status
#      and the browser client's start page answer, and the server reports
#      the package's version;
#   4. the configuration is changed (the demo's application, with the
#      simulated meter), reloaded with SIGUSR1 as `systemctl reload` does,
#      and a record is stored; the daemon is stopped with SIGTERM;
#   5. a newer package (revision 2) is installed over it: the engine file,
#      the application, the users and the records are the same bytes as
#      before, and the restarted daemon answers the records stored before.
#
# Every process it starts is stopped by its pid; it binds to 127.0.0.1 on
# free ports only. Run by ctest (entry "package_install").
set -u
cd "$(dirname "$0")/../.."
BUILD=${1:?usage: tests/system/package_test.sh BUILD_DIR [EMULATOR]}
BUILD=$(cd "$BUILD" && pwd)
EMULATOR=${2:-}
PY=/usr/bin/python3
. scripts/demo-meter.sh

WORK=$(mktemp -d "${TMPDIR:-/tmp}/telvaro-package-test.XXXXXX")
ROOT=$WORK/root
DAEMON_PID=
METER_PID=
stop_daemon() {
    if [ -n "$DAEMON_PID" ]; then
        kill -TERM "$DAEMON_PID" 2>/dev/null
        wait "$DAEMON_PID"
        DAEMON_STATUS=$?
        DAEMON_PID=
    fi
}
cleanup() {
    stop_daemon
    [ -n "$METER_PID" ] && kill -TERM "$METER_PID" 2>/dev/null && wait "$METER_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
give_up() {
    echo "FAIL: $*"
    [ -s "$WORK/daemon.err" ] && sed 's/^/  daemon: /' "$WORK/daemon.err" | tail -n 20
    exit 1
}
step() {
    echo "== $*"
}

VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
[ -n "$VERSION" ] || give_up "$BUILD/CMakeCache.txt names no project version"

# dpkg changes owners and modes as it unpacks: as root, or under fakeroot.
DPKG=dpkg
if [ "$(id -u)" -ne 0 ]; then
    command -v fakeroot >/dev/null 2>&1 || give_up "fakeroot is missing (scripts/setup.sh installs it)"
    DPKG="fakeroot dpkg"
fi
mkdir -p "$ROOT/var/lib/dpkg/updates" "$ROOT/var/lib/dpkg/info" "$ROOT/var/log" "$ROOT/run/telvaro" || give_up "cannot make $ROOT"
: >"$ROOT/var/lib/dpkg/status"
install_package() {
    $DPKG --root="$ROOT" --log="$ROOT/var/log/dpkg.log" --force-script-chrootless --force-depends -i "$1" >"$WORK/dpkg.log" 2>&1 || {
        sed 's/^/  dpkg: /' "$WORK/dpkg.log"
        give_up "dpkg could not install $1"
    }
}
make_package() {
    TELVARO_PACKAGE_COMPRESSION=gzip scripts/package.sh --build-dir "$BUILD" --revision "$1" --out "$WORK" \
        >"$WORK/package.out" 2>"$WORK/package.err" || {
        cat "$WORK/package.err"
        give_up "scripts/package.sh failed for revision $1"
    }
    DEB=$(cat "$WORK/package.out")
}
installed_version() {
    dpkg-query --admindir="$ROOT/var/lib/dpkg" -W -f='${Version}' telvaro 2>/dev/null
}
free_port() {
    $PY -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# The installed daemon, started from the root's files as the unit starts it
# (in the foreground, its pid file given), under the root.
start_daemon() {
    : >"$WORK/daemon.err"
    TELVARO_ROOT="$ROOT" $EMULATOR "$ROOT/usr/bin/telvaro" -p"$ROOT/run/telvaro/telvaro.pid" \
        >"$WORK/daemon.out" 2>"$WORK/daemon.err" &
    DAEMON_PID=$!
    deadline=$(($(date +%s) + 120))
    until grep -q "^Listening on 127.0.0.1:$PORT\$" "$WORK/daemon.err" && [ -s "$ROOT/run/telvaro/telvaro.pid" ]; do
        kill -0 "$DAEMON_PID" 2>/dev/null || give_up "the installed daemon ended"
        [ "$(date +%s)" -lt "$deadline" ] || give_up "no 'Listening on 127.0.0.1:$PORT' line within 120 s"
        sleep 0.2
    done
}
# reload N: SIGUSR1 to the pid of the pid file, as `systemctl reload` sends
# it; waits for the daemon's N-th "Configuration reloaded" line.
reload() {
    kill -USR1 "$(cat "$ROOT/run/telvaro/telvaro.pid")" || give_up "cannot signal the daemon"
    deadline=$(($(date +%s) + 120))
    until [ "$(grep -c "^Configuration reloaded: " "$WORK/daemon.err")" -ge "$1" ]; do
        kill -0 "$DAEMON_PID" 2>/dev/null || give_up "the daemon ended"
        grep -q "^Reload refused" "$WORK/daemon.err" && give_up "the reload was refused"
        [ "$(date +%s)" -lt "$deadline" ] || give_up "no 'Configuration reloaded' line within 120 s"
        sleep 0.2
    done
}
# status [CURL OPTIONS] PATH: the HTTP status of a request; the body goes
# to $WORK/body.
status() {
    path=$1
    shift
    curl -sS --max-time 60 -o "$WORK/body" -w '%{http_code}' "$@" "http://127.0.0.1:$PORT/$path"
}
expect_status() {
    want=$1
    shift
    got=$(status "$@")
    [ "$got" = "$want" ] || give_up "$* answered $got, not $want: $(head -c 300 "$WORK/body")"
}

step "cmake --install into a box that has a configuration of its own"
# Under a prefix where the daemon does not look for its shared data, that
# data goes beside the executable, where it looks last.
BOX=$WORK/box
mkdir -p "$BOX/mnt/f1" && echo "the box's own" >"$BOX/mnt/f1/engine.xml" || give_up "cannot make $BOX"
DESTDIR="$BOX" cmake --install "$BUILD" --prefix /opt/telvaro >"$WORK/install.out" 2>&1 || {
    cat "$WORK/install.out"
    give_up "cmake --install failed"
}
[ "$(cat "$BOX/mnt/f1/engine.xml")" = "the box's own" ] || give_up "cmake --install wrote over the box's engine file"
for f in opt/telvaro/bin/telvaro opt/telvaro/bin/program.xcfg opt/telvaro/bin/html5/index.html \
    opt/telvaro/bin/lng/telvaro.en.stc mnt/f1/Cfg/default.xcfg; do
    [ -f "$BOX/$f" ] || give_up "cmake --install put no /$f"
done
grep -q "^ExecStart=/opt/telvaro/bin/telvaro " "$BOX/opt/telvaro/lib/systemd/system/telvaro.service" ||
    give_up "the installed unit does not start /opt/telvaro/bin/telvaro"
rm -rf "$BOX"

step "the package of the build, installed into a scratch root"
make_package 1
DEB1=$DEB
case "$DEB1" in
*/telvaro_"$VERSION"-1_*.deb) ;;
*) give_up "the package $DEB1 is not named after the build's version $VERSION" ;;
esac
ARCH=$(dpkg-deb -f "$DEB1" Architecture)
if [ "$ARCH" != "$(dpkg --print-architecture)" ]; then
    $DPKG --root="$ROOT" --add-architecture "$ARCH" || give_up "dpkg cannot add the architecture $ARCH"
fi
install_package "$DEB1"
[ "$(installed_version)" = "$VERSION-1" ] || give_up "installed: '$(installed_version)', not $VERSION-1"
for f in usr/bin/telvaro usr/share/telvaro/program.xcfg usr/share/telvaro/html5/index.html \
    usr/share/telvaro/lng/telvaro.en.stc usr/share/telvaro/driverJson/gmodbus_families.json \
    usr/share/telvaro/currencies.curr mnt/f1/engine.xml mnt/f1/Cfg/default.xcfg; do
    [ -f "$ROOT/$f" ] || give_up "the package installed no /$f"
done
grep -q "<commSystem/>" "$ROOT/mnt/f1/Cfg/default.xcfg" || give_up "the first application is not empty"
UNIT=$ROOT/usr/lib/systemd/system/telvaro.service
[ "$(readlink "$ROOT/etc/systemd/system/multi-user.target.wants/telvaro.service")" = \
    /usr/lib/systemd/system/telvaro.service ] || give_up "the unit is not enabled in the root"
CONFFILES=$(dpkg-query --admindir="$ROOT/var/lib/dpkg" -W -f='${Conffiles}' telvaro | awk '{print $1}' | sort |
    tr '\n' ' ')
[ "$CONFFILES" = "/mnt/f1/Cfg/default.xcfg /mnt/f1/engine.xml " ] ||
    give_up "the configuration files are '$CONFFILES'"

step "the installed unit"
if command -v systemd-analyze >/dev/null 2>&1; then
    # The unit as installed, its executable named where the root holds it
    # (systemd-analyze checks that it is there); any line it prints, a
    # warning included, fails.
    mkdir -p "$WORK/unit"
    sed "s|^ExecStart=/usr/bin/telvaro |ExecStart=$ROOT/usr/bin/telvaro |" "$UNIT" >"$WORK/unit/telvaro.service"
    grep -q "^ExecStart=$ROOT/usr/bin/telvaro -p/run/telvaro/telvaro.pid\$" "$WORK/unit/telvaro.service" ||
        give_up "the unit does not start /usr/bin/telvaro -p/run/telvaro/telvaro.pid"
    systemd-analyze verify "$WORK/unit/telvaro.service" >"$WORK/verify.out" 2>&1 || {
        cat "$WORK/verify.out"
        give_up "systemd-analyze verify refused the unit"
    }
    [ -s "$WORK/verify.out" ] && {
        cat "$WORK/verify.out"
        give_up "systemd-analyze verify warned about the unit"
    }
    echo "systemd-analyze verify: the unit holds"
else
    echo "systemd-analyze is missing (Debian's systemd package): the unit is not verified"
fi

step "the installed daemon started from the root, the engine user's password set and reloaded"
PORT=$(free_port)
sed -i -e "s|<port>80</port>|<port>$PORT</port><address>127.0.0.1</address>|" "$ROOT/mnt/f1/engine.xml"
start_daemon
# Without an engine user the editing area answers this machine alone.
expect_status 200 services/files/cfg/default.xcfg
PASSWORD='Box-secret-1'
PASSWORD64=$(printf %s "$PASSWORD" | base64)
sed -i -e "s|<user></user>|<user>technician</user>|" -e "s|<password></password>|<password>$PASSWORD64</password>|" \
    "$ROOT/mnt/f1/engine.xml"
grep -q "<password>$PASSWORD64</password>" "$ROOT/mnt/f1/engine.xml" || give_up "the engine file has no password element"
reload 1
LOGIN="--digest -u technician:$PASSWORD"
expect_status 401 services/files/cfg/default.xcfg
expect_status 200 services/files/cfg/default.xcfg $LOGIN
grep -q "<commSystem/>" "$WORK/body" || give_up "the editing area did not answer the installed application"
expect_status 200 services/system/status.xml $LOGIN
grep -q "<systemStatus>" "$WORK/body" || give_up "system/status.xml answered no status"
expect_status 200 html5/index.html $LOGIN
expect_status 200 'services/system/information.xml?shortMode=T' $LOGIN
grep -q "<version>$VERSION</version>" "$WORK/body" ||
    give_up "the server reports another version than its package's $VERSION: $(cat "$WORK/body")"
expect_status 200 services/system/status.xml $LOGIN -D "$WORK/head"
grep -q "^Server: Telvaro v$VERSION" "$WORK/head" || give_up "the server's banner is not of version $VERSION: $(cat "$WORK/head")"

step "the configuration changed and reloaded, a record stored"
cp demo/mnt/f1/Cfg/default.xcfg demo/mnt/f1/Cfg/users.xcfg demo/mnt/f1/Cfg/security.xcfg "$ROOT/mnt/f1/Cfg/" ||
    give_up "cannot copy the demo's application"
start_demo_meter "$ROOT" --period 1 || give_up "the simulated meter did not start: $(tail -n 1 "$ROOT/meter.err")"
reload 2
deadline=$(($(date +%s) + 180))
until [ -n "$(find "$ROOT/mnt/f1/Data" -name 'Meter *.std' -size +0 2>/dev/null)" ]; do
    kill -0 "$DAEMON_PID" 2>/dev/null || give_up "the daemon ended"
    [ "$(date +%s)" -lt "$deadline" ] || give_up "the meter stored no record within 180 s"
    sleep 0.5
done
DAYS="begin=$(date -d yesterday +%d%m%Y)&end=$(date -d tomorrow +%d%m%Y)"
RECORDS="services/user/records.xml?var=Meter.VL1&$DAYS&period=10"
expect_status 200 "$RECORDS" --digest -u demo:demo
grep -o '<record>.*</record>' "$WORK/body" | sed 's|</record>|&\n|g' | grep . >"$WORK/records.before"
[ -s "$WORK/records.before" ] || give_up "no record answered before the upgrade: $(head -c 300 "$WORK/body")"
stop_daemon
[ "$DAEMON_STATUS" = 0 ] || give_up "the daemon's ordered stop ended with status $DAEMON_STATUS"
# Under qemu's user-mode emulation the daemon's list of threads also holds
# the emulator's own: the count is not the daemon's there. A daemon built
# with ThreadSanitizer has the runtime's own thread besides its main one.
LEFT='[0-9]*'
[ -z "$EMULATOR" ] && LEFT=${TELVARO_THREADS_OF_THE_RUNTIME:-0}
grep -q "^Stopped; threads still running besides the main one: $LEFT\$" "$WORK/daemon.err" ||
    give_up "the daemon did not stop in order"
(cd "$ROOT/mnt/f1" && find engine.xml Cfg Data -type f -exec md5sum {} + | sort -k 2) >"$WORK/kept.before"

step "a newer package installed over it"
make_package 2
DEB2=$DEB
install_package "$DEB2"
[ "$(installed_version)" = "$VERSION-2" ] || give_up "installed: '$(installed_version)', not $VERSION-2"
(cd "$ROOT/mnt/f1" && find engine.xml Cfg Data -type f -exec md5sum {} + | sort -k 2) >"$WORK/kept.after"
diff "$WORK/kept.before" "$WORK/kept.after" >"$WORK/kept.diff" || {
    cat "$WORK/kept.diff"
    give_up "the upgrade changed the box's configuration or records"
}
[ -z "$(find "$ROOT/mnt" -name '*.dpkg-*')" ] || give_up "the upgrade left $(find "$ROOT/mnt" -name '*.dpkg-*')"
[ -L "$ROOT/etc/systemd/system/multi-user.target.wants/telvaro.service" ] ||
    give_up "the unit is no longer enabled after the upgrade"
start_daemon
expect_status 200 "$RECORDS" --digest -u demo:demo
grep -o '<record>.*</record>' "$WORK/body" | sed 's|</record>|&\n|g' | grep . >"$WORK/records.after"
missing=$(grep -cvxF -f "$WORK/records.after" "$WORK/records.before")
[ "$missing" = 0 ] || give_up "$missing records stored before the upgrade are not answered after it"
expect_status 401 services/files/cfg/default.xcfg
expect_status 200 services/files/cfg/default.xcfg $LOGIN
stop_daemon
[ "$DAEMON_STATUS" = 0 ] || give_up "the upgraded daemon's ordered stop ended with status $DAEMON_STATUS"
echo "PASS: installed, started, reloaded, upgraded to $VERSION-2 with its configuration and records kept"
