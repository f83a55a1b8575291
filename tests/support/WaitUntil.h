#pragma once

#include <functional>

// Polls the condition on the monotonic tick, every 5 ms while it is cheap
// and less often when a check costs more (nine times its cost, up to
// 500 ms); false when it did not hold within timeoutMs.
bool waitUntil(const std::function<bool()>& done, int timeoutMs);

// A waiting ceiling of the tests, grown by the whole factor in
// TELVARO_TEST_CEILING_SCALE (default 1) where every program runs several
// times slower, as under an emulator. Only the ceilings grow: what a test
// waits for and what it checks stay the same.
int ceilingMs(int timeoutMs);
