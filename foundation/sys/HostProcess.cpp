#include "foundation/sys/HostProcess.h"

#include "foundation/time/XCDateTime.h"
#include "platform/XCClock.h"
#include "platform/XCProcess.h"

#include <cmath>

int spawnProcess(const std::vector<std::string>& argv, bool wait, int delayMs) {
    XCProcess process;
    if (!process.start(argv, delayMs > 0 ? static_cast<unsigned>(delayMs) : 0u))
        return XCProcess::NOT_RUN_STATUS;
    if (!wait)
        return static_cast<int>(process.pid());
    const XCProcess::Result r = process.wait();
    if (!r.started)
        return XCProcess::NOT_RUN_STATUS;
    if (r.exited)
        return r.exitCode;
    return r.rawStatus != 0 ? r.rawStatus : XCProcess::NOT_RUN_STATUS;
}

int setSystemTime(const XCDateTime& time) {
    if (!time.isValid())
        return -1;
    const int64_t seconds = static_cast<int64_t>(std::floor(time.toUnixTime()));
    return XCClock::setSystemTime(seconds, 0) ? 0 : -1;
}
