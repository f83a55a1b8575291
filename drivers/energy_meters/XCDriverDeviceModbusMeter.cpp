#include "drivers/energy_meters/XCDriverDeviceModbusMeter.h"

#include <cwchar>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/tables/packVariableCode.h"
#include "model/variables/XCVSVariable.h"

namespace {

const int32_t kMeterTotalPhase = 4;

// A unit set-up entry and the families it formats: instantaneous values
// (powers: `power`), or the energies of both directions with their
// beginning and end readings, of the total; the partial energies only where
// the meter's scope takes them.
struct MeterUnitRule {
    const wchar_t* name;
    int32_t families[2];
    int32_t partialFamilies[2];
    bool instant;
    bool power;
};

const MeterUnitRule kMeterUnitRules[] = {
    {L"V", {FamilyVoltagePN, 0}, {0, 0}, true, false},
    {L"A", {FamilyCurrent, 0}, {0, 0}, true, false},
    {L"AP-VA", {FamilyActivePower, FamilyApparentPower}, {0, 0}, true, true},
    {L"CP-IP", {FamilyCapacitivePower, FamilyInductivePower}, {0, 0}, true, true},
    {L"AE", {FamilyActiveEnergy, 0}, {FamilyPartialActiveEnergy, 0}, false, false},
    {L"CE-IE",
     {FamilyCapacitiveEnergy, FamilyInductiveEnergy},
     {FamilyPartialCapacitiveEnergy, FamilyPartialInductiveEnergy},
     false,
     false},
};

bool meterUnitRuleTakes(const MeterUnitRule& rule, const MeterUnitScope& scope, const VariableCodeFields& f) {
    const bool family = f.family == rule.families[0] || f.family == rule.families[1];
    const bool partial = scope.partialEnergies && f.family != 0 &&
                         (f.family == rule.partialFamilies[0] || f.family == rule.partialFamilies[1]);
    if (!family && !partial)
        return false;
    const int32_t firstPhase = rule.instant ? scope.firstPhase : kMeterTotalPhase;
    if (f.phase < firstPhase || f.tariff != 0 || f.contractNumber != 0 || f.cardinal != 0)
        return false;
    if (rule.instant)
        return f.valueType == 1 && f.sample == 0 &&
               (f.balance == 0 || (rule.power && scope.powersBothQuadrants));
    return f.valueType == 0 && f.sample <= 2;
}

// The counters read back as consumption per period: energies, partial
// energies, cost and CO2.
bool isMeterCounterFamily(int32_t family) {
    return isPeriodCounterFamily(family);
}

const uint32_t kMeterSampleBegin = 1u << 16;
const uint32_t kMeterSampleEnd = 2u << 16;

} // namespace

XCDriverDeviceModbusMeter::XCDriverDeviceModbusMeter(XCDriverVars* variables, const MeterUnitScope& units)
    : XCDriverDeviceAnalyser(variables) {
    meterHistory.blockSize = 0;
    // The registers hold unsigned 32-bit counts.
    meterHistory.counterMaximum = 4294967295.0;
    for (const MeterUnitRule& rule : kMeterUnitRules)
        meterUnits.push_back({rule.name, false, {}, {}});
    for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it) {
        const uint32_t code = it->first;
        if (!isStructuredCode(code))
            continue;
        const VariableCodeFields f = unpackVariableCode(code);
        for (size_t i = 0; i < meterUnits.size(); ++i)
            if (meterUnitRuleTakes(kMeterUnitRules[i], units, f))
                meterUnits[i].plainCodes.push_back(code);
        if (f.valueType == 0 && f.sample == 0 && isMeterCounterFamily(f.family))
            meterHistory.counters.push_back({code, code | kMeterSampleBegin, code | kMeterSampleEnd});
    }
}

XCDriverDeviceModbusMeter::~XCDriverDeviceModbusMeter() {}

int XCDriverDeviceModbusMeter::start() {
    XCDriverDeviceAnalyser::start();
    setSelectionFlagBits(2, 3, 4, 5, 6, -1);
    return 1;
}

bool XCDriverDeviceModbusMeter::identify(XCDriverConnection* line, bool) {
    const int result = verifyIdentity(line);
    if (result == REQUEST_OTHER_DEVICE)
        setStatus(STATUS_OTHER_MODEL);
    if (result != REQUEST_DONE || !readIdentification(line))
        return false;
    {
        // Requests read the enabled marks while this runs.
        CSyncLock values(&driverMutex);
        if (lockOrReport(values, L"variable"))
            onIdentified();
    }
    setSelectionFlagBits(2, 4, 5, 6, -1);
    return true;
}

void XCDriverDeviceModbusMeter::disableGeneratedEnergies() {
    for (int32_t family : {FamilyActiveEnergy, FamilyInductiveEnergy, FamilyCapacitiveEnergy})
        for (int32_t sample = 0; sample <= 2; ++sample)
            enableCode(packStructuredCode(0, kMeterTotalPhase, 0, 0, 1, sample, 0, family), false);
}

void XCDriverDeviceModbusMeter::setMeterValue(int32_t family, bool instant, bool generated, double value) {
    if (XCVSVariable* v = findVariableByCode(
            packStructuredCode(instant ? 1 : 0, kMeterTotalPhase, 0, 0, generated ? 1 : 0, 0, 0, family)))
        v->setValueDouble(value);
}

void XCDriverDeviceModbusMeter::setReactivePair(bool instant, double value) {
    const int32_t inductive = instant ? FamilyInductivePower : FamilyInductiveEnergy;
    const int32_t capacitive = instant ? FamilyCapacitivePower : FamilyCapacitiveEnergy;
    setMeterValue(inductive, instant, false, value >= 0.0 ? value : 0.0);
    setMeterValue(capacitive, instant, false, value >= 0.0 ? 0.0 : -value);
}

int XCDriverDeviceModbusMeter::deviceSpeed(int speedCode) const {
    const MeterSpeedRegisters& r = speedRegisters();
    const int offset = speedCode - r.firstSpeedCode;
    return offset >= 0 && offset < r.speedCount ? r.firstSpeedValue + offset : -1;
}

int XCDriverDeviceModbusMeter::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    int mapped = 0;
    if (speedCode != 0) {
        mapped = deviceSpeed(speedCode);
        if (mapped < 0)
            return 0;
    }
    if (!line)
        return 0;
    const MeterSpeedRegisters& r = speedRegisters();
    XCModBusTransaction current(40, 0);
    if (!readRegistersWithRetry(current, line, stationNumber, r.speedRegister, 1, r.readFunction, 3))
        return 0;
    int value = current.getRegister(r.speedRegister);
    if (r.speedInLowByte)
        value &= 0xFF;
    int target = speedCode != 0 ? mapped : value;
    if (newStation < 1 && target == value)
        return 1;
    const int lastValue = r.firstSpeedValue + r.speedCount - 1;
    if (r.clampTarget && (target < r.firstSpeedValue || target > lastValue))
        target = lastValue;
    if (!unlockSetup(line))
        return 0;
    if (target != value) {
        const int written = r.speedInLowByte ? 256 + target : target;
        if (!writeRegisterWithRetry(line, stationNumber, r.speedRegister, static_cast<uint16_t>(written), 16,
                                    3))
            return 0;
    }
    if (newStation < 1)
        return 1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        writeRegisterWithRetry(line, stationNumber, r.stationRegister, static_cast<uint16_t>(newStation), 16,
                               1);
        XCModBusTransaction back(40, 0);
        if (readRegistersWithRetry(back, line, newStation, r.stationRegister, 1, r.readFunction, 1) &&
            back.getRegister(r.stationRegister) == newStation)
            return 1;
    }
    return 0;
}

int XCDriverDeviceModbusMeter::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                             XmlDocument* document) {
    const int begun = beginSetupRequest(line, type, progress, document);
    if (begun != -1)
        return begun;
    return type == 1 ? readSetup(line, progress, document) : writeSetup(line, progress, document);
}

int XCDriverDeviceModbusMeter::readSerialSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                               XmlDocument* document, int first, int count, int function,
                                               int skipDigits, const wchar_t* suffix,
                                               const XCWString& model) {
    if (!document)
        return REQUEST_NO_ANSWER;
    XmlNode* root = document->createRoot(L"deviceCfg");
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, first, count, function, 3))
        return REQUEST_NO_ANSWER;
    if (progress)
        progress->setPercentDone(0);
    XCWString serial;
    for (int i = 0; i < count; ++i) {
        wchar_t group[8];
        std::swprintf(group, 8, L"%04X", t.getRegister(first + i) & 0xFFFF);
        serial.append(group);
    }
    serial = XCWString(serial.data() + (skipDigits < serial.length() ? skipDigits : serial.length()));
    serial.append(suffix);
    XmlNode* info = root->addChild(L"information");
    info->setChildText(L"serial", serial);
    info->setChildText(L"model", model);
    if (progress)
        progress->setPercentDone(50);
    return REQUEST_DONE;
}

void XCDriverDeviceModbusMeter::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    items.push_back({1, 392, 1.0});
    items.push_back({1, 320, -1.0});
    items.push_back({1, 321, -2.0});
}

const AnalyserUnitEntry* XCDriverDeviceModbusMeter::unitEntries(size_t& count) const {
    count = meterUnits.size();
    return meterUnits.data();
}

const AnalyserIdentity& XCDriverDeviceModbusMeter::identity() const {
    static const AnalyserIdentity none = {0, 0, 0, 0, 0};
    return none;
}
