#pragma once

#include "foundation/sys/ThreadSupport.h"

// processThreadCount after a thread was started and joined: a sanitizer
// that starts a thread of its own with the process's first new thread
// (ThreadSanitizer does) has started it, so the count is a baseline that
// the threads of a test add to and take from. Under qemu's user-mode
// emulation it is read once the joined thread has left the list.
int baselineThreadCount();

// True when this test program runs under qemu's user-mode emulation
// (scripts/qemu-arm-run names the program in TELVARO_ARM_PROGRAM).
bool underEmulation();

// processThreadCount once the threads that were joined have left the list.
// Natively a joined thread is gone when its join returns, and the count is
// read once. Under qemu's user-mode emulation the host thread behind a
// joined guest thread still runs the emulator's clean-up for a moment:
// there the count is read again until it is at most atMost, for at most the
// tests' ceiling.
int settledThreadCount(int atMost);
