#include "drivers/tcp/XCDriverTCPDeviceGEPEDEolico.h"

#include <cstring>

#include "drivers/tcp/XCDriverVarsTCPDeviceGEPEDEolico.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/ThreadSupport.h"
#include "model/tables/VariableInfo.h"

namespace {
typedef XCDriverVarsTCPDeviceGEPEDEolico GepedTcpVars;
const uint32_t kGepedTcpStopWaitMs = 200000;
} // namespace

XCDriverTCPDeviceGEPEDEolico::XCDriverTCPDeviceGEPEDEolico()
    : XCDriverTCPDevice(new XCDriverVarsTCPDeviceGEPEDEolico()), downloadTurn(0), gepedRunState(4),
      maxArmonic(0), hasVoltageUnbalance(false), hasCurrentUnbalance(false), hasVNom690(false),
      stopWaitMs(kGepedTcpStopWaitMs) {
    std::strcpy(readPassword, "8461");
    std::strcpy(writePassword, "8461");
    setStorePeriod(XCTimeSpan(0, 0, 10, 0, 0, 0));
    const XCTimeSpan hour(0, 1, 0, 0, 0, 0);
    const double periods[kFileKinds] = {600, 0.02, 0, 0, 0, 0};
    for (int k = 0; k < kFileKinds; ++k) {
        downloads[k].available = k == STD || k == EVQ || k == EVE;
        downloads[k].alignSpan = hour;
        downloads[k].recordPeriod = periods[k];
    }
}

XCDriverTCPDeviceGEPEDEolico::~XCDriverTCPDeviceGEPEDEolico() {
    endTransfer();
    transfer.endReceive();
}

XCDriver* XCDriverTCPDeviceGEPEDEolico::create(int) {
    return new XCDriverTCPDeviceGEPEDEolico();
}

int XCDriverTCPDeviceGEPEDEolico::start() {
    // The analyser's own line starts its devices, this one among them, from
    // the line's start thread: that second call finds the analyser started
    // and leaves its schedules to the first.
    if (getRunState() == kStarted)
        return 1;
    for (GEPEDDownloadEntry& e : downloads) {
        e.nextDownload.setToNowUtc();
        e.lastRecordTime = XCDateTime();
        e.nextDownload.truncateToPeriod(e.alignSpan);
    }
    downloadTurn.store(0);
    alarms.arm();
    setSelectionFlagBits(2, 4, 5, 6, 7, 15, 12, -1);
    gepedRunState.store(2);
    const int started = XCDriverTCPDevice::start();
    // The device start enables the store tick by the store period; the
    // alarms fall back on every tick, whatever the period. The tick reads
    // the switch under the driver mutex.
    CSyncLock lock(&getDriverMutex());
    lock.lock(static_cast<uint32_t>(-1));
    storeEnabled = true;
    return started;
}

void XCDriverTCPDeviceGEPEDEolico::endTransfer() {
    int running = 2;
    if (!gepedRunState.compare_exchange_strong(running, 3))
        return;
    transfer.stopRunning(stopWaitMs);
    gepedRunState.store(4);
}

void XCDriverTCPDeviceGEPEDEolico::stop() {
    // The transfer first: the line's polling thread may be inside it, and
    // the line's stop waits for that thread.
    endTransfer();
    XCDriverTCPDevice::stop();
}

void XCDriverTCPDeviceGEPEDEolico::requestStop() {
    endTransfer();
}

void XCDriverTCPDeviceGEPEDEolico::onStoreTick(const XCDateTime&) {
    CSyncLock lock(&getDriverMutex());
    if (!lock.lock(kLockWaitMs) || !storeEnabled)
        return;
    alarms.fallBack(*getVariables(), GepedTcpVars::kCodeALEVEI1, getTickCountMs());
}

int XCDriverTCPDeviceGEPEDEolico::getVariableHistoryFlags(VariableHandle handle) {
    const uint32_t code = handleCode(handle);
    if ((code >= GepedTcpVars::kCodeFOXV1 && code <= GepedTcpVars::kCodeFOXA3) ||
        code == GepedTcpVars::kCodeHXEVQ)
        return 1 << EVQ;
    if (code > GepedTcpVars::kCodeNER)
        return 0;
    return 1;
}

bool XCDriverTCPDeviceGEPEDEolico::getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) {
    if (!XCDriverTCPDevice::getVariableInfoByHandle(handle, out))
        return false;
    if (isConnectionHandle(handle))
        return true;
    const uint32_t code = handleCode(handle);
    const bool event = (code >= GepedTcpVars::kCodeFOXV1 && code <= GepedTcpVars::kCodeFOXA3) ||
                       code == GepedTcpVars::kCodeHXEVQ;
    out.storePeriodSeconds = event ? 0 : static_cast<int32_t>(downloads[STD].recordPeriod);
    return true;
}

void XCDriverTCPDeviceGEPEDEolico::writeClientDescription(XmlNode* node, void* context,
                                                          const uint32_t* flags) {
    XCDriverTCPDevice::writeClientDescription(node, context, flags);
    writeDirectEventVariable(node, flags);
}
