#!/bin/sh
# Installs, with apt-get, whatever the build and the tests need and the
# machine lacks. Does nothing when everything is present.
set -e

PACKAGES="cmake ninja-build g++ zlib1g-dev uuid-dev libgtest-dev ccache \
python3 python3-pymodbus socat lrzsz msmtp python3-aiosmtpd curl jq \
libxml2-utils uuid-runtime coreutils clang libclang-rt-14-dev tzdata"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
else
    SUDO=
fi

echo "Installing:$missing"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
