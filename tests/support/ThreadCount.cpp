#include "support/ThreadCount.h"

#include <cstdlib>
#include <thread>

#include "support/WaitUntil.h"

int baselineThreadCount() {
    const int before = processThreadCount();
    std::thread([] {}).join();
    // Under emulation the joined thread's host thread may still be ending:
    // counted now, it would raise the baseline by one for a moment. No
    // sanitizer runs there, so the count settles back to the one before.
    return underEmulation() ? settledThreadCount(before) : processThreadCount();
}

bool underEmulation() {
    return std::getenv("TELVARO_ARM_PROGRAM") != nullptr;
}

int settledThreadCount(int atMost) {
    int count = processThreadCount();
    if (count > atMost && underEmulation())
        waitUntil(
            [&] {
                count = processThreadCount();
                return count <= atMost;
            },
            30000);
    return count;
}
