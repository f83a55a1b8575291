#include "support/WaitUntil.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "foundation/sys/ThreadSupport.h"

int ceilingMs(int timeoutMs) {
    static const int scale = [] {
        const char* text = std::getenv("TELVARO_TEST_CEILING_SCALE");
        const int value = text ? std::atoi(text) : 1;
        return value > 1 ? value : 1;
    }();
    return timeoutMs > INT_MAX / scale ? INT_MAX : timeoutMs * scale;
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    timeoutMs = ceilingMs(timeoutMs);
    const uint32_t begin = getTickCountMs();
    for (;;) {
        const uint32_t checked = getTickCountMs();
        if (done())
            return true;
        const uint32_t now = getTickCountMs();
        if (static_cast<int64_t>(tickDiffMs(now, begin)) > timeoutMs)
            return false;
        // A check that runs a program (an independent reader, curl) costs
        // tens of milliseconds: repeated back to back it would keep a core
        // busy for the whole wait, and with many tests waiting at once on a
        // small machine their checks alone would fill its cores. Between
        // checks the wait is nine times the last check's cost, so a
        // waiting test spends at most a tenth of its wait checking: 5 ms at
        // the least and 500 ms at the most, which a wait for an event of a
        // daemon or a peer hardly notices.
        const int32_t cost = tickDiffMs(now, checked);
        sleepMs(static_cast<uint32_t>(std::min<int32_t>(500, std::max<int32_t>(5, 9 * cost))));
    }
}
