#!/bin/sh
# Installs, with apt-get, whatever the build and the tests need and the
# machine lacks, then checks that every test peer can start. Installs
# nothing when everything is present. Fails with one line naming what is
# missing.
set -e

# python3-serial-asyncio (and python3-serial): pymodbus only recommends them,
# but its server module imports them at start.
PACKAGES="cmake ninja-build g++ zlib1g-dev uuid-dev libgtest-dev ccache \
python3 python3-pymodbus python3-serial python3-serial-asyncio python3-aiosmtpd socat lrzsz msmtp \
curl jq libxml2-utils uuid-runtime coreutils clang clang-format libclang-rt-14-dev tzdata wrk"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -n "$missing" ]; then
    if [ "$(id -u)" -ne 0 ]; then
        SUDO=sudo
    else
        SUDO=
    fi
    echo "Installing:$missing"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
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
check "the SMTP sink (python3 module aiosmtpd)" /usr/bin/python3 -c 'import aiosmtpd.controller'
check "socat" /usr/bin/socat -V
check "sz (lrzsz)" /usr/bin/sz --version
check "rz (lrzsz)" /usr/bin/rz --version
check "msmtp" /usr/bin/msmtp --version
check "curl" /usr/bin/curl --version
check "wrk (load generator of scripts/http-load.sh)" sh -c '/usr/bin/wrk --version >/dev/null 2>&1; test -x /usr/bin/wrk'
check "jq" /usr/bin/jq --version
check "xmllint" /usr/bin/xmllint --version
check "uuidgen" /usr/bin/uuidgen
check "zic (tzdata)" test -x /usr/sbin/zic -o -x /usr/bin/zic
check "clang++ with libFuzzer" sh -c 'command -v clang++ && test -n "$(ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a 2>/dev/null || clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a)"'
check "clang-format" /usr/bin/clang-format --version
check "GoogleTest" test -f /usr/include/gtest/gtest.h
exit 0
