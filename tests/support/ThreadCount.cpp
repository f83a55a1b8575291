#include "support/ThreadCount.h"

#include <cstdlib>
#include <thread>

#include "support/WaitUntil.h"

int baselineThreadCount() {
    std::thread([] {}).join();
    return processThreadCount();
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
