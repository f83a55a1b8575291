#include "drivers/panel_analysers/XCDriverDeviceBABA.h"

#include <cstdlib>
#include <cwchar>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/panel_analysers/XCDriverVarsDeviceBABA.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/PasswordScrambling.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/TextXml.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSUseInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceBABA BabaVars;

// The poll cycle: phase blocks (0, 2, 4), total blocks (1, 3, 5), the
// analog/leakage/demand blocks (6 to 8), harmonics (9 to 11), digital
// inputs (12) and relays (13).
const AnalyserReadStep kBabaSteps[] = {
    {4, 0, 40, 0, false},  {4, 40, 0, 0, false},   {4, 96, 40, 1, true},  {4, 136, 0, 1, true},
    {4, 192, 40, 2, true}, {4, 232, 0, 2, true},   {4, 74, 0, 0, false},  {4, 170, 0, 1, true},
    {4, 266, 0, 2, true},  {4, 500, 30, 0, false}, {4, 530, 30, 0, true}, {4, 560, 30, 0, true},
    {1, 16, 4, 0, false},  {1, 0, 8, 0, false},
};

const AnalyserOutputCoil kBabaOutputs[] = {{BabaVars::kCodeDO1, 0}, {BabaVars::kCodeDO2, 1}};

const AnalyserSetupField kBabaRatioFields[] = {{L"primaryVoltage", 0, AnalyserU32, 1},
                                               {L"secondaryVoltage", 2, AnalyserU16, 1},
                                               {L"primaryCurrent", 3, AnalyserU16, 5}};
const AnalyserSetupField kBabaNeutralFields[] = {{L"neutralCurrentTransformation", 0, AnalyserU16, 0},
                                                 {L"earthLeakage", 1, AnalyserU16, 0}};
const AnalyserSetupField kBabaAlarmFields[] = {{L"max", 0, AnalyserU32, 0},
                                               {L"min", 2, AnalyserU32, 0},
                                               {L"delay", 4, AnalyserU16, 0},
                                               {L"varCode", 5, AnalyserHigh8, 0}};
const AnalyserSetupField kBabaOutputFields[] = {
    {L"varCode", 0, AnalyserHigh8, 0}, {L"zero", 1, AnalyserU32, 0}, {L"fullScale", 3, AnalyserU32, 0}};
const AnalyserSetupField kBabaInputFields[] = {
    {L"zero", 0, AnalyserU16, 0}, {L"fullScale", 1, AnalyserU16, 0}, {L"decimalPoint", 2, AnalyserHigh8, 0}};
const AnalyserSetupField kBabaDemandFields[] = {{L"varCode", 0, AnalyserU16, 0},
                                                {L"period", 1, AnalyserU16, 0}};

// Alarm slots, analog outputs and analog inputs, in the order the set-up
// writer handles them.
const AnalyserSetupGroup kBabaSetupGroups[] = {
    {L"alarms", L"alarm?num=%d?", 2, 1150, 50, 6, kBabaAlarmFields,
     sizeof kBabaAlarmFields / sizeof kBabaAlarmFields[0], -1},
    {L"analogOutputs", L"analogOutput?num=%d?", 4, 1160, 10, 5, kBabaOutputFields,
     sizeof kBabaOutputFields / sizeof kBabaOutputFields[0], 0},
    {L"analogInputs", L"analogInput?num=%d?", 3, 2000, 50, 3, kBabaInputFields,
     sizeof kBabaInputFields / sizeof kBabaInputFields[0], 2}};
const AnalyserSetupGroup& kBabaAlarmGroup = kBabaSetupGroups[0];
const AnalyserSetupGroup& kBabaOutputGroup = kBabaSetupGroups[1];
const AnalyserSetupGroup& kBabaInputGroup = kBabaSetupGroups[2];

const AnalyserIdentity kBabaIdentity = {10000, XCDriverDeviceBABA::kFirstSerial,
                                        XCDriverDeviceBABA::kLastSerial, 10000, 96};

const AnalyserCapabilityBit kBabaCapabilityBits[] = {{AnalyserReady, 10091},
                                                     {AnalyserRelay1, 10003},
                                                     {AnalyserRelay2, 10002},
                                                     {AnalyserMaxDemand, 10006},
                                                     {AnalyserSetupVoltage, 10084}};

const AnalyserVersionRule kBabaVersionRules[] = {
    {AnalyserAlarmsL123, 406, false},       {AnalyserDemandByPhase, 511, false},
    {AnalyserDemandCurrentIII, 501, false}, {AnalyserSlicingWindow, 104, true},
    {AnalyserInputVisualized, 611, false},  {AnalyserNeutralCurrent, 511, false},
    {AnalyserExtendedMeasures, 500, false}};

template <size_t N> size_t babaCount(const AnalyserSetupField (&)[N]) {
    return N;
}

// The signal type code of a set-up text; -1 for an unknown text.
int babaSignalType(const XCWString& text) {
    if (text.equals(L"0-20mA") || text.equals(L"0-10V"))
        return 0;
    if (text.equals(L"4-20mA"))
        return 1;
    return -1;
}

const wchar_t* babaSignalText(int code, bool current) {
    if (code == 0)
        return current ? L"0-20mA" : L"0-10V";
    return code == 1 ? L"4-20mA" : L"UNKNOWN";
}

void babaProgress(XCHttpTaskProgress* progress, int step) {
    if (progress)
        progress->setPercentDone(step * 100.0 / 15.0);
}

std::vector<AnalyserUnitEntry> babaUnitTable() {
    // The orders 2 to 15 of the current harmonics are read unscaled: their
    // entry gives decimals only.
    std::vector<uint32_t> harmonics;
    for (uint32_t code = 146; code <= 187; ++code)
        harmonics.push_back(code);
    return {
        {L"V", false, {0, 1, 2, 3, 4, 5}, {}},
        {L"A", false, {6, 7, 8, 36, 37}, {143, 144, 145}},
        {L"D", true, {29, 30, 31, 32, 33, 34}, {}},
        {L"HZ", true, {35}, {}},
        {L"AP-VA", false, {9, 10, 11, 12, 13, 14, 15, 16}, {}},
        {L"CP-IP", false, {17, 18, 19, 20, 21, 22, 23, 24}, {}},
        {L"AE", false, {}, {126}},
        {L"CE-IE", false, {}, {127, 128}},
        {L"AI1", true, {39}, {}},
        {L"AI2", true, {40}, {}},
        {L"AI3", true, {41}, {}},
        {L"ARM", true, {}, harmonics},
    };
}

} // namespace

XCDriverDevice* createDriverDeviceBABA() {
    return new XCDriverDeviceBABA();
}

XCDriverDeviceBABA::XCDriverDeviceBABA()
    : XCDriverDeviceAnalyser(new XCDriverVarsDeviceBABA()), mdVarCode(0), distortionIsThd(true),
      hasNeutralCurrent(false), hasAnalogInputs(false), hasExtendedMeasures(false), hasEarthLeakage(false),
      maxDemandByPhase(false), analogDecimalScaling(false), isFSeries(false), mdNegativeL1(false),
      mdQuantityCode(12), digitalInputCount(0), digitalOutputCount(0), firmwareVersion(0), badPhase(false) {
    for (int p = 0; p < 3; ++p)
        maxReactive[p] = minReactive[p] = 0;
}

XCDriverDeviceBABA::~XCDriverDeviceBABA() {}

// ------------------------------------------------------------ configuration

int XCDriverDeviceBABA::loadConfig(const XmlNode* element) {
    if (!XCDriverDevice::loadConfig(element))
        return 0;
    XCWString text;
    element->getChildText(text, L"distortion", L"THD");
    distortionIsThd = text.equals(L"THD");
    element->getChildText(text, L"mdWindow", L"Fixed");
    mdWindowKind = text.equals(L"Fixed") ? 2 : 1;
    const XmlNode* inputs = element->findNode(L"analogInputs");
    if (!inputs)
        return 1;
    for (auto it = inputs->childrenBegin(); it != inputs->childrenEnd(); ++it) {
        const XmlNode* entry = *it;
        entry->getChildText(text, L"input", L"");
        if (text.isEmpty())
            continue;
        const long n = std::wcstol(text.data(), nullptr, 10);
        if (n < 0 || n > 2)
            continue;
        XCWString name, unit;
        entry->getChildText(name, L"varName", L"");
        entry->getChildText(unit, L"varUnit", L"");
        setAnalogInputName(static_cast<int>(n), name.data());
        setAnalogInputUnit(static_cast<int>(n), unit.data());
        analogInputs[n].type = entry->getChildInt(L"type", 0);
        analogInputs[n].zero = entry->getChildInt(L"zeroValue", 0);
        analogInputs[n].fullScale = entry->getChildInt(L"fullScale", 0);
    }
    return 1;
}

int XCDriverDeviceBABA::saveConfig(XmlNode* element) const {
    if (!XCDriverDevice::saveConfig(element))
        return 0;
    element->setChildText(L"distortion", distortionIsThd ? L"THD" : L"D");
    element->setChildText(L"mdWindow", mdWindowKind == 2 ? L"Fixed" : L"Slicing");
    XmlNode* inputs = element->findNode(L"analogInputs");
    if (!inputs)
        inputs = element->addChild(L"analogInputs");
    for (int n = 0; n < 3; ++n) {
        XmlNode* entry = inputs->findNodeFormat(L"analogInput?input=%d?", n);
        if (!entry) {
            entry = inputs->addChild(L"analogInput");
            entry->setChildInt(L"input", n);
        }
        entry->setChildText(L"varName", getAnalogInputName(static_cast<int>(n)));
        entry->setChildText(L"varUnit", analogInputs[n].unit);
        if (analogDecimalScaling) {
            entry->removeChildren(L"type");
            entry->removeChildren(L"zeroValue");
            entry->removeChildren(L"fullScale");
        } else {
            entry->setChildInt(L"type", analogInputs[n].type);
            entry->setChildInt(L"zeroValue", analogInputs[n].zero);
            entry->setChildInt(L"fullScale", analogInputs[n].fullScale);
        }
    }
    return 1;
}

int XCDriverDeviceBABA::start() {
    XCDriverDeviceAnalyser::start();
    for (int p = 0; p < 3; ++p)
        maxReactive[p] = minReactive[p] = 0;
    resetMaxMinPending = false;
    resetMaxDemandPending = false;
    setSelectionFlagBits(0, 2, 3, 4, 5, 6, 7, -1);
    return 1;
}

bool XCDriverDeviceBABA::resetVariable(VariableHandle handle) {
    if (!XCDriverDevice::resetVariable(handle))
        return false;
    const uint32_t code = handleCode(handle);
    if (code >= BabaVars::kCodeMDI1 && code <= BabaVars::kCodeMDMX) {
        if (hasMaxDemand)
            resetMaxDemandPending = true;
    } else {
        resetMaxMinPending = true;
    }
    return true;
}

const AnalyserUnitEntry* XCDriverDeviceBABA::unitEntries(size_t& count) const {
    static const std::vector<AnalyserUnitEntry> table = babaUnitTable();
    count = table.size();
    return table.data();
}

void XCDriverDeviceBABA::conditionalUnitCodes(const AnalyserUnitEntry& entry,
                                              std::vector<uint32_t>& codes) const {
    if (!hasMaxDemand)
        return;
    // Demand on current (11) takes the current unit; on apparent (45) or
    // active (12) power the power unit.
    const bool current = std::wcscmp(entry.name, L"A") == 0;
    const bool power = std::wcscmp(entry.name, L"AP-VA") == 0;
    if (!(current && mdQuantityCode == 11) && !(power && (mdQuantityCode == 45 || mdQuantityCode == 12)))
        return;
    if (maxDemandByPhase) {
        for (uint32_t phase = 0; phase < 3; ++phase) {
            codes.push_back(BabaVars::kCodeMDI1 + phase);
            codes.push_back(BabaVars::kCodeMDMX1 + phase);
        }
    } else {
        codes.push_back(BabaVars::kCodeMDI);
        codes.push_back(BabaVars::kCodeMDMX);
    }
}

XCWString XCDriverDeviceBABA::getAnalogInputName(int n) const {
    if (n < 0 || n > 2)
        return XCWString();
    std::lock_guard<std::mutex> lock(analogNamesMutex);
    return analogInputs[n].name;
}

void XCDriverDeviceBABA::setAnalogInputName(int n, const wchar_t* text) {
    if (n < 0 || n > 2)
        return;
    XCWString name(text ? text : L"");
    {
        std::lock_guard<std::mutex> lock(analogNamesMutex);
        analogInputs[n].name = name;
    }
    XCString description[3];
    if (!name.isEmpty()) {
        // The user's text goes in as an escaped literal element of its own,
        // so no name can pass for a text id or a markup fragment.
        XCString utf8, escaped;
        wideToUtf8(utf8, name);
        escapeXmlUtf8(escaped, utf8);
        XCString literal("<textStr>");
        literal.append(escaped);
        literal.append("</textStr>");
        makeTextXml(description[0], literal.data(), nullptr);
        makeTextXml(description[1], literal.data(), " ", TextIdPart(614).c_str(), nullptr);
        makeTextXml(description[2], literal.data(), " ", TextIdPart(615).c_str(), nullptr);
    } else {
        makeTextParamsXml(description[0], TextIdPart(565), n + 1);
        makeTextParamsXml(description[1], TextIdPart(576), n + 1);
        makeTextParamsXml(description[2], TextIdPart(578), n + 1);
    }
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    for (int kind = 0; kind < 3; ++kind)
        if (XCVSVariable* v = findVariableByCode(39 + n + 42 * kind))
            v->setDescriptionText(description[kind].data());
}

void XCDriverDeviceBABA::setAnalogInputUnit(int n, const wchar_t* text) {
    if (n < 0 || n > 2)
        return;
    analogInputs[n].unit.assign(text ? text : L"");
    const int32_t unit = getUserUnitCode(analogInputs[n].unit);
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    for (int kind = 0; kind < 3; ++kind)
        if (XCVSVariable* v = findVariableByCode(39 + n + 42 * kind))
            if (XCVSValueInfo* info = v->getValueInfo())
                info->setUnits(unit);
}

double XCDriverDeviceBABA::scaleAnalogInput(int n, int32_t raw) const {
    const CAnalogInputCfg& in = analogInputs[n];
    if (analogDecimalScaling) {
        double value = raw;
        for (int i = 0; i < in.decimalPoint && i < 3; ++i)
            value /= 10.0;
        return value;
    }
    double base = in.zero;
    if (in.type == 1)
        base = in.zero - (in.fullScale - in.zero) * 0.25;
    return base + raw * (in.fullScale - base) / 4096.0;
}

// ------------------------------------------------------------ identification

void XCDriverDeviceBABA::applyMaxDemandCode(int code, bool atIdentification) {
    uint32_t source = 0;
    if (code == 2) {
        mdQuantityCode = 11;
        source = 6; // AI1
        AnalyserCapabilities firmware;
        findCapabilities(nullptr, firmwareVersion, isFSeries, firmware);
        maxDemandByPhase = firmware[AnalyserDemandByPhase];
    } else if (code == 34) {
        mdQuantityCode = 45;
        source = 9; // VAI1
    } else if (code == 36) {
        mdQuantityCode = 11;
        source = 6;
    } else if (code == 16 || (!atIdentification && code != 0)) {
        mdQuantityCode = 12;
        source = 13; // API1
    } else {
        hasMaxDemand = false;
    }
    for (uint32_t c = BabaVars::kCodeMDI1; c <= BabaVars::kCodeMDMX; ++c) {
        const bool total = c == BabaVars::kCodeMDI || c == BabaVars::kCodeMDMX;
        enableCode(c, hasMaxDemand && (maxDemandByPhase ? !total : total));
    }
    if (hasMaxDemand)
        takeMaxDemandFormat(source, BabaVars::kCodeMDI1, BabaVars::kCodeMDMX);
}

bool XCDriverDeviceBABA::identify(XCDriverConnection* line, bool presenceOnly) {
    hasExtendedMeasures = false;
    hasAnalogInputs = false;
    analogDecimalScaling = false;
    uint32_t serial = 0;
    if (!readSerialNumber(line, kBabaIdentity.serialAddress, serial, 1))
        return false;
    if (presenceOnly)
        return true;
    if (!isModelSerial(serial)) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, 1400, 3, 4, 1))
        return false;
    XCWString versionText;
    analyserFirmwareText(t, firmwareVersion, isFSeries, versionText);
    const int v = firmwareVersion;
    const bool f = isFSeries;
    XCModBusTransaction bits(40, 0);
    if (!readBitsWithRetry(bits, line, stationNumber, kBabaIdentity.capabilityAddress,
                           kBabaIdentity.capabilityCount, 1, 1))
        return false;
    AnalyserCapabilities caps;
    findCapabilities(&bits, v, f, caps);
    if (!caps[AnalyserReady])
        return false;

    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return false;
    digitalOutputCount = (caps[AnalyserRelay1] ? 1 : 0) + (caps[AnalyserRelay2] ? 1 : 0);
    hasMaxDemand = caps[AnalyserMaxDemand];
    digitalInputCount = 0;
    maxDemandByPhase = false;
    if (caps[AnalyserExtendedMeasures]) {
        hasExtendedMeasures = true;
        const unsigned card = bits.getBitsValue(10027, 5);
        if (card == 1 && bits.isBitSetMsbFirst(10036)) {
            analogInputs[0].present = analogInputs[1].present = true;
            if (!bits.isBitSetMsbFirst(10035))
                analogInputs[2].present = true;
        } else if (card == 2) {
            hasEarthLeakage = true;
        } else if (card == 3 && bits.isBitSetMsbFirst(10036)) {
            digitalInputCount = 4;
        }
    } else {
        unsigned k = bits.getBitsValue(10030, 3);
        for (unsigned n = 0; n < k && n < 3; ++n)
            analogInputs[n].present = true;
    }
    hasAnalogInputs = analogInputs[0].present || analogInputs[1].present || analogInputs[2].present;
    values.unlock();
    if (hasAnalogInputs) {
        analogDecimalScaling = caps[AnalyserInputVisualized];
        if (analogDecimalScaling)
            for (int n = 0; n < 3; ++n) {
                if (!analogInputs[n].present)
                    continue;
                // The decimal point: the high byte of the entry's third register.
                const int first = kBabaInputGroup.first + kBabaInputGroup.stride * n;
                XCModBusTransaction in(40, 0);
                if (!readRegistersWithRetry(in, line, stationNumber, first, kBabaInputGroup.registers, 4, 1))
                    return false;
                analogInputs[n].decimalPoint = in.getRegister(first + 2) >> 8;
            }
    }
    int demandCode = 0;
    if (hasMaxDemand) {
        XCModBusTransaction md(40, 0);
        if (!readRegistersWithRetry(md, line, stationNumber, 1250, 2, 4, 1))
            return false;
        demandCode = md.getRegister(1250);
    }

    if (!values.lock(kLockWaitMs))
        return false;
    for (uint32_t n = 0; n < 4; ++n)
        enableCode(BabaVars::kCodeDI1 + n, digitalInputCount > 0);
    enableCode(BabaVars::kCodeDO1, digitalOutputCount > 0);
    enableCode(BabaVars::kCodeDO2, digitalOutputCount > 1);
    if (hasMaxDemand) {
        mdVarCode = demandCode;
        applyMaxDemandCode(demandCode, true);
    } else {
        for (uint32_t c = BabaVars::kCodeMDI1; c <= BabaVars::kCodeMDMX; ++c)
            enableCode(c, false);
    }
    hasNeutralCurrent = caps[AnalyserNeutralCurrent];
    for (uint32_t kind = 0; kind < 3; ++kind)
        enableCode(36 + 42 * kind, hasNeutralCurrent);
    for (int n = 0; n < 3; ++n) {
        for (uint32_t kind = 0; kind < 3; ++kind) {
            const uint32_t code = 39 + static_cast<uint32_t>(n) + 42 * kind;
            enableCode(code, analogInputs[n].present);
            XCVSVariable* var = findVariableByCode(code);
            if (analogInputs[n].present && var && var->getValueInfo())
                var->getValueInfo()->setUnits(getUserUnitCode(analogInputs[n].unit));
        }
    }
    for (uint32_t c = BabaVars::kCodeARM1A1; c <= 187; ++c)
        enableCode(c, hasExtendedMeasures);
    for (uint32_t c = BabaVars::kCodeARMA1; c <= BabaVars::kLastCode; ++c)
        enableCode(c, hasExtendedMeasures);
    for (uint32_t kind = 0; kind < 3; ++kind)
        enableCode(37 + 42 * kind, hasEarthLeakage);
    values.unlock();
    slicingNotAllowed = !caps[AnalyserSlicingWindow];
    if (mdWindowKind == 1 && slicingNotAllowed)
        mdWindowKind = 2;
    if (digitalOutputCount > 0 && hasExtendedMeasures)
        setSelectionFlagBits(0, 2, 3, 4, 5, 6, 7, -1);
    else if (digitalOutputCount > 0)
        setSelectionFlagBits(0, 2, 3, 4, 5, 6, -1);
    else if (hasExtendedMeasures)
        setSelectionFlagBits(0, 2, 4, 5, 6, 7, -1);
    else
        setSelectionFlagBits(0, 2, 4, 5, 6, -1);
    return true;
}

const AnalyserIdentity& XCDriverDeviceBABA::identity() const {
    return kBabaIdentity;
}

const AnalyserCapabilityBit* XCDriverDeviceBABA::capabilityBits(size_t& count) const {
    count = sizeof kBabaCapabilityBits / sizeof kBabaCapabilityBits[0];
    return kBabaCapabilityBits;
}

const AnalyserVersionRule* XCDriverDeviceBABA::versionRules(size_t& count) const {
    count = sizeof kBabaVersionRules / sizeof kBabaVersionRules[0];
    return kBabaVersionRules;
}

bool XCDriverDeviceBABA::isBaudRateSupported(int speedCode) const {
    return speedCode == 9 || (speedCode >= 11 && speedCode <= 14);
}

int XCDriverDeviceBABA::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    return setAnalyserBaudRate(line, newStation, speedCode);
}

// ------------------------------------------------------------ poll cycle

const AnalyserReadStep* XCDriverDeviceBABA::readSteps(int& count) const {
    count = static_cast<int>(sizeof kBabaSteps / sizeof kBabaSteps[0]);
    return kBabaSteps;
}

bool XCDriverDeviceBABA::stepVisited(int step) const {
    if (step <= 5)
        return true;
    if (step <= 8)
        return hasAnalogInputs || hasEarthLeakage || (maxDemandByPhase && hasMaxDemand);
    if (step <= 11)
        return hasExtendedMeasures;
    if (step == 12)
        return digitalInputCount > 0;
    return digitalOutputCount > 0;
}

int XCDriverDeviceBABA::stepCount(int step) const {
    switch (step) {
    case 1:
    case 3:
        return hasNeutralCurrent ? 34 : 30;
    case 5:
        return hasNeutralCurrent ? 34 : 28;
    case 6:
    case 7:
    case 8:
        return maxDemandByPhase && hasMaxDemand ? 12 : hasEarthLeakage ? 8 : 6;
    default:
        return XCDriverDeviceAnalyser::stepCount(step);
    }
}

void XCDriverDeviceBABA::sample(uint32_t code, double value) {
    if (XCVSVariable* v = findVariableByCode(code))
        v->setValueDouble(value);
}

void XCDriverDeviceBABA::assign(uint32_t code, double value) {
    if (XCVSVariable* v = findVariableByCode(code))
        v->assignDouble(value);
}

void XCDriverDeviceBABA::zero(uint32_t code) {
    if (XCVSVariable* v = findVariableByCode(code))
        v->setValueInt(0);
}

double XCDriverDeviceBABA::current(uint32_t code) {
    double value = 0.0;
    if (XCVSVariable* v = findVariableByCode(code))
        v->getValueDouble(value);
    return value;
}

void XCDriverDeviceBABA::decodePhaseBlock(int step, const XCModBusTransaction& a, int b, uint32_t c) {
    for (int p = 1; p <= 3; ++p) {
        const int r = b + 10 * (p - 1);
        const uint32_t up = static_cast<uint32_t>(p);
        sample(up - 1 + c, analyserU32(a, r) * 0.1);
        sample(5 + up + c, analyserU32(a, r + 2) * 0.001);
        if (analyserS32(a, r + 4) < 0) {
            for (uint32_t code : {8 + up, 12 + up, 16 + up, 20 + up, 24 + up})
                zero(code + c);
            if (step == 0)
                badPhase = true;
            else if (step == 2)
                maxReactive[p - 1] = 0;
            else
                minReactive[p - 1] = 0;
            continue;
        }
        sample(8 + up + c, current(up - 1 + c) * current(5 + up + c) * 0.001);
        sample(12 + up + c, analyserU32(a, r + 4) * 0.001);
        const int32_t reactive = analyserS32(a, r + 6);
        if (step == 0) {
            if (reactive < 0) {
                sample(16 + up, -static_cast<double>(reactive) * 0.001);
                zero(20 + up);
            } else {
                zero(16 + up);
                sample(20 + up, reactive * 0.001);
            }
        } else if (step == 2) {
            maxReactive[p - 1] = reactive;
        } else {
            minReactive[p - 1] = reactive;
        }
        sample(24 + up + c, analyserS32(a, r + 8) * 0.01);
    }
    if (step == 0 && badPhase) {
        zero(28);
        zero(38);
    } else {
        sample(28 + c, analyserS32(a, b + 38) * 0.01);
        sample(38 + c, analyserS32(a, b + 36) * 0.01);
    }
}

void XCDriverDeviceBABA::decodeTotalBlock(int step, const XCModBusTransaction& a, int b, uint32_t c) {
    assign(35 + c, analyserU32(a, b + 40) * 0.1);
    if (hasNeutralCurrent)
        assign(36 + c, analyserU32(a, b + 72) * 0.001);
    for (uint32_t i = 0; i < 3; ++i) {
        const int r = b + 2 * static_cast<int>(i);
        assign(3 + i + c, analyserU32(a, r + 42) * 0.1);
        assign(29 + i + c, analyserU32(a, r + 48) * 0.1);
        assign(32 + i + c, current(6 + i + c) == 0.0 ? 0.0 : analyserU32(a, r + 54) * 0.1);
    }
    const double currents = current(6 + c) + current(7 + c) + current(8 + c);
    assign(12 + c, currents == 0.0 ? 0.0 : analyserU32(a, b + 66) * 0.001);
    if (hasMaxDemand && (step == 1 || step == 3)) {
        const int32_t raw = analyserS32(a, b + 68);
        const double d = raw < 0 ? 0.0 : raw * 0.001;
        const bool fixed = mdWindowKind == 2;
        if (step == 1) {
            mdNegativeL1 = raw < 0;
            if (maxDemandByPhase) {
                if (fixed) {
                    mdPeriodMax[3] = 0.0;
                    mdPeriodMax[0] = d;
                }
                sample(BabaVars::kCodeMDI1, d);
                sample(BabaVars::kCodeMDI, 0.0);
            } else {
                if (fixed) {
                    mdPeriodMax[0] = 0.0;
                    mdPeriodMax[3] = d;
                }
                sample(BabaVars::kCodeMDI, d);
                sample(BabaVars::kCodeMDI1, 0.0);
            }
        } else if (!fixed) {
            if (maxDemandByPhase) {
                sample(BabaVars::kCodeMDMX1, d);
                sample(BabaVars::kCodeMDMX, 0.0);
                mdPeriodMax[0] = mdPeriodMax[0] > d ? mdPeriodMax[0] : d;
                mdPeriodMax[3] = 0.0;
            } else {
                sample(BabaVars::kCodeMDMX, d);
                sample(BabaVars::kCodeMDMX1, 0.0);
                mdPeriodMax[0] = 0.0;
                mdPeriodMax[3] = mdPeriodMax[3] > d ? mdPeriodMax[3] : d;
            }
        }
    }
    if (step == 1) {
        sample(BabaVars::kCodeAE, analyserU32(a, 60) * 0.001);
        sample(BabaVars::kCodeIE, analyserU32(a, 62) * 0.001);
        sample(BabaVars::kCodeCE, analyserU32(a, 64) * 0.001);
    }
}

void XCDriverDeviceBABA::decodeExtraBlock(int step, const XCModBusTransaction& a, int b, uint32_t c) {
    if (hasAnalogInputs)
        for (int n = 0; n < 3; ++n)
            sample(39 + static_cast<uint32_t>(n) + c, scaleAnalogInput(n, analyserS32(a, b + 74 + 2 * n)));
    if (hasEarthLeakage)
        sample(37 + c, analyserU32(a, b + 80) * 0.001);
    if (!hasMaxDemand || step == 8)
        return;
    const bool fixed = mdWindowKind == 2;
    double l2 = 0.0, l3 = 0.0;
    if (maxDemandByPhase) {
        const int32_t r2 = analyserS32(a, b + 82), r3 = analyserS32(a, b + 84);
        l2 = r2 < 0 ? 0.0 : r2 * 0.001;
        l3 = r3 < 0 ? 0.0 : r3 * 0.001;
    }
    if (step == 6) {
        if (maxDemandByPhase) {
            if (mdNegativeL1) {
                sample(BabaVars::kCodeMDI1, 0.0);
                if (fixed)
                    mdPeriodMax[0] = 0.0;
                l2 = l3 = 0.0;
            }
        }
        sample(BabaVars::kCodeMDI1 + 1, l2);
        sample(BabaVars::kCodeMDI1 + 2, l3);
        if (fixed) {
            mdPeriodMax[1] = l2;
            mdPeriodMax[2] = l3;
        }
    } else if (!fixed) {
        sample(BabaVars::kCodeMDMX1 + 1, l2);
        sample(BabaVars::kCodeMDMX1 + 2, l3);
        mdPeriodMax[1] = maxDemandByPhase && mdPeriodMax[1] < l2 ? l2
                         : maxDemandByPhase                      ? mdPeriodMax[1]
                                                                 : 0.0;
        mdPeriodMax[2] = maxDemandByPhase && mdPeriodMax[2] < l3 ? l3
                         : maxDemandByPhase                      ? mdPeriodMax[2]
                                                                 : 0.0;
    }
}

void XCDriverDeviceBABA::decodeHarmonics(int phase, const XCModBusTransaction& a, int b) {
    sample(142 + static_cast<uint32_t>(phase), analyserU32(a, b) * 0.001);
    for (int j = 2; j <= 15; ++j) {
        const uint32_t code = 146 + 3 * static_cast<uint32_t>(j - 2) + static_cast<uint32_t>(phase - 1);
        if (XCVSVariable* v = findVariableByCode(code))
            v->setValueUInt(analyserU32(a, b + 2 * (j - 1)));
    }
}

void XCDriverDeviceBABA::finishReactive() {
    for (uint32_t p = 0; p < 3; ++p) {
        const int32_t maxR = maxReactive[p], minR = minReactive[p];
        if (maxR < 0) {
            zero(63 + p);
            sample(101 + p, -static_cast<double>(maxR) * 0.001);
        } else {
            sample(63 + p, maxR * 0.001);
            zero(59 + p);
        }
        if (minR < 0) {
            zero(105 + p);
            sample(59 + p, -static_cast<double>(minR) * 0.001);
        } else {
            sample(105 + p, minR * 0.001);
        }
        if (!(maxR < 0 && minR < 0))
            zero(101 + p);
    }
    const uint32_t totals[9] = {16, 20, 24, 58, 62, 66, 100, 104, 108};
    for (uint32_t total : totals)
        sample(total, current(total - 3) + current(total - 2) + current(total - 1));
}

void XCDriverDeviceBABA::decodeStep(int step, const XCModBusTransaction& a) {
    switch (step) {
    case 0:
    case 2:
    case 4:
        decodePhaseBlock(step, a, step * 48, static_cast<uint32_t>(step) * 21);
        if (step == 4)
            finishReactive();
        break;
    case 1:
    case 3:
    case 5:
        decodeTotalBlock(step, a, (step - 1) * 48, static_cast<uint32_t>(step - 1) * 21);
        break;
    case 6:
    case 7:
    case 8:
        decodeExtraBlock(step, a, (step - 6) * 96, static_cast<uint32_t>(step - 6) * 42);
        break;
    case 9:
    case 10:
    case 11:
        decodeHarmonics(step - 8, a, 500 + 30 * (step - 9));
        break;
    case 12:
        for (uint32_t n = 0; n < 4; ++n)
            sample(BabaVars::kCodeDI1 + n, a.getBit(16 + static_cast<int>(n)) ? 1.0 : 0.0);
        break;
    case 13:
        sample(BabaVars::kCodeDO1, a.getBit(0) ? 1.0 : 0.0);
        sample(BabaVars::kCodeDO2, a.getBit(1) ? 1.0 : 0.0);
        break;
    default:
        break;
    }
}

int XCDriverDeviceBABA::completedCycleStatus() {
    const int status = badPhase ? STATUS_BADPHASE : STATUS_OK;
    badPhase = false;
    mdNegativeL1 = false;
    return status;
}

const AnalyserOutputCoil* XCDriverDeviceBABA::outputCoils(size_t& count) const {
    count = 2;
    return kBabaOutputs;
}

// ------------------------------------------------------------ stored records

void XCDriverDeviceBABA::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    items.push_back({1, 320, -1.0});
    items.push_back({1, 321, -3.0});
    items.push_back({1, 307, distortionIsThd ? 0.0 : 1.0});
    items.push_back({1, 392, 1.0});
    items.push_back({1, 393, -3.0});
    if (hasEarthLeakage)
        items.push_back({1, 479, -3.0});
    if (hasMaxDemand)
        items.push_back({0, 391, static_cast<double>(mdQuantityCode)});
    for (uint32_t n = 0; n < 3; ++n) {
        XCVSVariable* input = findVariableByCode(39 + n);
        if (input && input->getEnabled())
            items.push_back({1, 418 + static_cast<int>(n), -3.0});
    }
}

bool XCDriverDeviceBABA::snapshotValue(XCVSVariable* variable, double& value) {
    const uint32_t code = variable->getCode();
    if (code >= BabaVars::kCodeMDI1 && code < BabaVars::kCodeMDI) {
        if (!maxDemandByPhase || !hasMaxDemand)
            return false;
        value = mdPeriodMax[code - BabaVars::kCodeMDI1];
        return true;
    }
    if (code == BabaVars::kCodeMDI) {
        if (!hasMaxDemand)
            return false;
        value = mdPeriodMax[3];
        return true;
    }
    return XCDriverDeviceAnalyser::snapshotValue(variable, value);
}

void XCDriverDeviceBABA::beforeStoreTime() {
    if (!hasMaxDemand || mdWindowKind != 2)
        return;
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    for (uint32_t p = 0; p < 4; ++p) {
        sample(BabaVars::kCodeMDI1 + p, mdPeriodMax[p]);
        sample(BabaVars::kCodeMDMX1 + p, mdPeriodMax[p]);
    }
}

// ------------------------------------------------------------ device requests

int XCDriverDeviceBABA::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                  XmlDocument* document) {
    if (!document)
        return REQUEST_NO_ANSWER;
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* info = root->addChild(L"information");
    XmlNode* ratios = root->addChild(L"transformationRelation");
    XmlNode* demand = root->addChild(L"maxDemand");
    babaProgress(progress, 0);

    int v = 0;
    bool f = false;
    if (!readSetupFirmware(line, info, v, f))
        return REQUEST_NO_ANSWER;
    babaProgress(progress, 1);

    XCModBusTransaction bits(40, 0);
    AnalyserCapabilities caps;
    if (!readSetupCapabilities(line, bits, v, f, caps))
        return REQUEST_NO_ANSWER;
    static const wchar_t* const models[4] = {L"UNKNOWN", L"BABAIII", L"BABASP", L"UNKNOWN"};
    info->setChildText(L"model", models[bits.getBitsValue(10090, 2) & 3]);
    const unsigned relays = putSetupInputs(info, ratios, bits, caps);
    const bool deviceHasDemand = caps[AnalyserMaxDemand];
    info->setChildText(L"hasMaxDemand", setupFlag(deviceHasDemand));
    info->setChildText(L"hasAlarmsL123", setupFlag(caps[AnalyserAlarmsL123]));
    demand->setChildText(L"byPhaseAllowed", setupFlag(caps[AnalyserDemandByPhase]));
    demand->setChildText(L"currentIIIAllowed", setupFlag(caps[AnalyserDemandCurrentIII]));
    demand->setChildText(L"slicingWindowAllowed", setupFlag(caps[AnalyserSlicingWindow]));
    const bool visualized = caps[AnalyserInputVisualized];
    info->setChildText(L"hasAnalogInputVisualized", setupFlag(visualized));
    info->setChildText(L"hasNeutralCurrent", setupFlag(caps[AnalyserNeutralCurrent]));
    babaProgress(progress, 2);

    unsigned inputMask = 0, outputMask = 0;
    bool currentIn = true, currentOut = true;
    if (caps[AnalyserExtendedMeasures]) {
        const unsigned card = bits.getBitsValue(10027, 5);
        static const wchar_t* const cards[5] = {L"NO_CARD", L"RS_C2_ANALOG", L"RS_C2_CURRENT", L"RS_C2_I4",
                                                L"RS_C4"};
        info->setChildText(L"cardType", card < 5 ? cards[card] : L"UNKNOWN");
        if (card == 1 && bits.isBitSetMsbFirst(10036)) {
            currentIn = !bits.isBitSetMsbFirst(10034);
            currentOut = !bits.isBitSetMsbFirst(10033);
            info->setChildText(L"hasCurrentInAnalogInput", setupFlag(currentIn));
            info->setChildText(L"hasCurrentInAnalogOutput", setupFlag(currentOut));
            inputMask = bits.isBitSetMsbFirst(10035) ? 3 : 7;
            outputMask = bits.isBitSetMsbFirst(10035) ? 3 : 1;
            info->setChildUnsigned(L"hasAnalogInput", inputMask);
            info->setChildUnsigned(L"hasAnalogOutput", outputMask);
        } else if (card == 2) {
            info->setChildText(L"hasNeutralCurrentTransformation", L"T");
            info->setChildText(L"hasEarthLeakage", L"T");
            std::vector<uint16_t> block;
            if (!readSetupRegisters(line, 1110, 2, block))
                return REQUEST_NO_ANSWER;
            putSetupFields(info, block, kBabaNeutralFields, babaCount(kBabaNeutralFields));
        } else if (card == 4) {
            unsigned k = bits.getBitsValue(10034, 3);
            outputMask = (1u << (k > 4 ? 4 : k)) - 1;
            info->setChildUnsigned(L"hasAnalogOutput", outputMask);
        }
    } else {
        info->setChildText(L"cardType", L"NO_CARD");
        unsigned k = bits.getBitsValue(10029, 3);
        inputMask = (1u << (k > 3 ? 3 : k)) - 1;
        k = bits.getBitsValue(10026, 3);
        outputMask = (1u << (k > 2 ? 2 : k)) - 1;
        info->setChildUnsigned(L"hasAnalogInput", inputMask);
        info->setChildUnsigned(L"hasAnalogOutput", outputMask);
        info->setChildText(L"hasCurrentInAnalogInput", L"T");
        info->setChildText(L"hasCurrentInAnalogOutput", L"T");
    }
    babaProgress(progress, 3);

    // The device password never leaves the driver: the document says only
    // whether one is set, and a document written back without one keeps it.
    if (!readSetupPassword(line, info))
        return REQUEST_NO_ANSWER;
    babaProgress(progress, 4);

    if (!readSetupRatios(line, ratios, info, kBabaRatioFields, babaCount(kBabaRatioFields)))
        return REQUEST_NO_ANSWER;
    babaProgress(progress, 5);

    std::vector<uint16_t> block;

    if (relays) {
        XmlNode* alarms = root->addChild(L"alarms");
        for (int k = 0; k < 2; ++k) {
            if ((relays & (1u << k)) && !readSetupEntry(line, alarms, L"alarm", kBabaAlarmGroup, k, block))
                return REQUEST_NO_ANSWER;
            babaProgress(progress, 6 + k);
        }
    } else {
        babaProgress(progress, 7);
    }

    if (inputMask && visualized) {
        XmlNode* inputs = root->addChild(L"analogInputs");
        for (int n = 0; n < 3; ++n) {
            if (inputMask & (1u << n)) {
                const AnalyserSetupGroup& g = kBabaInputGroup;
                XmlNode* input = readSetupEntry(line, inputs, L"analogInput", g, n, block);
                if (!input)
                    return REQUEST_NO_ANSWER;
                input->setChildText(
                    L"type", babaSignalText(block[static_cast<size_t>(g.typeOffset)] & 0xFF, currentIn));
            }
            babaProgress(progress, 8 + n);
        }
    } else {
        babaProgress(progress, 10);
    }

    if (outputMask) {
        XmlNode* outputs = root->addChild(L"analogOutputs");
        for (int n = 0; n < 4; ++n) {
            if (outputMask & (1u << n)) {
                const AnalyserSetupGroup& g = kBabaOutputGroup;
                XmlNode* output = readSetupEntry(line, outputs, L"analogOutput", g, n, block);
                if (!output)
                    return REQUEST_NO_ANSWER;
                output->setChildText(
                    L"type", babaSignalText(block[static_cast<size_t>(g.typeOffset)] & 0xFF, currentOut));
            }
            babaProgress(progress, 11 + n);
        }
    } else {
        babaProgress(progress, 14);
    }

    if (deviceHasDemand) {
        if (!readSetupRegisters(line, 1250, 2, block))
            return REQUEST_NO_ANSWER;
        putSetupFields(demand, block, kBabaDemandFields, babaCount(kBabaDemandFields));
    }
    babaProgress(progress, 15);
    return REQUEST_DONE;
}

namespace {

// Whether every value of the document fits its register and every signal
// type is a known one; checked before anything is written.
bool babaDocumentFits(const XmlNode* root) {
    const XmlNode* ratios = root->findNode(L"transformationRelation");
    if (ratios &&
        !XCDriverDeviceAnalyser::checkSetupFields(ratios, kBabaRatioFields, babaCount(kBabaRatioFields)))
        return false;
    const XmlNode* info = root->findNode(L"information");
    if (info &&
        !XCDriverDeviceAnalyser::checkSetupFields(info, kBabaNeutralFields, babaCount(kBabaNeutralFields)))
        return false;
    const XmlNode* demand = root->findNode(L"maxDemand");
    if (demand &&
        !XCDriverDeviceAnalyser::checkSetupFields(demand, kBabaDemandFields, babaCount(kBabaDemandFields)))
        return false;
    unsigned password = 0;
    if (info && !XCDriverDeviceAnalyser::restoreSetupPassword(info, password))
        return false;
    return XCDriverDeviceAnalyser::checkSetupGroups(
        root, kBabaSetupGroups, sizeof kBabaSetupGroups / sizeof kBabaSetupGroups[0], babaSignalType);
}

} // namespace

int XCDriverDeviceBABA::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                   XmlDocument* document) {
    XmlNode* root = document ? document->getRoot() : nullptr;
    if (!root)
        return REQUEST_BAD_DOCUMENT;
    // A value its register cannot hold is refused before anything is
    // written, rather than cut to the register's width.
    if (!babaDocumentFits(root))
        return REQUEST_BAD_DOCUMENT;
    return writeSetupBlocks(line, progress, root);
}

int XCDriverDeviceBABA::writeSetupBlocks(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                         XmlNode* root) {
    XmlDocument emptyDocument;
    XmlNode* emptyElement = emptyDocument.createRoot(L"none");
    XmlNode* info = root->findNode(L"information");
    XmlNode* ratios = root->findNode(L"transformationRelation");
    XmlNode* demand = root->findNode(L"maxDemand");
    babaProgress(progress, 0);
    std::vector<uint16_t> block;
    if (!readSetupRegisters(line, 1100, 6, block))
        return REQUEST_NO_ANSWER;
    takeSetupFields(ratios ? ratios : emptyElement, block, kBabaRatioFields, babaCount(kBabaRatioFields));
    block[5] = info && setupIsTrue(info, L"distortionIsTHD") ? 0 : 0x0100;
    if (!writeSetupRegisters(line, 1100, block))
        return REQUEST_NO_ANSWER;
    babaProgress(progress, 1);

    if (info && setupIsTrue(info, L"hasMaxDemand")) {
        block.assign(2, 0);
        takeSetupFields(demand ? demand : emptyElement, block, kBabaDemandFields,
                        babaCount(kBabaDemandFields));
        if (!writeSetupRegisters(line, 1250, block))
            return REQUEST_NO_ANSWER;
        if (!identifyFirst) {
            CSyncLock values(&driverMutex);
            if (values.lock(kLockWaitMs)) {
                mdVarCode = block[0];
                if (hasMaxDemand)
                    applyMaxDemandCode(mdVarCode, false);
            }
        }
    }
    babaProgress(progress, 2);

    // The progress step of each group's first entry.
    const int firstProgress[] = {3, 5, 9};
    const bool visualized = info && setupIsTrue(info, L"hasAnalogInputVisualized");
    for (size_t i = 0; i < sizeof kBabaSetupGroups / sizeof kBabaSetupGroups[0]; ++i) {
        const AnalyserSetupGroup& g = kBabaSetupGroups[i];
        XmlNode* list = root->findNode(g.list);
        const bool skipped = !list || (&g == &kBabaInputGroup && !visualized);
        for (int n = 0; n < g.count; ++n) {
            const XmlNode* entry = skipped ? nullptr : list->findNodeFormat(g.entry, n);
            if (entry) {
                XCWString type;
                entry->getChildText(type, L"type", L"");
                if (!writeSetupEntry(line, g, n, entry, g.typeOffset >= 0 ? babaSignalType(type) : 0))
                    return REQUEST_NO_ANSWER;
            }
            babaProgress(progress, firstProgress[i] + n);
        }
    }
    applyAnalogInputSetup(root);

    if (info &&
        (setupIsTrue(info, L"hasNeutralCurrentTransformation") || setupIsTrue(info, L"hasEarthLeakage"))) {
        block.assign(2, 0);
        takeSetupFields(info, block, kBabaNeutralFields, babaCount(kBabaNeutralFields));
        if (!writeSetupRegisters(line, 1110, block))
            return REQUEST_NO_ANSWER;
    }
    babaProgress(progress, 12);

    if (!writeSetupPassword(line, info))
        return REQUEST_NO_ANSWER;
    babaProgress(progress, 13);

    sendCommandCoilOnce(line, 2000);
    markChanged();
    babaProgress(progress, 14);
    return REQUEST_DONE;
}

void XCDriverDeviceBABA::applyAnalogInputSetup(const XmlNode* root) {
    const XmlNode* inputs = root->findNode(L"analogInputs");
    if (!inputs)
        return;
    for (int n = 0; n < 3; ++n) {
        const XmlNode* entry = const_cast<XmlNode*>(inputs)->findNodeFormat(L"analogInput?num=%d?", n);
        if (!entry)
            continue;
        analogInputs[n].decimalPoint = entry->getChildInt(L"decimalPoint", 0);
        analogInputs[n].fullScale = entry->getChildInt(L"fullScale", 0);
        analogInputs[n].zero = entry->getChildInt(L"zero", 0);
        XCWString type, unit, name;
        entry->getChildText(type, L"type", L"");
        analogInputs[n].type = babaSignalType(type) == 0 ? 0 : 1;
        entry->getChildText(unit, L"unit", L"");
        entry->getChildText(name, L"var", L"");
        setAnalogInputName(n, name.data());
        XCVSVariable* input = findVariableByCode(39 + static_cast<uint32_t>(n));
        if (input && input->getEnabled())
            setAnalogInputUnit(n, unit.data());
    }
}

const AnalyserHistoryTable* XCDriverDeviceBABA::historyTable() const {
    // The energy counters with their beginning (+ 3) and end (+ 6)
    // readings; the current harmonics to order 15; counters of nine
    // decimal digits.
    static const AnalyserHistoryTable table = {
        BabaVars::kMaximaOffset,
        analyserThreePhaseDerivedRows(),
        {{BabaVars::kCodeAE, BabaVars::kCodeAE + 3, BabaVars::kCodeAE + 6},
         {BabaVars::kCodeCE, BabaVars::kCodeCE + 3, BabaVars::kCodeCE + 6},
         {BabaVars::kCodeIE, BabaVars::kCodeIE + 3, BabaVars::kCodeIE + 6}},
        {{BabaVars::kCodeARMA1, BabaVars::kCodeARM1A1, 15}},
        999999999.0};
    return &table;
}
