#!/bin/sh
# Installs, with apt-get, whatever the build and the tests need and the
# machine lacks, then checks that every test peer can start. Installs
# nothing when everything is present. Fails with one line naming what is
# missing.
#
#   scripts/setup.sh           the build, the tests and the benchmarks' own side
#   scripts/setup.sh --demo    only what building the daemon and running the
#                              demo needs (scripts/run-demo.sh): the compiler
#                              and build tools, zlib, libuuid and expat, the
#                              simulated meter's Python modules, curl, and
#                              uuidgen (uuid-runtime), which the README's
#                              steps use for a new user's GUID
#   scripts/setup.sh --bench   also the rest of what scripts/bench.sh runs:
#                              its anchors SQLite, libmodbus and nginx
#                              (started by the script itself, never as a
#                              service) and valgrind, whose callgrind counts
#                              the look-ups' instructions
#   scripts/setup.sh --arm     also what scripts/test-arm.sh needs: the armhf
#                              cross compiler, the armhf zlib, libuuid,
#                              expat and GoogleTest (Debian's multiarch
#                              packages, with the armhf architecture added
#                              to dpkg) and qemu-user to run the ARM
#                              programs here
set -e
DEMO=0
BENCH=0
ARM=0
for option in "$@"; do
    case "$option" in
    --demo) DEMO=1 ;;
    --bench) BENCH=1 ;;
    --arm) ARM=1 ;;
    *)
        echo "setup: unknown option $option (known: --demo, --bench, --arm)" >&2
        exit 1
        ;;
    esac
done

# python3-serial-asyncio (and python3-serial): pymodbus only recommends them,
# but its server module imports them at start.
DEMO_PACKAGES="cmake ninja-build g++ zlib1g-dev uuid-dev libexpat1-dev ccache \
python3 python3-pymodbus python3-serial python3-serial-asyncio curl uuid-runtime"
if [ "$DEMO" = 1 ]; then
    PACKAGES="$DEMO_PACKAGES"
else
    PACKAGES="$DEMO_PACKAGES libgtest-dev python3-aiosmtpd socat lrzsz msmtp iproute2 git \
jq libxml2-utils coreutils clang lld clang-format libclang-rt-14-dev tzdata wrk libbenchmark-dev \
chromium chromium-driver python3-selenium systemd procps fakeroot lintian man-db \
systemd-container debootstrap"
fi
if [ "$BENCH" = 1 ]; then
    PACKAGES="$PACKAGES libsqlite3-dev libmodbus-dev nginx-light valgrind"
fi
# The armhf libraries come from Debian's own armhf packages, installed beside
# the host's (multiarch): dpkg must know the architecture before apt can
# list them. Once it is added they count as missing, so the package lists
# are read anew below.
if [ "$ARM" = 1 ]; then
    PACKAGES="$PACKAGES g++-arm-linux-gnueabihf libstdc++6:armhf zlib1g-dev:armhf uuid-dev:armhf libexpat1-dev:armhf libgtest-dev:armhf qemu-user"
    if ! dpkg --print-foreign-architectures | grep -qx armhf; then
        if [ "$(id -u)" -ne 0 ]; then
            sudo dpkg --add-architecture armhf
        else
            dpkg --add-architecture armhf
        fi || {
            echo "setup: dpkg cannot add the armhf architecture; missing: armhf" >&2
            exit 1
        }
    fi
fi

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -n "$missing" ]; then
    # apt downloads as its unprivileged "_apt" user, which on some machines
    # cannot resolve the mirror's name although root can. Run as root, apt
    # downloads as root instead (its download sandbox off); through sudo the
    # same option is passed on.
    if [ "$(id -u)" -ne 0 ]; then
        SUDO=sudo
    else
        SUDO=
    fi
    APT_OPTS="-o APT::Sandbox::User=root"
    echo "Installing:$missing"
    if ! $SUDO apt-get $APT_OPTS update -qq; then
        echo "setup: apt-get update failed; missing:$missing" >&2
        exit 1
    fi
    # nginx is started by scripts/bench.sh on a free port: its package must
    # not start the system service on port 80. Where no policy exists yet,
    # one that refuses every service start stands for the install.
    POLICY=/usr/sbin/policy-rc.d
    ADDED_POLICY=0
    if [ "$BENCH" = 1 ] && [ ! -e "$POLICY" ]; then
        printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$POLICY" >/dev/null
        $SUDO chmod 755 "$POLICY"
        ADDED_POLICY=1
    fi
    STATUS=0
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get $APT_OPTS install -y -qq --no-install-recommends $missing || STATUS=$?
    if [ "$ADDED_POLICY" = 1 ]; then
        $SUDO rm -f "$POLICY"
    fi
    if [ "$STATUS" != 0 ]; then
        echo "setup: apt-get install failed; missing:$missing" >&2
        exit 1
    fi
fi

# Every peer the tests start must start here: the Python modules are
# imported by Debian's own interpreter, which the peer scripts run under.
check() {
    what=$1
    shift
    if ! out=$("$@" 2>&1); then
        echo "setup: $what cannot start: $(printf '%s' "$out" | tail -n 1)" >&2
        exit 1
    fi
}
check "python3 (Debian's /usr/bin/python3)" /usr/bin/python3 -c 'import sys'
check "the Modbus peer (python3 modules pymodbus.server, pymodbus.datastore, serial)" \
    /usr/bin/python3 -c 'import pymodbus.server.async_io, pymodbus.datastore, pymodbus.framer.rtu_framer, serial, serial_asyncio'
check "curl" /usr/bin/curl --version
check "uuidgen (uuid-runtime)" /usr/bin/uuidgen
check "the compiler (g++)" /usr/bin/g++ --version
check "expat (libexpat1-dev)" test -f /usr/include/expat.h
# The rest is what the tests start; the demo needs none of it.
if [ "$DEMO" = 0 ]; then
    check "the SMTP sink (python3 module aiosmtpd)" /usr/bin/python3 -c 'import aiosmtpd.controller'
    check "socat" /usr/bin/socat -V
    check "sz (lrzsz)" /usr/bin/sz --version
    check "rz (lrzsz)" /usr/bin/rz --version
    check "msmtp" /usr/bin/msmtp --version
    check "wrk (load generator of scripts/http-load.sh)" sh -c '/usr/bin/wrk --version >/dev/null 2>&1; test -x /usr/bin/wrk'
    check "jq" /usr/bin/jq --version
    # The HTTP tests count the daemon's connections with ss; the format
    # check lists the tracked sources with git.
    check "ss (iproute2)" /usr/bin/ss -V
    check "git" /usr/bin/git --version
    # The package test: systemd-analyze verifies the service unit (whose
    # reload runs procps's /bin/kill), fakeroot lets a user who is not root
    # install the package into a scratch root.
    check "systemd-analyze (systemd)" /usr/bin/systemd-analyze --version
    check "kill (procps)" test -x /bin/kill
    check "fakeroot" /usr/bin/fakeroot -v
    # The package test checks the package with lintian and looks up the
    # unit's manual page with man; the boot test of the package
    # (tests/system/package_boot_test.sh) makes a Debian root with
    # debootstrap and boots it with systemd-nspawn.
    check "lintian" /usr/bin/lintian --version
    check "man (man-db)" test -x /usr/bin/man
    check "systemd-nspawn (systemd-container)" /usr/bin/systemd-nspawn --version
    check "debootstrap" test -x /usr/sbin/debootstrap
    check "xmllint" /usr/bin/xmllint --version
    check "zic (tzdata)" test -x /usr/sbin/zic -o -x /usr/bin/zic
    check "clang++ with libFuzzer" sh -c 'command -v clang++ && test -n "$(ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a 2>/dev/null || clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a)"'
    check "clang-format" /usr/bin/clang-format --version
    check "GoogleTest" test -f /usr/include/gtest/gtest.h
    check "Google Benchmark" test -f /usr/include/benchmark/benchmark.h
    # The browser client's test: Debian's chromium driven by chromium-driver
    # through python3-selenium.
    check "chromium" /usr/bin/chromium --version
    check "chromium-driver" /usr/bin/chromedriver --version
    check "the browser driver (python3 module selenium)" /usr/bin/python3 -c 'import selenium.webdriver'
fi
if [ "$BENCH" = 1 ]; then
    check "SQLite (libsqlite3-dev)" test -f /usr/include/sqlite3.h
    check "libmodbus (libmodbus-dev)" test -f /usr/include/modbus/modbus.h
    check "nginx" /usr/sbin/nginx -v
    check "valgrind" /usr/bin/valgrind --version
fi
if [ "$ARM" = 1 ]; then
    check "the armhf cross compiler (g++-arm-linux-gnueabihf)" /usr/bin/arm-linux-gnueabihf-g++ --version
    check "qemu-arm (qemu-user)" /usr/bin/qemu-arm --version
    check "the armhf zlib (zlib1g-dev:armhf)" test -f /usr/lib/arm-linux-gnueabihf/libz.so
    check "the armhf libuuid (uuid-dev:armhf)" test -f /usr/lib/arm-linux-gnueabihf/libuuid.so
    check "the armhf expat (libexpat1-dev:armhf)" test -f /usr/lib/arm-linux-gnueabihf/libexpat.so
    check "the armhf GoogleTest (libgtest-dev:armhf)" test -f /usr/lib/arm-linux-gnueabihf/libgtest.a
fi
exit 0
