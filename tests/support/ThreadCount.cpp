#include "support/ThreadCount.h"

#include <thread>

int baselineThreadCount() {
    std::thread([] {}).join();
    return processThreadCount();
}
