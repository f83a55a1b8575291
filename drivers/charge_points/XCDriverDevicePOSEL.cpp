#include "drivers/charge_points/XCDriverDevicePOSEL.h"

#include <cmath>
#include <cstdio>
#include <cwchar>

#include "drivers/charge_points/XCDriverVarsDevicePOSEL.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDevicePOSEL PoselVars;

const int kPoselTries = 3;
const uint32_t kPoselWaitForever = 0xFFFFFFFFu;

void poselProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress)
        progress->setPercentDone(percent);
}

int poselNumber(const XCWString& text) {
    return static_cast<int>(std::wcstol(text.data(), nullptr, 10));
}

} // namespace

XCDriverDevicePOSEL::XCDriverDevicePOSEL()
    : XCDriverDeviceBaseCharge(new XCDriverVarsDevicePOSEL()), version(0), deviceCode(0), charging(0) {
    plugsNumber = 1;
    allocatePlugs();
}

XCDriverDevicePOSEL::~XCDriverDevicePOSEL() = default;

// ------------------------------------------------------------------- values

double XCDriverDevicePOSEL::value(uint32_t code) const {
    CSyncLock values(const_cast<CMutex*>(&driverMutex));
    double out = 0.0;
    if (!values.lock(kPoselWaitForever))
        return out;
    if (XCVSVariable* variable = findVariableByCode(code))
        variable->getValueDouble(out);
    return out;
}

void XCDriverDevicePOSEL::setValue(uint32_t code, double v) {
    if (XCVSVariable* variable = findVariableByCode(code))
        variable->setValueDouble(v);
}

int XCDriverDevicePOSEL::readPilotState() {
    if (value(PoselVars::kOUT_OF_SERVICE) == 1.0)
        return -2;
    if (value(PoselVars::kERROR) > 0.0)
        return -1;
    switch (static_cast<int>(value(PoselVars::kSTCHPLUG))) {
    case 0:
    case 'A':
        return 0;
    case 'B':
        return 6;
    case 'C':
        return 8;
    case 'D':
        return value(PoselVars::kRELEOUT) == 1.0 ? 8 : -1;
    case 'E':
        return -1;
    case 'F':
        return -2;
    default:
        return -99;
    }
}

int XCDriverDevicePOSEL::getErrorCode() {
    switch (getStatus()) {
    case STATUS_OK:
    case STATUS_NOINIT:
    case STATUS_COMM_DISABLED:
        return 0;
    case STATUS_BADCONNECTION:
    case STATUS_TIMEOUT:
        return 512;
    case STATUS_OTHER_MODEL:
        return 1024;
    case STATUS_BADVERSION:
        return 2048;
    default:
        return 256;
    }
}

double XCDriverDevicePOSEL::getPlugCurrent() {
    return value(PoselVars::kINTENSITY);
}

double XCDriverDevicePOSEL::getCordCurrent() {
    const double cord = value(PoselVars::kRCCC);
    return value(PoselVars::kCC) == 0.0 && cord >= 0.0 ? 0.0 : cord;
}

double XCDriverDevicePOSEL::getReduceCurrent() {
    const double intensity = value(PoselVars::kINTENSITY);
    const double reduced = intensity + intensity * value(PoselVars::kPREDUCTION) / -100.0;
    if (reduced < 6.0)
        return 6.0;
    return reduced > 70.0 ? 70.0 : reduced;
}

double XCDriverDevicePOSEL::getDeviceLimitCurrent() {
    const double cord = getCordCurrent();
    const double reduced = getReduceCurrent();
    return cord < reduced ? cord : reduced;
}

int XCDriverDevicePOSEL::setCurrentLimitAllPlugs(double amperes) {
    const double intensity = value(PoselVars::kINTENSITY);
    if (!(intensity > 0.0))
        return -5;
    if (!(amperes > 0.0))
        amperes = intensity;
    if (amperes < 6.0)
        amperes = 6.0;
    else if (amperes > 70.0)
        amperes = 70.0;
    // A limit at or above the rated current asks for no reduction; the
    // device takes at most 95 %.
    double reduction = (intensity - amperes) * 100.0 / intensity;
    if (reduction < 0.0)
        reduction = 0.0;
    else if (reduction > 95.0)
        reduction = 95.0;
    VariableHandle handle = 0;
    if (!getVariableHandle(L"PREDUCTION", handle) || !forceVariableDouble(handle, reduction))
        return -4;
    return 0;
}

int XCDriverDevicePOSEL::setCurrentLimit(int plug, double amperes) {
    return setCurrentLimitAllPlugs(amperes);
}

// ------------------------------------------------------------ configuration

int XCDriverDevicePOSEL::start() {
    XCDriverDeviceBaseHttp::start();
    loadPlugRecords();
    setSelectionFlagBits(2, 4, 3, -1);
    CSyncLock values(&driverMutex);
    if (values.lock(kPoselWaitForever))
        if (XCVSVariable* delay = findVariableByCode(PoselVars::kVOLTAGE_ALARM_DELAY))
            delay->disable();
    return 1;
}

void XCDriverDevicePOSEL::applyUnits(const XmlNode* units) {
    if (units == nullptr)
        return;
    CSyncLock values(&driverMutex);
    if (!values.lock(kPoselWaitForever))
        return;
    if (const XmlNode* amperes = units->findNode(L"unit?name=A?"))
        if (XCVSVariable* intensity = findVariableByCode(PoselVars::kINTENSITY))
            intensity->setDisplayFormat(amperes->getChildInt(L"factor", 500),
                                        amperes->getChildInt(L"decimals", 500));
    if (const XmlNode* percent = units->findNode(L"unit?name=PR?"))
        if (XCVSVariable* reduction = findVariableByCode(PoselVars::kPREDUCTION))
            reduction->setDisplayFormat(0, percent->getChildInt(L"decimals", 500));
}

// --------------------------------------------------------------------- XML

void XCDriverDevicePOSEL::writeDescriptionXml(XCString& out) {
    XCDriverDeviceBaseCharge::writeDescriptionXml(out);
    if (getStatus() == STATUS_NOINIT)
        return;
    appendXmlInt(out, "plugsNumber", plugsNumber);
    out += "<plugs>";
    for (int plug = 1; plug <= plugsNumber; ++plug)
        appendXmlInt(out, "id", plug);
    out += "</plugs>";
}

void XCDriverDevicePOSEL::writeStateXml(XCString& out) {
    XCDriverDeviceBaseCharge::writeStateXml(out);
    appendXmlInt(out, "state", readPilotState());
    appendXmlInt(out, "error", getErrorCode());
}

void XCDriverDevicePOSEL::appendPlugHead(XCString& out, int plug) {
    out = "";
    wchar_t text[64];
    std::swprintf(text, 64, L"%ls.%d", getId().data(), plug);
    appendXmlText(out, "id", text);
    std::swprintf(text, 64, L"%ls.%d", getName().data(), plug);
    appendXmlText(out, "name", text);
    appendXmlInt(out, "number", plug);
}

int XCDriverDevicePOSEL::writePlugInfoXmlById(XCString& out, const XCWString& plugId) {
    return writeAllPlugsInfoXml(out);
}

int XCDriverDevicePOSEL::writePlugInfoXml(XCString& out, int plug) {
    out = "";
    if (!isValidPlug(plug))
        return 0;
    appendPlugHead(out, plug);
    appendXmlInt(out, "chargeMode", 3);
    appendXmlInt(out, "plugCurrent", static_cast<int>(getPlugCurrent()));
    wrapXmlElement(out, "plugInfo");
    return 1;
}

int XCDriverDevicePOSEL::writePlugStateXmlById(XCString& out, const XCWString& plugId) {
    return writePlugStateXml(out, poselNumber(plugId));
}

int XCDriverDevicePOSEL::writePlugStateXml(XCString& out, int plug) {
    out = "";
    if (!isValidPlug(plug))
        return 0;
    appendPlugHead(out, plug);
    appendXmlInt(out, "state", readPilotState());
    appendXmlBool(out, "vehicleConnected", value(PoselVars::kCC) == 1.0);
    wrapXmlElement(out, "plugState");
    return 1;
}

int XCDriverDevicePOSEL::writeChargeInfoXmlById(XCString& out, const XCWString& plugId) {
    return writeChargeInfoXml(out, poselNumber(plugId));
}

int XCDriverDevicePOSEL::writeChargeInfoXml(XCString& out, int plug) {
    out = "";
    if (!isValidPlug(plug))
        return 0;
    appendPlugHead(out, plug);
    appendXmlInt(out, "state", readPilotState());
    appendXmlDouble(out, "requestDate", -1.0);
    appendXmlDouble(out, "beginDate", value(PoselVars::kBEGINDATE));
    appendXmlDouble(out, "endDate", value(PoselVars::kENDDATE));
    appendXmlInt(out, "chargeTime", static_cast<int>(value(PoselVars::kTIME)));
    wrapXmlElement(out, "chargeInfo");
    return 1;
}

int XCDriverDevicePOSEL::writeChargeStateXmlById(XCString& out, const XCWString& plugId) {
    return writeChargeStateXml(out, poselNumber(plugId));
}

int XCDriverDevicePOSEL::writeChargeStateXml(XCString& out, int plug) {
    out = "";
    if (!isValidPlug(plug))
        return 0;
    appendPlugHead(out, plug);
    appendXmlInt(out, "state", readPilotState());
    appendXmlInt(out, "chargeTime", static_cast<int>(value(PoselVars::kTIME)));
    appendXmlInt(out, "plugCurrent", static_cast<int>(getPlugCurrent()));
    appendXmlInt(out, "cordCurrent", static_cast<int>(getCordCurrent()));
    appendXmlInt(out, "reduceCurrent", static_cast<int>(getReduceCurrent()));
    appendXmlInt(out, "limitCurrent", static_cast<int>(getDeviceLimitCurrent()));
    wrapXmlElement(out, "chargeState");
    return 1;
}

// ------------------------------------------------------------------- Modbus

bool XCDriverDevicePOSEL::readInputs(XCDriverConnection* line, XCModBusTransaction& t, int first, int count,
                                     int tries) {
    return line && readRegistersWithRetry(t, line, stationNumber, first, count, 4, tries);
}

bool XCDriverDevicePOSEL::writeRegister(XCDriverConnection* line, int reg, uint16_t word, int tries) {
    const uint8_t data[2] = {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word & 0xFF)};
    XCModBusTransaction t(40, 0);
    return line && writeRegistersWithRetry(t, line, stationNumber, reg, 1, data, 16, tries);
}

// ----------------------------------------------------------- identification

bool XCDriverDevicePOSEL::identify(XCDriverConnection* line, bool presenceOnly) {
    XCModBusTransaction first(40, 0);
    if (!readInputs(line, first, kRegIdentity, 1, 1))
        return false;
    if (presenceOnly)
        return true;
    deviceCode = first.getRegister(kRegIdentity) >> 8;
    if (deviceCode != kDeviceCode) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    XCModBusTransaction again(40, 0);
    if (!readInputs(line, again, kRegIdentity, 1, 1))
        return false;
    version = again.getRegister(kRegIdentity) & 0xFF;
    setSelectionFlagBits(2, 4, 3, -1);
    return true;
}

int XCDriverDevicePOSEL::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    XCModBusTransaction t(40, 0);
    if (!readInputs(line, t, kRegIdentity, 1, kPoselTries))
        return REQUEST_NO_ANSWER;
    return (t.getRegister(kRegIdentity) >> 8) == kDeviceCode ? REQUEST_DONE : REQUEST_OTHER_DEVICE;
}

bool XCDriverDevicePOSEL::isBaudRateSupported(int speedCode) const {
    return speedCode == 12 || speedCode == 13 || speedCode == 14 || speedCode == 15 || speedCode == 4097;
}

int XCDriverDevicePOSEL::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    int code = -1;
    switch (speedCode) {
    case 0:
        break;
    case 12:
    case 13:
    case 14:
    case 15:
        code = speedCode - 12;
        break;
    case 4097:
        code = 4;
        break;
    default:
        return 0;
    }
    XCModBusTransaction current(40, 0);
    if (!readInputs(line, current, kRegSpeed, 1, kPoselTries))
        return 0;
    const int read = current.getRegister(kRegSpeed);
    if (speedCode == 0)
        code = read;
    if (newStation < 1 && code == read)
        return 1;
    if (code > 4)
        code = 2;
    const int station = newStation >= 1 ? newStation : stationNumber;
    const uint8_t data[4] = {0, static_cast<uint8_t>(station & 0xFF), 0, static_cast<uint8_t>(code)};
    XCModBusTransaction t(40, 0);
    return writeRegistersWithRetry(t, line, stationNumber, kRegStation, 2, data, 16, kPoselTries) ? 1 : 0;
}

// ------------------------------------------------------------------- polling

int XCDriverDevicePOSEL::pollStep(XCDriverConnection* line) {
    if (!checkLine(line))
        return 2;
    if (checkMaxErrors())
        return 2;
    if (needsIdentification()) {
        const int identified = identifyIfNeeded(line);
        if (identified == 2)
            return 2;
        if (identified == 1)
            return 1;
        markChanged();
    }
    if (isWritePending())
        writePendingValues(line);
    XCModBusTransaction t(40, 0);
    int first = kRegReadings, count = 8;
    if (pollStepIndex == 1) {
        first = kRegSettings;
        count = 6;
    } else if (pollStepIndex != 0) {
        pollStepIndex = 0;
        return 1;
    }
    if (!readInputs(line, t, first, count, 1)) {
        ++errorCount;
        return 1;
    }
    errorCount = 0;
    {
        CSyncLock values(&driverMutex);
        if (values.lock(kPoselWaitForever)) {
            if (pollStepIndex == 0) {
                for (uint32_t k = 0; k < 8; ++k)
                    setValue(PoselVars::kANRCCC + k, t.getRegister(kRegReadings + static_cast<int>(k)));
                const int presence = t.getRegister(kRegReadings);
                setValue(PoselVars::kCC, presence > 0 && presence < 900 ? 1.0 : 0.0);
            } else {
                for (uint32_t k = 0; k < 6; ++k)
                    setValue(PoselVars::kPREDUCTION + k, t.getRegister(kRegSettings + static_cast<int>(k)));
            }
        }
    }
    if (pollStepIndex == 0) {
        pollStepIndex = 1;
        return 1;
    }
    pollStepIndex = 0;
    newData = true;
    updateChargeTimes();
    superviseCharges();
    XCDateTime now;
    now.setToNowUtc();
    setLastReadingTime(now);
    setStatus(STATUS_OK);
    setPlugState(1, readPilotState());
    return 2;
}

void XCDriverDevicePOSEL::updateChargeTimes() {
    XCDateTime now;
    now.setToNowUtc();
    const bool relayOn = value(PoselVars::kRELEOUT) == 1.0;
    CSyncLock values(&driverMutex);
    if (!values.lock(kPoselWaitForever))
        return;
    if (relayOn) {
        if (charging == 0) {
            chargeStart = now;
            setValue(PoselVars::kBEGINDATE, std::floor(now.toUnixTime()));
            if (XCVSVariable* end = findVariableByCode(PoselVars::kENDDATE))
                end->invalidateValue();
        }
        charging = 1;
        setValue(PoselVars::kTIME, std::floor(now.toUnixTime() - chargeStart.toUnixTime()));
    } else {
        if (charging == 1) {
            setValue(PoselVars::kENDDATE, std::floor(now.toUnixTime()));
            setValue(PoselVars::kTIME, std::floor(now.toUnixTime() - chargeStart.toUnixTime()));
        }
        charging = 0;
        chargeStart = XCDateTime();
    }
}

int XCDriverDevicePOSEL::writePendingValues(XCDriverConnection* line) {
    bool allOk = true;
    for (uint32_t code = PoselVars::kPREDUCTION; code <= PoselVars::kVOLTAGE_ALARM_DELAY; ++code) {
        XCVSVariable* variable = findVariableByCode(code);
        if (!variable)
            continue;
        double forced = 0.0;
        {
            CSyncLock values(&driverMutex);
            if (!values.lock(kPoselWaitForever) || !variable->hasForcedValue())
                continue;
            variable->getForcedDouble(forced);
        }
        const long whole = static_cast<long>(forced);
        // The settings are one byte in the register's low half; the alarm
        // delay takes the whole register.
        const uint16_t word = code == PoselVars::kVOLTAGE_ALARM_DELAY ? static_cast<uint16_t>(whole & 0xFFFF)
                                                                      : static_cast<uint16_t>(whole & 0xFF);
        const int reg = 0x4F4 + static_cast<int>(code);
        if (!writeRegister(line, reg, word, 1)) {
            allOk = false;
            continue;
        }
        CSyncLock values(&driverMutex);
        double now = 0.0;
        // A value forced again meanwhile stays for the next pass.
        if (values.lock(kPoselWaitForever) && variable->hasForcedValue() &&
            variable->getForcedDouble(now) == forced)
            variable->clearForcedValue();
    }
    if (allOk)
        setPendingWrites(false);
    return allOk ? 1 : 0;
}

// ----------------------------------------------------------- device requests

int XCDriverDevicePOSEL::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    const int base = XCDriverDeviceBaseCharge::deviceRequest(line, type, progress, document);
    if (base != REQUEST_UNSUPPORTED || (type != 1 && type != 2))
        return base;
    const int identity = verifyIdentity(line);
    if (identity != REQUEST_DONE)
        return identity;
    if (!document)
        return REQUEST_UNSUPPORTED;
    return type == 1 ? readSetup(line, progress, document) : writeSetup(line, progress, document);
}

int XCDriverDevicePOSEL::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                   XmlDocument* document) {
    XmlNode* information = document->createRoot(L"deviceCfg")->addChild(L"information");
    poselProgress(progress, 0.0);
    XCModBusTransaction settings(40, 0);
    if (!readInputs(line, settings, kRegSettings, 4, kPoselTries))
        return REQUEST_NO_ANSWER;
    poselProgress(progress, 100.0);
    information->setChildInt(L"intensity", settings.getRegister(kRegSettings + 1));
    XCModBusTransaction identity(40, 0);
    if (!readInputs(line, identity, kRegIdentity, 1, kPoselTries))
        return REQUEST_NO_ANSWER;
    version = identity.getRegister(kRegIdentity) & 0xFF;
    wchar_t text[16];
    std::swprintf(text, 16, L"%.1f", version / 10.0);
    information->setChildText(L"version", text);
    return REQUEST_DONE;
}

int XCDriverDevicePOSEL::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                    XmlDocument* document) {
    const XmlNode* root = document->getRoot();
    if (!root)
        return REQUEST_UNSUPPORTED;
    XCWString text;
    root->getChildText(text, L"information/intensity", L"0");
    const uint16_t intensity = static_cast<uint16_t>(poselNumber(text));
    // Two writes: progress at their halves, never past 100.
    poselProgress(progress, 0.0);
    if (!writeRegister(line, kRegSettings + 1, intensity, kPoselTries))
        return REQUEST_NO_ANSWER;
    poselProgress(progress, 50.0);
    if (!writeRegister(line, kRegSettings + 3, intensity, kPoselTries))
        return REQUEST_NO_ANSWER;
    poselProgress(progress, 100.0);
    markChanged();
    return REQUEST_DONE;
}
