/*
 * Writes a number of seconds as hours, minutes and seconds, without leading zero parts.
 */
#include "engine/AnswerTexts.h"

#include <cstdio>

int formatDuration(int64_t seconds, XCString& out) {
    out = "";
    // A negative count leaves the text empty and still returns 1.
    if (seconds < 0)
        return 1;
    char text[64];
    const long long hours = static_cast<long long>(seconds / 3600);
    const long long rest = static_cast<long long>(seconds % 3600);
    int used = 0;
    if (hours != 0)
        used += std::snprintf(text + used, sizeof text - used, "%lldh ", hours);
    // Once hours are shown, zero minutes are too: 3600 gives "1h 0m 0s", but 59 just "59s".
    if (hours > 0 || rest / 60 > 0)
        used += std::snprintf(text + used, sizeof text - used, "%lldm ", rest / 60);
    std::snprintf(text + used, sizeof text - used, "%llds", rest % 60);
    out = text;
    return 1;
}
