#include "support/ThreadCount.h"

#include "support/WaitUntil.h"

#include <dirent.h>

int processThreadCount() {
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr)
        return -1;
    int count = 0;
    while (const struct dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    ::closedir(tasks);
    return count;
}

int waitForThreadCount(int count, int ceilingMs) {
    int seen = processThreadCount();
    waitUntil(
        [&] {
            seen = processThreadCount();
            return seen == count;
        },
        ceilingMs);
    return seen;
}
