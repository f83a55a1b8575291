#pragma once

#include <functional>

// Polls the condition on the monotonic tick, every 5 ms while it is cheap
// and less often when a check costs more (twice its cost, up to 250 ms);
// false when it did not hold within timeoutMs.
bool waitUntil(const std::function<bool()>& done, int timeoutMs);
