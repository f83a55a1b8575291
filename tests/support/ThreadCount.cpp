#include "support/ThreadCount.h"

#include <dirent.h>

#include <thread>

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

int baselineThreadCount() {
    std::thread([] {}).join();
    return processThreadCount();
}
