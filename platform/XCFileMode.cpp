#include "platform/XCFileMode.h"

#include <cstdio>
#include <cstring>

namespace {

const unsigned kUnknownUmask = 077;

} // namespace

unsigned XCFileMode::currentUmask() {
    // Linux gives the mask in the process's status (since 4.7) as
    // "Umask:\t0027".
    FILE* status = std::fopen("/proc/self/status", "re");
    if (status == nullptr)
        return kUnknownUmask;
    unsigned mask = kUnknownUmask;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "Umask:", 6) != 0)
            continue;
        unsigned value = 0;
        if (std::sscanf(line + 6, "%o", &value) == 1 && value <= 0777)
            mask = value;
        break;
    }
    std::fclose(status);
    return mask;
}

unsigned XCFileMode::forNewFile(unsigned mode) {
    return mode & ~currentUmask() & 07777;
}
