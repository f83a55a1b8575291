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
#   1. scripts/package.sh makes the package of the build (its default
#      revision, the newest of packaging/debian/changelog: N);
#      lintian finds no error in it (where lintian is installed; its
#      output is printed); it ships nothing under /mnt/f1/ and has no
#      configuration files. dpkg installs it into a scratch root (--root,
#      maintainer scripts run without chroot, DPKG_ROOT set, the host's
#      libraries standing in for the package's dependencies): the unit is
#      enabled there by deb-systemd-helper and the first configuration is
#      copied under /mnt/f1/, the engine file readable by root and its
#      group only;
#   2. systemd-analyze verify checks the installed unit, and
#      systemd-analyze security prints its exposure, which is at most 5.0
#      (where the tool is present; the test says so where not);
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
#      The daemon runs with the unit's umask 027: no file it made under
#      /mnt/f1/ is readable by others;
#   5. a newer package (revision N+1) is installed over it with dpkg's
#      standard input closed: the engine file, the application, the users
#      and the records are the same bytes as before, and the restarted
#      daemon answers the records stored before;
#   6. a box of the previous package (revision N-1, as 4.29.0-1 was: its
#      first configuration made of dpkg configuration files,
#      tests/system/package-4.29.0-1/) with a configuration the daemon
#      changed is upgraded to the package of revision N with standard input
#      closed: nothing is asked, every
#      file under /mnt/f1/ stays byte for byte, and dpkg keeps the old
#      configuration files only as obsolete ones;
#   7. a purge of either box deletes the engine file and the whole
#      configuration folder, keeps every record and says so, and leaves no
#      file of the package.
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
# make_root DIR: an empty dpkg database in a scratch root.
make_root() {
    mkdir -p "$1/var/lib/dpkg/updates" "$1/var/lib/dpkg/info" "$1/var/log" "$1/run/telvaro" || give_up "cannot make $1"
    : >"$1/var/lib/dpkg/status"
}
# dpkg_in ROOT ARGS: dpkg on the scratch root, its standard input closed so
# that any question it asked would fail the step; what it prints goes to
# $WORK/dpkg.log.
dpkg_in() {
    root=$1
    shift
    $DPKG --root="$root" --log="$root/var/log/dpkg.log" --force-script-chrootless --force-depends "$@" \
        </dev/null >"$WORK/dpkg.log" 2>&1
}
install_package() {
    dpkg_in "${2:-$ROOT}" -i "$1" || {
        sed 's/^/  dpkg: /' "$WORK/dpkg.log"
        give_up "dpkg could not install $1"
    }
    grep -i "conffile\|configuration file" "$WORK/dpkg.log" && give_up "dpkg spoke of configuration files installing $1"
    :
}
# kept ROOT: the md5sums of every file under the root's /mnt/f1/.
kept() {
    (cd "$1/mnt/f1" && find . -type f -exec md5sum {} + | sort -k 2)
}
# make_package [REVISION]: the package of the build, of the given revision
# or of scripts/package.sh's default one.
make_package() {
    TELVARO_PACKAGE_COMPRESSION=gzip scripts/package.sh --build-dir "$BUILD" ${1:+--revision "$1"} --out "$WORK" \
        >"$WORK/package.out" 2>"$WORK/package.err" || {
        cat "$WORK/package.err"
        give_up "scripts/package.sh failed for revision $1"
    }
    DEB=$(cat "$WORK/package.out")
}
installed_version() {
    dpkg-query --admindir="${1:-$ROOT}/var/lib/dpkg" -W -f='${Version}' telvaro 2>/dev/null
}
free_port() {
    $PY -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# The installed daemon, started from the root's files as the unit starts it
# (in the foreground, its pid file given), under the root.
start_daemon() {
    : >"$WORK/daemon.err"
    # With the unit's umask.
    umask 027
    TELVARO_ROOT="$ROOT" $EMULATOR "$ROOT/usr/bin/telvaro" -p"$ROOT/run/telvaro/telvaro.pid" \
        >"$WORK/daemon.out" 2>"$WORK/daemon.err" &
    DAEMON_PID=$!
    umask 022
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
    opt/telvaro/bin/lng/telvaro.en.stc opt/telvaro/bin/lng/telvaro.es.stc mnt/f1/Cfg/default.xcfg; do
    [ -f "$BOX/$f" ] || give_up "cmake --install put no /$f"
done
grep -q "^ExecStart=/opt/telvaro/bin/telvaro " "$BOX/opt/telvaro/lib/systemd/system/telvaro.service" ||
    give_up "the installed unit does not start /opt/telvaro/bin/telvaro"
rm -rf "$BOX"

step "the package of the build, installed into a scratch root"
make_package
DEB1=$DEB
FIRST=$(dpkg-deb -f "$DEB1" Version)
REVISION=${FIRST##*-}
case "$FIRST" in "$VERSION"-[0-9]*) ;; *) give_up "the package's version $FIRST is not the build's $VERSION" ;; esac
CHANGELOG=$(sed -n '1s/^telvaro (\([^)]*\)).*/\1/p' packaging/debian/changelog)
case "$CHANGELOG" in "$VERSION"-*) [ "$FIRST" = "$CHANGELOG" ] ||
    give_up "the package's version $FIRST is not the changelog's $CHANGELOG" ;;
esac
case "$DEB1" in
*/telvaro_"$FIRST"_*.deb) ;;
*) give_up "the package $DEB1 is not named after its version $FIRST" ;;
esac
dpkg-deb -c "$DEB1" >"$WORK/contents" || give_up "dpkg-deb cannot list $DEB1"
grep -q ' \./mnt/' "$WORK/contents" && give_up "the package ships files under /mnt/: $(grep ' ./mnt/' "$WORK/contents")"
dpkg-deb --ctrl-tarfile "$DEB1" | tar -t | grep -q conffiles && give_up "the package has configuration files"
for f in usr/share/doc/telvaro/copyright usr/share/doc/telvaro/changelog.Debian.gz usr/share/man/man8/telvaro.8.gz \
    usr/share/telvaro/first-config/engine.xml usr/share/telvaro/first-config/Cfg/default.xcfg; do
    grep -q " \./$f\$" "$WORK/contents" || give_up "the package has no /$f"
done
if command -v lintian >/dev/null 2>&1; then
    # Every tag is printed; an error fails. A warning is fixed or overridden
    # in the package with its reason.
    # The packages of scripts/package.sh are built by Debian's g++, which
    # makes a position-independent executable by default; the test
    # command's instrumented build is clang's, which does not: for such an
    # executable the tag that judges the compiler's default is set aside.
    SUPPRESS=
    case "$(readelf -h "$BUILD/telvaro")" in
    *"Type:"*"EXEC"*) SUPPRESS="--suppress-tags hardening-no-pie" && echo "lintian: $BUILD/telvaro is no PIE: hardening-no-pie set aside" ;;
    esac
    lintian --no-cfg --display-info --show-overrides $SUPPRESS "$DEB1" >"$WORK/lintian.out" 2>&1
    sed 's/^/  lintian: /' "$WORK/lintian.out"
    grep -q '^E: ' "$WORK/lintian.out" && give_up "lintian found errors in $DEB1"
    grep -q '^W: ' "$WORK/lintian.out" && give_up "lintian warned about $DEB1"
    echo "lintian: no error, no warning"
else
    echo "lintian is missing (Debian's lintian package): the package is not checked"
fi
ARCH=$(dpkg-deb -f "$DEB1" Architecture)
make_root "$ROOT"
if [ "$ARCH" != "$(dpkg --print-architecture)" ]; then
    $DPKG --root="$ROOT" --add-architecture "$ARCH" || give_up "dpkg cannot add the architecture $ARCH"
fi
install_package "$DEB1"
[ "$(installed_version)" = "$FIRST" ] || give_up "installed: '$(installed_version)', not $FIRST"
for f in usr/bin/telvaro usr/share/telvaro/program.xcfg usr/share/telvaro/html5/index.html \
    usr/share/telvaro/lng/telvaro.en.stc usr/share/telvaro/lng/telvaro.es.stc \
    usr/share/telvaro/driverJson/gmodbus_families.json \
    usr/share/telvaro/currencies.curr mnt/f1/engine.xml mnt/f1/Cfg/default.xcfg; do
    [ -f "$ROOT/$f" ] || give_up "the package installed no /$f"
done
grep -q "<commSystem/>" "$ROOT/mnt/f1/Cfg/default.xcfg" || give_up "the first application is not empty"
UNIT=$ROOT/usr/lib/systemd/system/telvaro.service
[ "$(readlink "$ROOT/etc/systemd/system/multi-user.target.wants/telvaro.service")" = \
    /usr/lib/systemd/system/telvaro.service ] || give_up "the unit is not enabled in the root"
CONFFILES=$(dpkg-query --admindir="$ROOT/var/lib/dpkg" -W -f='${Conffiles}' telvaro)
[ -z "$CONFFILES" ] || give_up "dpkg keeps configuration files of the package: $CONFFILES"
cmp -s "$ROOT/usr/share/telvaro/first-config/engine.xml" "$ROOT/mnt/f1/engine.xml" ||
    give_up "the first engine file is not the package's copy"
for f in mnt/f1/engine.xml mnt/f1/Cfg/default.xcfg mnt/f1/Cfg; do
    case "$f" in */Cfg) want=750 ;; *) want=640 ;; esac
    [ "$(stat -c %a "$ROOT/$f")" = "$want" ] || give_up "/$f has the mode $(stat -c %a "$ROOT/$f"), not $want"
done

step "the installed unit"
if command -v systemd-analyze >/dev/null 2>&1; then
    # The unit as installed, its executable named where the root holds it
    # (systemd-analyze checks that it is there); any line it prints, a
    # warning included, fails.
    mkdir -p "$WORK/unit"
    sed "s|^ExecStart=/usr/bin/telvaro |ExecStart=$ROOT/usr/bin/telvaro |" "$UNIT" >"$WORK/unit/telvaro.service"
    grep -q "^ExecStart=$ROOT/usr/bin/telvaro -p/run/telvaro/telvaro.pid\$" "$WORK/unit/telvaro.service" ||
        give_up "the unit does not start /usr/bin/telvaro -p/run/telvaro/telvaro.pid"
    # Its manual page (Documentation=) is looked up in the root.
    MANPATH="$ROOT/usr/share/man" systemd-analyze verify "$WORK/unit/telvaro.service" >"$WORK/verify.out" 2>&1 || {
        cat "$WORK/verify.out"
        give_up "systemd-analyze verify refused the unit"
    }
    [ -s "$WORK/verify.out" ] && {
        cat "$WORK/verify.out"
        give_up "systemd-analyze verify warned about the unit"
    }
    echo "systemd-analyze verify: the unit holds"
    # The exposure the unit leaves, each setting's share printed.
    systemd-analyze security --offline=yes "$WORK/unit/telvaro.service" >"$WORK/security.out" 2>&1 || {
        cat "$WORK/security.out"
        give_up "systemd-analyze security could not judge the unit"
    }
    grep -v '^✓' "$WORK/security.out" | sed 's/^/  security: /'
    EXPOSURE=$(sed -n 's/.*Overall exposure level for telvaro.service: \([0-9.]*\).*/\1/p' "$WORK/security.out")
    [ -n "$EXPOSURE" ] || give_up "systemd-analyze security printed no exposure"
    awk "BEGIN { exit !($EXPOSURE <= 5.0) }" || give_up "the unit's exposure is $EXPOSURE, above 5.0"
    echo "systemd-analyze security: exposure $EXPOSURE"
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
install -m 0640 demo/mnt/f1/Cfg/default.xcfg demo/mnt/f1/Cfg/users.xcfg demo/mnt/f1/Cfg/security.xcfg "$ROOT/mnt/f1/Cfg/" ||
    give_up "cannot copy the demo's application"
start_demo_meter "$ROOT" --period 1 || give_up "the simulated meter did not start: $(tail -n 1 "$ROOT/meter.err")"
# The meter's port written into the application, by a file of this shell's
# umask: given back the mode the box's configuration has.
chmod 0640 "$ROOT/mnt/f1/Cfg/default.xcfg"
reload 2
DAYS="begin=$(date -d yesterday +%d%m%Y)&end=$(date -d tomorrow +%d%m%Y)"
RECORDS="services/user/records.xml?var=Meter.VL1&$DAYS&period=10"
# Until a record is answered: the meter's month file exists, with its
# header, before the first record is in it.
deadline=$(($(date +%s) + 180))
until expect_status 200 "$RECORDS" --digest -u demo:demo && grep -q '<record>' "$WORK/body"; do
    kill -0 "$DAEMON_PID" 2>/dev/null || give_up "the daemon ended"
    [ "$(date +%s)" -lt "$deadline" ] || give_up "the meter stored no record within 180 s"
    sleep 0.5
done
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
# What the daemon made follows its umask: nothing under /mnt/f1/ is
# readable by others.
for f in Cfg/default.xgid Cfg/zones.xcfg; do
    [ -f "$ROOT/mnt/f1/$f" ] || continue
    [ "$(stat -c %a "$ROOT/mnt/f1/$f")" = 640 ] ||
        give_up "the daemon made /mnt/f1/$f with the mode $(stat -c %a "$ROOT/mnt/f1/$f") under the umask 027"
done
OPEN=$(find "$ROOT/mnt/f1" -mindepth 1 -perm /007 ! -type l)
[ -z "$OPEN" ] || give_up "the daemon made files others may read: $(ls -l $OPEN)"
kept "$ROOT" >"$WORK/kept.before"

step "a newer package installed over it"
NEWER=$VERSION-$((REVISION + 1))
make_package $((REVISION + 1))
DEB2=$DEB
install_package "$DEB2"
[ "$(installed_version)" = "$NEWER" ] || give_up "installed: '$(installed_version)', not $NEWER"
kept "$ROOT" >"$WORK/kept.after"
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

step "a box of the previous package, whose first configuration was made of configuration files, upgraded"
# The previous package: the build's files with the first configuration
# under /mnt/f1/ as its configuration files and its maintainer scripts.
OLD=$WORK/old-package
dpkg-deb -R "$DEB1" "$OLD" || give_up "dpkg-deb cannot unpack $DEB1"
rm -rf "$OLD/usr/share/doc" "$OLD/usr/share/man" "$OLD/usr/share/lintian"
mkdir -p "$OLD/mnt/f1/Cfg" && chmod 0750 "$OLD/mnt/f1/Cfg"
install -m 0640 "$OLD/usr/share/telvaro/first-config/engine.xml" "$OLD/mnt/f1/engine.xml"
install -m 0640 "$OLD/usr/share/telvaro/first-config/Cfg/default.xcfg" "$OLD/mnt/f1/Cfg/default.xcfg"
FIXTURE=tests/system/package-4.29.0-1
for f in postinst prerm postrm conffiles; do
    install -m 0755 "$FIXTURE/$f" "$OLD/DEBIAN/$f"
done
chmod 0644 "$OLD/DEBIAN/conffiles"
PREVIOUS=$VERSION-$((REVISION - 1))
sed -i -e "s/^Version: .*/Version: $PREVIOUS/" -e "s/^Maintainer: .*/Maintainer: Telvaro embedded <telvaro@localhost>/" \
    "$OLD/DEBIAN/control"
dpkg-deb --root-owner-group -Zgzip --build "$OLD" "$WORK/telvaro_old.deb" >/dev/null || give_up "cannot build the previous package"
OLDROOT=$WORK/old-root
make_root "$OLDROOT"
if [ "$ARCH" != "$(dpkg --print-architecture)" ]; then
    $DPKG --root="$OLDROOT" --add-architecture "$ARCH" || give_up "dpkg cannot add the architecture $ARCH"
fi
install_package "$WORK/telvaro_old.deb" "$OLDROOT"
[ "$(dpkg-query --admindir="$OLDROOT/var/lib/dpkg" -W -f='${Conffiles}\n' telvaro | grep -c '^ */mnt/f1/')" = 2 ] ||
    give_up "the previous package did not install its configuration files"
# The box as the daemon leaves it: the engine file's id written, a
# configuration and records of its own.
sed -i 's|<engine>|<engine><id>box-1</id>|' "$OLDROOT/mnt/f1/engine.xml"
cp "$ROOT/mnt/f1/Cfg/"* "$OLDROOT/mnt/f1/Cfg/" && cp -r "$ROOT/mnt/f1/Data" "$OLDROOT/mnt/f1/" ||
    give_up "cannot give the old box a configuration"
kept "$OLDROOT" >"$WORK/old.before"
install_package "$DEB1" "$OLDROOT"
[ "$(installed_version "$OLDROOT")" = "$FIRST" ] || give_up "the old box has '$(installed_version "$OLDROOT")'"
kept "$OLDROOT" >"$WORK/old.after"
diff "$WORK/old.before" "$WORK/old.after" >"$WORK/old.diff" || {
    cat "$WORK/old.diff"
    give_up "the upgrade from $PREVIOUS changed files under /mnt/f1/"
}
[ -z "$(find "$OLDROOT/mnt" -name '*.dpkg-*')" ] || give_up "the upgrade left $(find "$OLDROOT/mnt" -name '*.dpkg-*')"
# dpkg keeps a configuration file the new package lacks only as obsolete:
# it never asks about it again.
dpkg-query --admindir="$OLDROOT/var/lib/dpkg" -W -f='${Conffiles}\n' telvaro | grep . >"$WORK/old.conffiles"
grep -v ' obsolete$' "$WORK/old.conffiles" && give_up "configuration files of the old package are still live"
[ -L "$OLDROOT/etc/systemd/system/multi-user.target.wants/telvaro.service" ] ||
    give_up "the unit is not enabled after the upgrade from $PREVIOUS"
# Installed again, the package asks nothing either.
install_package "$DEB1" "$OLDROOT"

# purge ROOT: purges the package and checks that the configuration is gone
# whole and the records all kept.
purge() {
    (cd "$1/mnt/f1" && find Data -type f -exec md5sum {} + | sort -k 2) >"$WORK/records.kept"
    [ -s "$WORK/records.kept" ] || give_up "no record to keep in $1"
    dpkg_in "$1" --purge telvaro || {
        sed 's/^/  dpkg: /' "$WORK/dpkg.log"
        give_up "dpkg could not purge the package"
    }
    grep -q "telvaro: .*deleted; the records in /mnt/f1/Data/ are kept" "$WORK/dpkg.log" ||
        give_up "the purge did not say what it kept: $(cat "$WORK/dpkg.log")"
    left=$(cd "$1/mnt/f1" && find . ! -path './Data*' ! -name . | head -n 5)
    [ -z "$left" ] || give_up "the purge left configuration: $left"
    (cd "$1/mnt/f1" && find Data -type f -exec md5sum {} + | sort -k 2) | diff "$WORK/records.kept" - ||
        give_up "the purge changed the records"
    [ -z "$(installed_version "$1")" ] || give_up "the package is still known after the purge"
    [ ! -e "$1/usr/bin/telvaro" ] && [ ! -e "$1/usr/share/telvaro" ] || give_up "the purge left the package's files"
    [ ! -e "$1/etc/systemd/system/multi-user.target.wants/telvaro.service" ] ||
        give_up "the purge left the unit enabled"
}
step "a purge of both boxes"
purge "$ROOT"
purge "$OLDROOT"
echo "PASS: installed $FIRST, started, reloaded, upgraded to $NEWER with its configuration and records kept, upgraded from $PREVIOUS without a question, purged to the records"
