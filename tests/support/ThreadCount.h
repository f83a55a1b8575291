#pragma once

// The threads of this process right now, the main one included, as the
// system lists them in /proc/self/task; -1 when the list cannot be read.
int processThreadCount();

// Waits at most ceilingMs until the process has `count` threads; the last
// count seen.
int waitForThreadCount(int count, int ceilingMs);
