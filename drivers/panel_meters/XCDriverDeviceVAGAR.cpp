#include "drivers/panel_meters/XCDriverDeviceVAGAR.h"

#include <cstdio>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/panel_meters/XCDriverVarsDeviceVAGAR.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/config/DriverConfigRecord.h"
#include "model/config/loadDriverConfigFromJson.h"
#include "model/variables/XCVSVariable.h"

XCDriverDeviceVAGAR::XCDriverDeviceVAGAR(const DriverConfigRecord& description)
    : XCDriverDeviceModbusMeter(new XCDriverVarsDeviceVAGAR(description)) {
    configRecord = description;
    maxErrors = 3;
    for (const DriverConfigModbusBlock& block : configRecord.modbusBlocks)
        blockSteps.push_back({block.readFunction(), block.firstRegister, block.registerCount, 0, false});
}

XCDriverDeviceVAGAR::~XCDriverDeviceVAGAR() {}

XCDriver* XCDriverDeviceVAGAR::create(int) {
    try {
        return new XCDriverDeviceVAGAR(loadDriverConfigFromJson(XCWString(L"VAGAR"), false));
    } catch (const Domain::CoreExceptionNS::CoreException& e) {
        logMessage(LogErr, L"%s", e.getMessage() ? e.getMessage() : "VAGAR description not loaded");
        return nullptr;
    }
}

int XCDriverDeviceVAGAR::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    const XCWString name = getName();
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, 10000, 1, 4, 3)) {
        logMessage(LogErr, L"DoReadRequest call timeout for '%ls'!", name.data());
        return REQUEST_NO_ANSWER;
    }
    if (t.getRegister(10000) == 857) {
        logMessage(LogEmerg, L"Succesfully checked '%ls'", name.data());
        return REQUEST_DONE;
    }
    logMessage(LogErr, L"Could not identify '%ls'!", name.data());
    return REQUEST_OTHER_DEVICE;
}

XCWString XCDriverDeviceVAGAR::getModelName(XCDriverConnection* line) {
    XCModBusTransaction t(40, 0);
    if (!line || !readRegistersWithRetry(t, line, stationNumber, 109, 2, 4, 3))
        return XCWString(L"unknown");
    wchar_t text[32];
    std::swprintf(text, 32, L"%d.%d", t.getRegister(109), t.getRegister(110));
    return XCWString(text);
}

int XCDriverDeviceVAGAR::writePendingValues(XCDriverConnection* line) {
    {
        // Waits for a decode in progress; the writes take the lock
        // themselves.
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return 0;
    }
    bool allWritten = true;
    for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it)
        if (!writeForcedModbusVariable(line, configRecord, it->second))
            allWritten = false;
    if (allWritten)
        setPendingWrites(false);
    return allWritten ? 1 : 0;
}

int XCDriverDeviceVAGAR::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    if (type != 1 && type != 29 && type != 30) {
        const XCWString name = getName();
        logMessage(LogErr, L"processSpecialWork(%d) for device '%ls' is not implemented!", type, name.data());
        if (type == 2)
            return REQUEST_UNSUPPORTED;
    }
    return XCDriverDeviceModbusMeter::deviceRequest(line, type, progress, document);
}

int XCDriverDeviceVAGAR::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                   XmlDocument* document) {
    return readSerialSetup(line, progress, document, 105, 4, 4, 2, L"", XCWString(L"VAGAR"));
}

int XCDriverDeviceVAGAR::writeSetup(XCDriverConnection*, XCHttpTaskProgress*, XmlDocument*) {
    return REQUEST_UNSUPPORTED;
}

const AnalyserReadStep* XCDriverDeviceVAGAR::readSteps(int& count) const {
    count = static_cast<int>(blockSteps.size());
    return blockSteps.data();
}

bool XCDriverDeviceVAGAR::stepVisited(int step) const {
    return step >= 0 && step < static_cast<int>(configRecord.modbusBlocks.size()) &&
           !configRecord.modbusBlocks[static_cast<size_t>(step)].withoutRefresh;
}

void XCDriverDeviceVAGAR::decodeStep(int step, const XCModBusTransaction& answer) {
    try {
        configRecord.modbusBlocks[static_cast<size_t>(step)].storeVariableValues(answer, nullptr, *variables);
    } catch (const Domain::CoreExceptionNS::CoreException& e) {
        // A described demand variable needs a demand window this meter does
        // not keep.
        const XCWString name = getName();
        logMessage(LogErr, L"Driver '%ls': block %d not decoded: %s", name.data(), step,
                   e.getMessage() ? e.getMessage() : "");
    }
}

XCDriverDevice::PollTransactionResult XCDriverDeviceVAGAR::pollTransaction(XCDriverConnection* line) {
    if (blockSteps.empty())
        return PollFailed;
    return XCDriverDeviceModbusMeter::pollTransaction(line);
}

const MeterSpeedRegisters& XCDriverDeviceVAGAR::speedRegisters() const {
    static const MeterSpeedRegisters registers = {100, 101, 4, false, 13, 1, 3, false};
    return registers;
}

bool XCDriverDeviceVAGAR::unlockSetup(XCDriverConnection* line) {
    XCModBusTransaction t(40, 0);
    if (!t.buildWriteCoil(stationNumber, 170, true, 5))
        return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        line->execute(&t, true);
        if (t.getStatus() == XCDeviceTransaction::OK)
            return true;
    }
    return false;
}
