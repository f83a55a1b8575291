#include "drivers/io_modules/XCDriverRSLineModuleGeneric.h"

#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVarsDevice.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

class ModuleVars : public XCDriverVarsDevice {
public:
    bool createVariables() override {
        if (!XCDriverVarsDevice::createVariables())
            return false;
        XCVSVariable* v1 = addVariable(XCDriverRSLineModuleGeneric::kCodeV1, L"V1", "register 0",
                                       XCVSValue::TypeDOUBLE, 0, 0, 0, 0, kNotStored, -1);
        if (v1 != nullptr)
            v1->setFlagBits(3, 4, -1);
        addVariable(XCDriverRSLineModuleGeneric::kCodeV2, L"V2", "register 1", XCVSValue::TypeDOUBLE, 0, 0, 0,
                    0, kNotStored, -1);
        return true;
    }
};

bool readPair(XCDriverConnection* line, int station, int& first, int& second) {
    XCModBusTransaction transaction;
    if (line == nullptr || !XCDriver::readRegistersWithRetry(transaction, line, station, 0, 2, 3, 1))
        return false;
    first = transaction.getRegister(0);
    second = transaction.getRegister(1);
    return true;
}

bool writeRegister0(XCDriverConnection* line, int station, int value) {
    if (line == nullptr || value < 0 || value > 0xFFFF)
        return false;
    const uint8_t data[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)};
    XCModBusTransaction transaction;
    return XCDriver::writeRegistersWithRetry(transaction, line, station, 0, 1, data, 6, 1);
}

} // namespace

XCDriverRSLineModuleGeneric::XCDriverRSLineModuleGeneric(int station, int32_t code)
    : XCDriverRSLineModule(new ModuleVars(), code) {
    stationNumber = station;
}

XCDriverRSLineModuleGeneric::~XCDriverRSLineModuleGeneric() = default;

XCDriverRSLineModule* XCDriverRSLineModuleGeneric::create(int station, int32_t code) {
    return new XCDriverRSLineModuleGeneric(station, code);
}

const wchar_t* XCDriverRSLineModuleGeneric::getType() const {
    switch (getModuleCode()) {
    case 561:
        return L"RSLINEGIMAN";
    case 563:
        return L"RSLINETEZUX";
    default:
        return L"RSLINEPUNUD";
    }
}

int XCDriverRSLineModuleGeneric::pollStep(XCDriverConnection* line) {
    // A forced value goes out before the registers are read back.
    if (isWritePending())
        writePendingValues(line);
    int first = 0;
    int second = 0;
    if (!readPair(line, getStationNumber(), first, second)) {
        setStatus(STATUS_TIMEOUT);
        return 2;
    }
    {
        CSyncLock lock(&driverMutex);
        if (lockOrReport(lock, L"poll")) {
            findVariableByCode(kCodeV1)->setValueDouble(first);
            findVariableByCode(kCodeV2)->setValueDouble(second);
        }
    }
    setStatus(STATUS_OK);
    XCDateTime now;
    now.setToNowUtc();
    setLastReadingTime(now);
    return 2;
}

int XCDriverRSLineModuleGeneric::writePendingValues(XCDriverConnection* line) {
    double value = 0;
    {
        CSyncLock lock(&driverMutex);
        if (!lockOrReport(lock, L"write"))
            return 0;
        XCVSVariable* v1 = findVariableByCode(kCodeV1);
        if (v1 == nullptr || !v1->hasForcedValue()) {
            setPendingWrites(false);
            return 1;
        }
        v1->getForcedDouble(value);
        v1->clearForcedValue();
        setPendingWrites(false);
    }
    return writeRegister0(line, getStationNumber(), static_cast<int>(value)) ? 1 : 0;
}

int XCDriverRSLineModuleGeneric::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress*,
                                               XmlDocument* document) {
    if (type != 1 && type != 2)
        return REQUEST_UNSUPPORTED;
    XmlNode* root = document != nullptr ? document->getRoot() : nullptr;
    if (root == nullptr)
        return REQUEST_NO_ANSWER;
    XmlNode* modules = root->findNode(L"modules");
    if (modules == nullptr)
        modules = root->addChild(L"modules");
    if (type == 1) {
        int first = 0;
        int second = 0;
        if (!readPair(line, getStationNumber(), first, second))
            return REQUEST_NO_ANSWER;
        XmlNode* entry = modules->addChild(L"module");
        entry->setChildInt(L"stNum", getStationNumber());
        entry->setChildInt(L"model", getModuleCode());
        entry->setChildText(L"name", getName());
        entry->setChildInt(L"V1", first);
        entry->setChildInt(L"V2", second);
        return REQUEST_DONE;
    }
    const XmlNode* entry = findModuleEntry(modules);
    if (entry == nullptr || entry->findNode(L"V1") == nullptr)
        return REQUEST_DONE;
    return writeRegister0(line, getStationNumber(), entry->getChildInt(L"V1", -1)) ? REQUEST_DONE
                                                                                   : REQUEST_NO_ANSWER;
}
