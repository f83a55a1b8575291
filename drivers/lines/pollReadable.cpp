#include "drivers/lines/pollReadable.h"

#include <cerrno>
#include <cstdint>

#include <poll.h>

#include "foundation/sys/ThreadSupport.h"

int pollReadable(int fd, int timeoutMs, bool peerShutdown) {
    if (timeoutMs < 0)
        timeoutMs = 0;
    const uint32_t begin = getTickCountMs();
    int wait = timeoutMs;
    for (;;) {
        pollfd p = {fd, static_cast<short>(peerShutdown ? POLLIN | POLLRDHUP : POLLIN), 0};
        const int ready = ::poll(&p, 1, wait);
        if (ready > 0)
            return p.revents != 0 ? p.revents : POLLIN;
        if (ready == 0)
            return 0;
        if (errno != EINTR)
            return -1;
        wait = timeoutMs - tickDiffMs(getTickCountMs(), begin);
        if (wait <= 0)
            return 0;
    }
}

void sleepRestOf(uint32_t begin, int timeoutMs) {
    const int rest = timeoutMs - tickDiffMs(getTickCountMs(), begin);
    if (rest > 0)
        sleepMs(static_cast<uint32_t>(rest));
}
