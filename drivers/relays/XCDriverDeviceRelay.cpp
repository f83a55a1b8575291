#include "drivers/relays/XCDriverDeviceRelay.h"

#include <chrono>
#include <thread>

#include "datafiles/StdFileLayout.h"
#include "drivers/framework/DataFileKinds.h"
#include "datafiles/XCStdFile.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "model/variables/XCVSVariable.h"

XCDriverDeviceRelay::XCDriverDeviceRelay(XCDriverVars* variables)
    : XCDriverDevice(variables), m_requestLimitMs(kDefaultChannelRequestLimitMs) {}

XCDriverDeviceRelay::~XCDriverDeviceRelay() = default;

void XCDriverDeviceRelay::onStoreTick(const XCDateTime& time) {
    storeIfDue(time);
}

bool XCDriverDeviceRelay::createStdFile(const XCWString& path) {
    const XCString type(getType());
    const XCString name = XCString("Drv") + type;
    StdFileLayout layout(name.data(), "Alpha", true);
    XCTimeSpan period;
    getStorePeriod(period);
    layout.addHeaderDouble(0, 310, static_cast<double>(period.getTotalSeconds()));
    layout.addHeaderDouble(1, 392, 1.0);
    layout.addHeaderDouble(1, 479, -3.0);
    addStoredRecordVariables(layout);
    return writeStdFile(path, layout);
}

bool XCDriverDeviceRelay::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                          const XCDateTime& to, const wchar_t* path) {
    XCStdFile file(true);
    if (!path || !file.open(XCWString(path), true) || file.findRecordVariable(kDateVariable) < 0)
        return false;
    return fillHistoryRows(records, records.requestedVariables(*this), file, from, to);
}

bool XCDriverDeviceRelay::acceptsChannelRequests() {
    const int status = getStatus();
    return status != STATUS_BADCONNECTION && status != STATUS_NOINIT;
}

bool XCDriverDeviceRelay::readRelayInputs(XCDriverConnection* line, XCModBusTransaction& t, int first,
                                          int count, int tries) {
    return line && readRegistersWithRetry(t, line, stationNumber, first, count, 4, tries);
}

void XCDriverDeviceRelay::setRelayValue(uint32_t code, double value) {
    if (XCVSVariable* variable = findVariableByCode(code))
        variable->setValueDoubleAlias(value);
}

bool XCDriverDeviceRelay::writeRelayRegister(XCDriverConnection* line, int station, int reg, uint16_t value,
                                             int tries) {
    return line && writeRegisterWithRetry(line, station, reg, value, 6, tries);
}

XCDriverDeviceRelay::SetupWriteResult
XCDriverDeviceRelay::writeFramedSetup(XCDriverConnection* line, const SetupFrame& frame, int tries,
                                      int closeStation, const std::function<bool()>& body) {
    if (!writeRelayRegister(line, stationNumber, frame.lockRegister, frame.openWord, tries))
        return SetupNotOpened;
    const bool written = body();
    if (written)
        relayPause(frame.pauseMs);
    if (!writeRelayRegister(line, closeStation, frame.lockRegister, frame.closeWord, tries))
        return written ? SetupNotClosed : SetupNotWritten;
    return written ? SetupWritten : SetupNotWritten;
}

void XCDriverDeviceRelay::identifyAgain() {
    setStatus(STATUS_NOINIT);
    identifyFirst = true;
}

void XCDriverDeviceRelay::relayPause(int ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
