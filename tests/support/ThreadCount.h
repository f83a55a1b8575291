#pragma once

#include "foundation/sys/ThreadSupport.h"

// processThreadCount after a thread was started and joined: a sanitizer
// that starts a thread of its own with the process's first new thread
// (ThreadSanitizer does) has started it, so the count is a baseline that
// the threads of a test add to and take from.
int baselineThreadCount();
