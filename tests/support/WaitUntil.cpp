#include "support/WaitUntil.h"

#include "foundation/sys/ThreadSupport.h"

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    const uint32_t begin = getTickCountMs();
    while (!done()) {
        if (static_cast<int64_t>(tickDiffMs(getTickCountMs(), begin)) > timeoutMs)
            return false;
        sleepMs(5);
    }
    return true;
}
