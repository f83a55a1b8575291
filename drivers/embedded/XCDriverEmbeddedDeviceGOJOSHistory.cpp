// The counters of the host box over time: flows fed from the counters, the
// monthly STD file of raw counts, and the history read back from it.

#include <vector>

#include "datafiles/StdFileLayout.h"
#include "datafiles/StdValueCodes.h"
#include "datafiles/XCStdFile.h"
#include "drivers/embedded/XCDriverEmbeddedDeviceGOJOS.h"
#include "drivers/embedded/XCDriverVarsEmbeddedDeviceGOJOS.h"
#include "drivers/framework/DataFileKinds.h"
#include "foundation/sys/CSyncLock.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

void XCDriverEmbeddedDeviceGOJOS::onStoreTick(const XCDateTime& time) {
    if (storePeriod().getTotalSeconds() <= 0)
        return;
    {
        CSyncLock values(&driverMutex);
        values.lock(static_cast<uint32_t>(-1));
        counterBank.feedFlows(*this);
    }
    storeIfDue(time);
}

bool XCDriverEmbeddedDeviceGOJOS::createStdFile(const XCWString& path) {
    return createCounterStdFile("DrvGOJOSEMBEDDED", path);
}

bool XCDriverEmbeddedDeviceGOJOS::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                                  const XCDateTime& to, const wchar_t* path) {
    return readCounterHistoryFile(counterBank, records, from, to, path);
}
