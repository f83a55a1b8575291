#include "drivers/framework/DriverDataRange.h"

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverFile.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "foundation/time/XCTimeSpan.h"

XCDateTime findDevicesDataTime(const std::vector<XCWString>& devices, bool latest, bool adjust,
                               int firstDayOfWeek) {
    XCDateTime result;
    // The span of a file driver's files when the chosen time is one of its
    // own; absent otherwise.
    bool chosenReplaysFiles = false;
    XCTimeSpan chosenFileSpan;
    for (const XCWString& device : devices) {
        if (device.isEmpty())
            continue;
        XCDriver* driver = findDriver(device);
        if (driver == nullptr)
            continue;
        XCDateTime time;
        if (latest)
            driver->getLastDataTime(time);
        else
            driver->getFirstDataTime(time);
        XCDriverFile* files = dynamic_cast<XCDriverFile*>(driver);
        const XCTimeSpan fileSpan = files != nullptr ? *files->getFilePeriod() : XCTimeSpan();
        releaseDriver(driver);
        if (!time.isValid())
            continue;
        // The extreme is chosen on the drivers' own times; widening is done
        // once on the winner, as it need not keep the order of the times.
        if (result.isValid() && (latest ? !(time > result) : !(time < result)))
            continue;
        result = time;
        chosenReplaysFiles = files != nullptr;
        chosenFileSpan = fileSpan;
    }
    if (!result.isValid() || !adjust)
        return result;
    XCDateTime local = XCDateTime::utcToLocal(result);
    if (!local.isValid())
        return XCDateTime();
    if (chosenReplaysFiles) {
        local = latest ? local + chosenFileSpan : local - chosenFileSpan;
    } else {
        const int first = firstDayOfWeek < 1 || firstDayOfWeek > 7 ? 1 : firstDayOfWeek;
        const XCDateTime midnight(local.getYear(), local.getMonth(), local.getDay(), 0, 0, 0, 0, 0);
        const int days = (local.getDayOfWeek() - first + 7) % 7;
        const XCTimeSpan shift(days, 0, 0, 0, 0, 0);
        local = latest ? midnight + shift : midnight - shift;
    }
    return XCDateTime::localToUtc(local);
}
