#!/bin/sh
# Makes the Debian packages of the server: one for its box (armhf) and one
# for this machine's own architecture.
#
#   scripts/package.sh [--arch host|armhf|all] [--revision N] [--out DIR]
#   scripts/package.sh --build-dir DIR [--revision N] [--out DIR]
#
# Without --build-dir it builds the daemon first (the daemon alone, no test
# programs): build-package-host/ with this machine's compiler and
# build-package-armhf/ with the armhf cross compiler
# (scripts/armhf-toolchain.cmake; scripts/setup.sh --arm installs it).
# --arch chooses which (default: all, both). With --build-dir it packages
# the daemon already built in DIR, for the architecture of that executable.
#
# A package is "telvaro_<version>-<revision>_<architecture>.deb" in DIR of
# --out (default: the folder it is run from; a relative DIR of --out or
# --build-dir is taken from there too): the version is the build's, the one
# the server reports (the project's version in CMakeLists.txt); the
# revision counts packages of the same version: by default the one of the
# newest entry of packaging/debian/changelog when that entry is of this
# version, else 1 (an entry is then added to the package's changelog; a
# revision older than the changelog's newest entry is refused). Each package
# holds what `cmake --install` puts under the prefix /usr
# (packaging/install-layout.cmake), the first configuration's copy under
# /usr/share/telvaro/first-config/ among it, and the Debian files of
# packaging/debian/: the copyright, the changelog, the manual page
# telvaro(8) and the lintian overrides. It ships nothing under /mnt/f1/ and
# has no configuration files: the daemon rewrites its configuration, so
# dpkg would ask on every upgrade. Its maintainer scripts copy the first
# configuration where the box has none, enable telvaro.service at boot and
# start it, or restart it after an upgrade, through deb-systemd-helper and
# deb-systemd-invoke; a purge deletes the configuration and keeps the
# records.
#
# The maintainer is TELVARO_PACKAGE_MAINTAINER ("Name <address>"; default
# the project's own address below).
#
# Prints the path of each package it made, one a line.
set -e
# The folder the command is run from: the packages land there, and the
# folders the options name are found from there.
CALLER=$PWD
cd "$(dirname "$0")/.."
SOURCE=$PWD
ARCH=all
BUILD_DIR=
REVISION=
OUT=$CALLER
# xz makes the smallest package for the box; the package test takes gzip,
# several times faster on its large instrumented daemon.
COMPRESSION=${TELVARO_PACKAGE_COMPRESSION:-xz}
MAINTAINER=${TELVARO_PACKAGE_MAINTAINER:-Telvaro embedded developers <developers@telvaro.example>}
case "$MAINTAINER" in
*" <"*@*.*">") ;;
*) echo "package: TELVARO_PACKAGE_MAINTAINER is \"Name <address>\", not $MAINTAINER" >&2 && exit 1 ;;
esac

fail() {
    echo "package: $*" >&2
    exit 1
}

while [ $# -gt 0 ]; do
    case "$1" in
    --arch) ARCH=${2:?--arch needs host, armhf or all}; shift 2 ;;
    --build-dir) BUILD_DIR=${2:?--build-dir needs a folder}; shift 2 ;;
    --revision) REVISION=${2:?--revision needs a number}; shift 2 ;;
    --out) OUT=${2:?--out needs a folder}; shift 2 ;;
    *) fail "unknown option $1 (known: --arch, --build-dir, --revision, --out)" ;;
    esac
done
case "$OUT" in /*) ;; *) OUT=$CALLER/$OUT ;; esac
case "$BUILD_DIR" in '' | /*) ;; *) BUILD_DIR=$CALLER/$BUILD_DIR ;; esac
case "$ARCH" in host | armhf | all) ;; *) fail "--arch is host, armhf or all, not $ARCH" ;; esac
case "$REVISION" in *[!0-9]*) fail "--revision is a number, not $REVISION" ;; esac
for tool in dpkg dpkg-deb readelf md5sum gzip; do
    command -v $tool >/dev/null 2>&1 || fail "$tool is missing"
done
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)

# The Debian architecture of an executable, from its ELF header.
elf_architecture() {
    header=$(readelf -h "$1") || return 1
    case "$header" in
    *"Machine:"*"X86-64"*) echo amd64 ;;
    *"Machine:"*"AArch64"*) echo arm64 ;;
    *"Machine:"*"ARM"*) echo armhf ;;
    *"Machine:"*"Intel 80386"*) echo i386 ;;
    *) return 1 ;;
    esac
}

# The oldest C library that has every versioned symbol the executable uses.
glibc_needed() {
    readelf --version-info --wide "$1" | sed -n 's/.*Name: GLIBC_\([0-9][0-9.]*\).*/\1/p' | sort -u -V |
        tail -n 1
}

# package BUILD_DIR: stages `cmake --install` of the build and makes the
# package of it.
package() {
    build=$(cd "$1" && pwd)
    [ -x "$build/telvaro" ] || fail "$build/telvaro is missing: build the daemon first"
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
    [ -n "$version" ] || fail "$build/CMakeCache.txt names no project version"
    arch=$(elf_architecture "$build/telvaro") || fail "$build/telvaro: not an executable of a known architecture"
    newest=$(sed -n '1s/^telvaro (\([^)]*\)).*/\1/p' "$SOURCE/packaging/debian/changelog")
    [ -n "$newest" ] || fail "packaging/debian/changelog has no entry"
    if [ -z "$REVISION" ]; then
        REVISION=1
        [ "${newest%-*}" = "$version" ] && REVISION=${newest##*-}
    fi
    dpkg --compare-versions "$version-$REVISION" ge "$newest" ||
        fail "$version-$REVISION is older than the newest entry of packaging/debian/changelog, $newest"
    stage=$(mktemp -d "${TMPDIR:-/tmp}/telvaro-package.XXXXXX")
    # shellcheck disable=SC2064
    trap "rm -rf '$stage'" EXIT
    # The installed executable is stripped (cmake's strip for the build's
    # compiler, the cross one's for armhf).
    DESTDIR="$stage" cmake --install "$build" --prefix /usr --strip >"$stage.log" 2>&1 || {
        cat "$stage.log" >&2
        rm -f "$stage.log"
        fail "cmake --install $build failed"
    }
    rm -f "$stage.log"
    [ -f "$stage/usr/share/telvaro/first-config/engine.xml" ] &&
        [ -f "$stage/usr/share/telvaro/first-config/Cfg/default.xcfg" ] ||
        fail "the install put no first configuration under /usr/share/telvaro/first-config"
    # What the install put under /mnt/f1/ is the box's, not the package's.
    rm -rf "$stage/mnt"
    debian_files "$stage" "$version-$REVISION" "$newest"

    glibc=$(glibc_needed "$stage/usr/bin/telvaro")
    # procps: the unit's reload runs its /bin/kill.
    depends="libc6${glibc:+ (>= $glibc)}, procps"
    needed=$(readelf -d "$stage/usr/bin/telvaro" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    case "$needed" in *libz.so.1*) depends="$depends, zlib1g" ;; esac
    case "$needed" in *libuuid.so.1*) depends="$depends, libuuid1" ;; esac
    # expat 2.4 and later bound the growth of entity expansion themselves.
    case "$needed" in *libexpat.so.1*) depends="$depends, libexpat1 (>= 2.4.0)" ;; esac
    case "$needed" in *libstdc++.so.6*) depends="$depends, libstdc++6" ;; esac
    case "$needed" in *libgcc_s.so.1*) depends="$depends, libgcc-s1" ;; esac
    size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)

    # The package's top folder is the root of a box.
    chmod 0755 "$stage"
    mkdir -p "$stage/DEBIAN"
    cat >"$stage/DEBIAN/control" <<EOF
Package: telvaro
Version: $version-$REVISION
Architecture: $arch
Maintainer: $MAINTAINER
Section: net
Priority: optional
Installed-Size: $size
Depends: $depends
Recommends: tzdata
Suggests: msmtp
Description: supervision and energy-monitoring server
 Polls field devices (analysers, meters, relays, regulators, I/O modules)
 over RS-485, TCP and Modbus, stores monthly data files, evaluates formulas
 and events and serves everything over its own HTTP server as XML and JSON,
 with a browser client. Its configuration and data live under /mnt/f1/.
EOF
    (cd "$stage" && find usr -type f -exec md5sum {} + | sort -k 2) >"$stage/DEBIAN/md5sums"
    for script in postinst prerm postrm; do
        cp "$SOURCE/packaging/debian/$script" "$stage/DEBIAN/$script"
        chmod 0755 "$stage/DEBIAN/$script"
    done
    deb="$OUT/telvaro_${version}-${REVISION}_${arch}.deb"
    dpkg-deb --root-owner-group -Z"$COMPRESSION" --build "$stage" "$deb" >/dev/null || fail "dpkg-deb failed for $deb"
    rm -rf "$stage"
    trap - EXIT
    echo "$deb"
}

# debian_files STAGE VERSION NEWEST: the copyright, the changelog (its
# newest entry the package's version: one is added on top of NEWEST, the
# newest of packaging/debian/changelog, for a version it lacks), the
# manual page and the lintian overrides, compressed as Debian keeps them.
debian_files() {
    doc=$1/usr/share/doc/telvaro
    mkdir -p "$doc" "$1/usr/share/man/man8" "$1/usr/share/lintian/overrides"
    install -m 0644 "$SOURCE/packaging/debian/copyright" "$doc/copyright"
    {
        if [ "$3" != "$2" ]; then
            printf 'telvaro (%s) stable; urgency=medium\n\n  * Package of version %s, revision %s.\n\n -- %s  %s\n\n' \
                "$2" "${2%-*}" "${2##*-}" "$MAINTAINER" "$(LC_ALL=C date -R)"
        fi
        cat "$SOURCE/packaging/debian/changelog"
    } | gzip -9n >"$doc/changelog.Debian.gz"
    sed "s/@VERSION@/${2%-*}/" "$SOURCE/packaging/debian/telvaro.8" | gzip -9n >"$1/usr/share/man/man8/telvaro.8.gz"
    install -m 0644 "$SOURCE/packaging/debian/lintian-overrides" "$1/usr/share/lintian/overrides/telvaro"
    chmod 0644 "$doc/changelog.Debian.gz" "$1/usr/share/man/man8/telvaro.8.gz"
}

# build DIR [cmake options]: configures and builds the daemon alone.
build() {
    dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELVARO_TESTS=OFF -DTELVARO_BENCH=OFF \
        "$@" >/dev/null || fail "cmake could not configure $dir"
    cmake --build "$dir" --target telvaro >&2 || fail "the build in $dir failed"
}

if [ -n "$BUILD_DIR" ]; then
    package "$BUILD_DIR"
    exit 0
fi
if [ "$ARCH" = host ] || [ "$ARCH" = all ]; then
    build build-package-host
    package build-package-host
fi
if [ "$ARCH" = armhf ] || [ "$ARCH" = all ]; then
    command -v arm-linux-gnueabihf-g++ >/dev/null 2>&1 ||
        fail "the armhf cross compiler is missing (scripts/setup.sh --arm installs it)"
    build build-package-armhf -DCMAKE_TOOLCHAIN_FILE="$SOURCE/scripts/armhf-toolchain.cmake"
    package build-package-armhf
fi
