#include "drivers/energy_meters/XCDriverDeviceKOVU.h"

#include <cwchar>
#include <vector>

#include "drivers/energy_meters/BillingMeterTable.h"
#include "drivers/energy_meters/XCDriverVarsDeviceKOVU.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCClock.h"

// The HTTP task progress is only set here; its class lives with the HTTP
// wire classes.
#include "http/wire/XCHttpTaskProgress.h"

namespace {

typedef XCDriverVarsDeviceKOVU KovuVars;

const int kKovuMaxErrors = 4;
const int kKovuTries = 3;
const int kKovuStepCount = 5;

// The Modbus reads of the poll cycle: first register and count; the
// contract step adds 180 registers per contract.
const struct {
    int first;
    int count;
} kKovuSteps[kKovuStepCount] = {{1794, 92}, {2576, 6}, {20, 1}, {22, 3}, {1886, 120}};

uint32_t kovuU32(const XCModBusTransaction& t, int reg) {
    return (static_cast<uint32_t>(t.getRegister(reg)) << 16) | static_cast<uint32_t>(t.getRegister(reg + 1));
}

int32_t kovuS32(const XCModBusTransaction& t, int reg) {
    return static_cast<int32_t>(kovuU32(t, reg));
}

} // namespace

XCDriverDeviceKOVU::XCDriverDeviceKOVU()
    : XCDriverDeviceBillingMeter(new XCDriverVarsDeviceKOVU(), KovuVars::kFirstBilling), contractCursor(-1),
      revisionWord(0), voltageFactor(0.1), currentFactor(1.0), frequencyFactor(0.1), powerFactorFactor(0.01),
      activePowerFactor(1.0), reactivePowerFactor(1.0), apparentPowerFactor(1.0), energyFactor(1.0),
      downloadIEC(false), downloadCursor(0) {
    downloadSlots[0].period = XCTimeSpan(0, 1, 0, 0, 0, 0);
    downloadSlots[1].period = XCTimeSpan(1, 0, 0, 0, 0, 0);
    setShowContract(255);
}

XCDriverDeviceKOVU::~XCDriverDeviceKOVU() {}

// ------------------------------------------------------------ configuration

int XCDriverDeviceKOVU::loadConfig(const XmlNode* element) {
    const int result = XCDriverDevice::loadConfig(element);
    if (!result || element == nullptr)
        return result;
    loadBillingKeys(element);
    XCWString text;
    element->getChildText(text, L"downloadIEC", L"F");
    downloadIEC = !(text == XCWString(L"F"));
    element->getChildText(olsonZone, L"olsonZone", L"");
    if (downloadIEC)
        zone.load(olsonZone);
    if (downloadIEC && !accessConfigured)
        logMessage(LogErr, L"Device '%ls': IEC access is off until its password is configured",
                   getName().data());
    // The meter clock is read only over IEC.
    setClockVariablesEnabled(isIecEnabled());
    return 1;
}

int XCDriverDeviceKOVU::saveConfig(XmlNode* element) const {
    const int result = XCDriverDevice::saveConfig(element);
    if (element == nullptr)
        return result;
    saveBillingKeys(element);
    element->setChildInt(L"addressLink", addressLink);
    element->setChildInt(L"measure", measure);
    saveAccessKey(element);
    element->setChildText(L"downloadIEC", downloadIEC ? L"T" : L"F");
    element->setChildText(L"olsonZone", olsonZone);
    return result;
}

void XCDriverDeviceKOVU::setClockVariablesEnabled(bool enabled) {
    CSyncLock lock(&driverMutex);
    lock.lock(0xFFFFFFFFu);
    for (uint32_t code = KovuVars::kYear; code <= KovuVars::kSecond; ++code)
        if (XCVSVariable* v = findVariableByCode(code)) {
            if (enabled)
                v->enable();
            else
                v->disable();
        }
}

void XCDriverDeviceKOVU::applyUnits(const XmlNode* units) {
    if (units == nullptr)
        return;
    struct Range {
        uint32_t first;
        uint32_t last;
    };
    struct Entry {
        const wchar_t* key;
        bool decimalsOnly;
        std::vector<Range> ranges;
    };
    const Entry entries[] = {
        {L"unit?name=V?", false, {{0, 2}, {4, 6}}},
        {L"unit?name=A?", false, {{8, 10}}},
        {L"unit?name=HZ?", true, {{32, 32}}},
        {L"unit?name=AP-VA?", false, {{12, 19}}},
        {L"unit?name=CP-IP?", false, {{20, 27}}},
        {L"unit?name=AE?", false, {{33, 40}, {105, 164}}},
        {L"unit?name=CE-IE?", false, {{41, 56}, {165, 284}}},
    };
    for (const Entry& entry : entries) {
        const XmlNode* unit = units->findNode(entry.key);
        if (unit == nullptr)
            continue;
        const int factor = entry.decimalsOnly ? 0 : unit->getChildInt(L"factor", 500);
        const int decimals = unit->getChildInt(L"decimals", 500);
        CSyncLock lock(&driverMutex);
        lock.lock(kLockWaitMs);
        for (const Range& range : entry.ranges)
            for (uint32_t code = range.first; code <= range.last; ++code)
                if (XCVSVariable* v = findVariableByCode(code))
                    v->setDisplayFormat(factor, decimals);
    }
}

void XCDriverDeviceKOVU::setShowContract(int mask) {
    XCDriverDeviceBillingMeter::setShowContract(mask);
    CSyncLock lock(&driverMutex);
    lock.lock(0xFFFFFFFFu);
    for (uint32_t c = 0; c < 3; ++c) {
        const bool wanted = ((mask >> c) & 1) != 0;
        XCVSVariable* first = findVariableByCode(KovuVars::kFirstContractEnergy + 10 * c);
        if (first == nullptr || first->isEnabled() == wanted)
            continue;
        for (uint32_t group = 0; group < 6; ++group)
            for (uint32_t t = 0; t < 10; ++t)
                if (XCVSVariable* v =
                        findVariableByCode(KovuVars::kFirstContractEnergy +
                                           group * BillingMeterTable::kFamilyMembers + 10 * c + t)) {
                    if (wanted)
                        v->enable();
                    else
                        v->disable();
                }
    }
}

// ------------------------------------------------------------ life cycle

int XCDriverDeviceKOVU::start() {
    XCDriverDeviceBillingMeter::start();
    contractCursor = -1;
    // Each download is due at once; where it starts is found in the files.
    for (KovuDownloadSlot& slot : downloadSlots) {
        slot.nextTime = nowUtc();
        slot.nextTime.truncateToPeriod(slot.period);
        slot.resumeTime = XCDateTime();
    }
    setSelectionFlagBits(2, 3, 4, 5, 6, 14, 19, -1);
    setMaxErrors(kKovuMaxErrors);
    return 1;
}

int XCDriverDeviceKOVU::writePendingValues(XCDriverConnection*) {
    setPendingWrites(false);
    return 1;
}

bool XCDriverDeviceKOVU::readInputs(XCDriverConnection* line, XCModBusTransaction& t, int first, int count,
                                    int tries) {
    return readRegistersWithRetry(t, line, stationNumber, first, count, 4, tries);
}

bool XCDriverDeviceKOVU::isKovuIdentity(uint32_t number) {
    const uint32_t model = number / 1000000u;
    return model == 342 || model == 388;
}

double XCDriverDeviceKOVU::scaleOfRegister336(int value) {
    switch (value) {
    case 0:
        return 0.01;
    case 1:
        return 0.1;
    case 3:
        return 10.0;
    case 4:
        return 100.0;
    case 5:
        return 1000.0;
    default:
        return 1.0;
    }
}

bool XCDriverDeviceKOVU::identify(XCDriverConnection* line, bool presenceOnly) {
    XCModBusTransaction t(40, 0);
    if (!readInputs(line, t, 768, 2, 1))
        return false;
    if (presenceOnly)
        return true;
    const uint32_t number = kovuU32(t, 768);
    if (!isKovuIdentity(number)) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    XCModBusTransaction revision(40, 0);
    if (!readInputs(line, revision, 769, 1, 1))
        return false;
    const int word = revision.getRegister(769);
    double scale = 1.0;
    if (number / 1000000u == 342 && word <= 29) {
        XCModBusTransaction r336(40, 0);
        if (!readInputs(line, r336, 336, 1, 1))
            return false;
        scale = scaleOfRegister336(r336.getRegister(336));
    }
    {
        CSyncLock lock(&driverMutex);
        lock.lock(0xFFFFFFFFu);
        revisionWord = word;
        if (number / 1000000u == 342 && word <= 29) {
            energyFactor = activePowerFactor = reactivePowerFactor = apparentPowerFactor = scale;
        } else {
            energyFactor = 1.0;
            currentFactor = 0.001;
            frequencyFactor = 0.1;
            powerFactorFactor = activePowerFactor = reactivePowerFactor = apparentPowerFactor = 0.01;
            voltageFactor = 0.1;
        }
        integrationPeriod = XCTimeSpan();
    }
    // The IEC part only adds what the downloads need: a meter that refuses
    // it is still read over Modbus.
    if (isIecEnabled() && isHistoric() && !readIdentificationDialogue(line))
        logMessage(LogErr, L"Device '%ls': the IEC identification dialogue failed (cause %d)",
                   getName().data(), lastCot);
    setSelectionFlagBits(2, 3, 4, 5, 6, 14, 19, 20, -1);
    return true;
}

int XCDriverDeviceKOVU::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    XCModBusTransaction t(40, 0);
    if (!readInputs(line, t, 768, 2, 1))
        return REQUEST_NO_ANSWER;
    return isKovuIdentity(kovuU32(t, 768)) ? REQUEST_DONE : REQUEST_OTHER_DEVICE;
}

// ------------------------------------------------------------ polling

int XCDriverDeviceKOVU::pollStep(XCDriverConnection* line) {
    if (!line || !line->isOpen()) {
        setStatus(STATUS_BADCONNECTION);
        return 2;
    }
    if (errorCount >= maxErrors) {
        errorCount = maxErrors - 3;
        setStatus(STATUS_TIMEOUT);
        return 2;
    }
    if (identifyFirst) {
        if (!identify(line, false)) {
            if (getStatus() == STATUS_OTHER_MODEL)
                return 2;
            ++errorCount;
            return 1;
        }
        identifyFirst = false;
        setStatus(STATUS_OK);
        markChanged();
    }
    if (isWritePending())
        writePendingValues(line);
    const int step = pollStepIndex;
    if (step >= 0 && step < kKovuStepCount) {
        int first = kKovuSteps[step].first;
        if (step == 4)
            first += 180 * contractCursor;
        XCModBusTransaction t(40, 0);
        if (!readInputs(line, t, first, kKovuSteps[step].count, 1)) {
            ++errorCount;
            return 1;
        }
        errorCount = 0;
        decodeStep(step, t);
        pollStepIndex = nextStep(step);
        return 1;
    }
    // The IEC stage: a download when one is due, then the meter clock in a
    // dialogue of its own.
    if (isIecEnabled() && isHistoric())
        runDueDownload(line);
    int result = 2;
    if (isIecEnabled() && !readDeviceTime(line))
        result = REQUEST_LINE_UNUSABLE;
    completeCycle();
    XCClock::sleepMs(400);
    return result;
}

int XCDriverDeviceKOVU::nextStep(int step) {
    if (step < 3)
        return step + 1;
    if (step == 4 || showContract == 0)
        return 5;
    // The next shown contract after the one read last, each tried once.
    for (int i = 0; i < 3; ++i) {
        contractCursor = contractCursor >= 2 ? 0 : contractCursor + 1;
        if (isContractEnabled(contractCursor + 1))
            return 4;
    }
    return 5;
}

void XCDriverDeviceKOVU::completeCycle() {
    pollStepIndex = 0;
    newData = true;
    setLastReadingTime(nowUtc());
    setStatus(STATUS_OK);
}

void XCDriverDeviceKOVU::setCode(uint32_t code, double value) {
    if (XCVSVariable* v = findVariableByCode(code))
        v->setValueDouble(value);
}

void XCDriverDeviceKOVU::decodeStep(int step, const XCModBusTransaction& t) {
    CSyncLock lock(&driverMutex);
    lock.lock(0xFFFFFFFFu);
    switch (step) {
    case 0:
        decodeInstantBlock(t);
        break;
    case 1: {
        double sum = 0;
        for (uint32_t j = 0; j < 3; ++j) {
            const double v = kovuU32(t, 2576 + 2 * static_cast<int>(j)) * voltageFactor;
            setCode(KovuVars::kVI12 + j, v);
            sum += v;
        }
        setCode(KovuVars::kVI12 + 3, sum / 3);
        break;
    }
    case 2: {
        const int outputs = t.getRegister(20);
        for (uint32_t i = 0; i < 4; ++i)
            setCode(KovuVars::kDO1 + i, (outputs >> i) & 1 ? 1.0 : 0.0);
        break;
    }
    case 3:
        for (uint32_t c = 0; c < 3; ++c)
            setCode(KovuVars::kTC1 + c, static_cast<uint16_t>(t.getRegister(22 + static_cast<int>(c))));
        break;
    case 4: {
        const int base = 1886 + 180 * contractCursor;
        const uint32_t c = static_cast<uint32_t>(contractCursor);
        for (uint32_t group = 0; group < 6; ++group)
            for (uint32_t tariff = 0; tariff < 10; ++tariff)
                setCode(KovuVars::kFirstContractEnergy + group * BillingMeterTable::kFamilyMembers + 10 * c +
                            tariff,
                        kovuU32(t, base + 20 * static_cast<int>(group) + 2 * static_cast<int>(tariff)) *
                            energyFactor);
        break;
    }
    default:
        break;
    }
}

void XCDriverDeviceKOVU::decodeInstantBlock(const XCModBusTransaction& t) {
    // Phases 1..3 and the total (j = 3) of each quantity, two registers
    // apart; the six energies follow each other 8 registers apart.
    double totalQ = 0;
    double voltage = 0, current = 0, powerFactor = 0;
    for (uint32_t j = 0; j < 4; ++j) {
        const int o = 2 * static_cast<int>(j);
        for (uint32_t e = 0; e < 6; ++e)
            setCode(KovuVars::kAE1 + 4 * e + j,
                    kovuU32(t, 1794 + 8 * static_cast<int>(e) + o) * energyFactor);
        setCode(KovuVars::kAPI1 + j, kovuS32(t, 1862 + o) * activePowerFactor);
        setCode(KovuVars::kVAI1 + j, kovuS32(t, 1878 + o) * apparentPowerFactor);
        const double q = kovuS32(t, 1870 + o) * reactivePowerFactor;
        setCode(KovuVars::kCPI1 + j, q < 0 ? -q : 0.0);
        setCode(KovuVars::kIPI1 + j, q < 0 ? 0.0 : q);
        if (j == 3) {
            totalQ = q;
            break;
        }
        const double v = kovuU32(t, 1842 + o) * voltageFactor;
        const double a = kovuU32(t, 1848 + o) * currentFactor;
        const double pf = a == 0 ? 0.0 : kovuS32(t, 1854 + o) * powerFactorFactor;
        setCode(KovuVars::kVI1 + j, v);
        setCode(KovuVars::kAI1 + j, a);
        setCode(KovuVars::kPFI1 + j, pf);
        voltage += v;
        current += a;
        powerFactor += pf;
    }
    setCode(KovuVars::kVI1 + 3, voltage / 3);
    setCode(KovuVars::kAI1 + 3, current / 3);
    setCode(KovuVars::kPFI1 + 3, powerFactor / 3);
    const double p = kovuS32(t, 1862 + 6) * activePowerFactor;
    const int quadrant = p >= 0 ? (totalQ >= 0 ? 1 : 4) : (totalQ >= 0 ? 2 : 3);
    setCode(KovuVars::kQuad, quadrant);
    setCode(KovuVars::kHZI, kovuU32(t, 1860) * frequencyFactor);
}

// ------------------------------------------------------------ requests

int XCDriverDeviceKOVU::readDeviceInformation(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                              XmlDocument* document) {
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* information = root->addChild(L"information");
    XmlNode* relation = root->addChild(L"transformationRelation");
    if (progress != nullptr)
        progress->setPercentDone(0);
    XCModBusTransaction identity(40, 0);
    if (!readInputs(line, identity, 768, 2, kKovuTries))
        return REQUEST_NO_ANSWER;
    const uint32_t number = kovuU32(identity, 768);
    wchar_t text[64];
    std::swprintf(text, 64, L"%ld", static_cast<long>(number));
    information->setChildText(L"serial", text);
    if (progress != nullptr)
        progress->setPercentDone(33.33);
    XCModBusTransaction revision(40, 0);
    if (!readInputs(line, revision, 769, 1, kKovuTries))
        return REQUEST_NO_ANSWER;
    const int word = revision.getRegister(769);
    std::swprintf(text, 64, L"%.1f", word / 10.0);
    information->setChildText(L"version", text);
    if (progress != nullptr)
        progress->setPercentDone(66.67);
    XCModBusTransaction ratios(40, 0);
    if (!readInputs(line, ratios, 337, 8, kKovuTries))
        return REQUEST_NO_ANSWER;
    if (progress != nullptr)
        progress->setPercentDone(100);
    const uint32_t model = number / 1000000u;
    const double factor = model == 388 || (model == 342 && word >= 30) ? 0.1 : 1.0;
    const wchar_t* const names[4] = {L"primaryVoltage", L"secondaryVoltage", L"primaryCurrent",
                                     L"secondaryCurrent"};
    for (int i = 0; i < 4; ++i) {
        std::swprintf(text, 64, L"%.1f", kovuU32(ratios, 337 + 2 * i) * factor);
        relation->setChildText(names[i], text);
    }
    return REQUEST_DONE;
}

bool XCDriverDeviceKOVU::writeRegister(XCDriverConnection* line, int address, uint16_t value) {
    const uint8_t data[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)};
    XCModBusTransaction t(40, 0);
    return writeRegistersWithRetry(t, line, stationNumber, address, 1, data, 16, kKovuTries);
}

bool XCDriverDeviceKOVU::writeCoilOn(XCDriverConnection* line, int address) {
    for (int i = 0; i < kKovuTries; ++i) {
        XCModBusTransaction t(40, 0);
        if (!t.buildWriteCoil(stationNumber, address, true, 5))
            return false;
        line->execute(&t, true);
        if (t.getStatus() == XCDeviceTransaction::OK)
            return true;
    }
    return false;
}

int XCDriverDeviceKOVU::setDeviceBaudRate(XCDriverConnection* line, int, int speedCode) {
    if (!isBaudRateSupported(speedCode) || !line)
        return 0;
    XCModBusTransaction t(40, 0);
    if (!readInputs(line, t, 768, 2, 1) || !isKovuIdentity(kovuU32(t, 768)))
        return 0;
    const uint32_t model = kovuU32(t, 768) / 1000000u;
    XCModBusTransaction revision(40, 0);
    if (!readInputs(line, revision, 769, 1, 1))
        return 0;
    const uint16_t speed = static_cast<uint16_t>(speedCode & 0xFF);
    if ((model == 342 && revisionWord > 39) || (model == 388 && revisionWord > 21))
        return writeRegister(line, 8, speed) && writeCoilOn(line, 16456) ? 1 : 0;
    return writeRegister(line, 34, 0x00AA) && writeRegister(line, 8, speed) && writeCoilOn(line, 16397) ? 1
                                                                                                        : 0;
}

bool XCDriverDeviceKOVU::getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) {
    if (!XCDriverDevice::getVariableInfoByHandle(handle, out))
        return false;
    if ((handle >> 32) != 0)
        return true;
    const uint32_t code = handleCode(handle);
    if (code >= 304 && code <= 1059)
        out.storePeriodSeconds = 3600;
    else if (downloadIEC && code >= 36 && code <= 56 && (code - 36) % 4 == 0) {
        // Identification writes the period in the line's thread.
        CSyncLock lock(&driverMutex);
        lock.lock(0xFFFFFFFFu);
        out.storePeriodSeconds = integrationPeriod.getTotalSeconds();
    }
    return true;
}
