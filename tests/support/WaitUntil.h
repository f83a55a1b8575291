#pragma once

#include <functional>

// Polls the condition every 5 ms on the monotonic tick; false when it did
// not hold within timeoutMs.
bool waitUntil(const std::function<bool()>& done, int timeoutMs);
