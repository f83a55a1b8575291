# Cross-compiles for 32-bit ARM Linux (armhf, the product's box) with
# Debian's cross compiler; used by scripts/test-arm.sh:
#
#   cmake -S . -B build-arm -G Ninja -DCMAKE_TOOLCHAIN_FILE=scripts/armhf-toolchain.cmake
#
# The armhf libraries (zlib, libuuid, expat, GoogleTest) are Debian's multiarch
# packages (zlib1g-dev:armhf, ...) under /usr/lib/arm-linux-gnueabihf; the
# programs link against the cross compiler's C and C++ libraries under
# /usr/arm-linux-gnueabihf and run on Debian's armhf runtime (below).
# scripts/setup.sh --arm installs all of them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(TELVARO_ARM_TRIPLET arm-linux-gnueabihf)
set(CMAKE_C_COMPILER /usr/bin/${TELVARO_ARM_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER /usr/bin/${TELVARO_ARM_TRIPLET}-g++)

# Libraries and package files are looked up in the armhf folders
# (/usr/lib/arm-linux-gnueabihf, named by the library architecture, and the
# cross compiler's folder), never in the host's x86-64 folder; programs
# (ccache, python3) are the host's.
set(CMAKE_LIBRARY_ARCHITECTURE ${TELVARO_ARM_TRIPLET})
set(CMAKE_FIND_ROOT_PATH /usr/${TELVARO_ARM_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# pkg-config, which CMake's FindEXPAT asks first, reads the armhf packages'
# files only: the host's would point it at the x86-64 library.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${TELVARO_ARM_TRIPLET}/pkgconfig:/usr/share/pkgconfig")

# The ARM programs run on this machine under qemu's user-mode emulation:
# CTest starts the tests (and GoogleTest's discovery) through
# scripts/qemu-arm-run, which also lets a test program start itself again
# (GoogleTest's death tests) where binfmt_misc does not hand ARM programs to
# qemu. They load Debian's armhf runtime (/lib/ld-linux-armhf.so.3,
# libc6:armhf, libstdc++6:armhf, ...), one consistent build as on the box.
# Pointing qemu at the cross compiler's folder instead
# ("-L /usr/arm-linux-gnueabihf") would mix that folder's dynamic loader with
# the multiarch C library that zlib1g:armhf brings, two builds of glibc whose
# private interfaces differ: forked children and new threads then crash.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/qemu-arm-run)

# Every object is built by this one compiler: g++'s notes that the passing
# of some arguments changed in GCC 7.1 concern linking with objects of older
# compilers, and only bury the build's real messages.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
