#include "drivers/panel_analysers/XCDriverDeviceFIJUK.h"

#include <cstdlib>
#include <cwchar>

#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/panel_analysers/XCDriverVarsDeviceFIJUK.h"
#include "datafiles/XCStdFile.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/PasswordScrambling.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceFIJUK FijukVars;

// The poll cycle: the three blocks in halves (0 to 5), the maximum demand
// of L2 and L3 and its maximum (6, 7), the relays (8), the current
// harmonics 1-15 (9 to 11) and 16-31 (12 to 14) of the three phases.
const AnalyserReadStep kFijukSteps[] = {
    {4, 0, 40, 0, false},   {4, 40, 0, 0, false},   {4, 96, 40, 1, true},   {4, 136, 0, 1, true},
    {4, 192, 40, 2, true},  {4, 232, 0, 2, true},   {4, 82, 4, 0, false},   {4, 178, 4, 1, true},
    {1, 0, 8, 0, false},    {4, 500, 30, 0, false}, {4, 530, 30, 0, false}, {4, 560, 30, 0, false},
    {4, 590, 32, 0, false}, {4, 622, 32, 0, false}, {4, 654, 32, 0, false},
};

const AnalyserOutputCoil kFijukOutputs[] = {{FijukVars::kCodeDO1, 0}, {FijukVars::kCodeDO2, 1}};

// Four serial series (serial number / 1000000) make the family.
const int kFijukSeries[] = {297, 315, 332, 353};

const AnalyserIdentity kFijukIdentity = {10000, 297000000u, 353999999u, 10000, 96};

const AnalyserCapabilityBit kFijukCapabilityBits[] = {{AnalyserRelay1, 10003},
                                                      {AnalyserRelay2, 10002},
                                                      {AnalyserMaxDemand, 10006},
                                                      {AnalyserSetupVoltage, 10084}};

// The firmware rules of the set-up document, on its three-digit version.
const AnalyserVersionRule kFijukDocumentRules[] = {{AnalyserAlarmsL123, 406, false},
                                                   {AnalyserNeutralCurrent, 512, true},
                                                   {AnalyserDemandByPhase, 600, false},
                                                   {AnalyserDemandCurrentIII, 501, false},
                                                   {AnalyserSlicingWindow, 104, false}};

const int kFijukDelayOffBit = 10079;
const int kFijukGozuBit = 10092;
const int kFijukSeriesIIIBit = 10095;

const AnalyserSetupField kFijukRatioFields[] = {{L"primaryVoltage", 0, AnalyserU32, 1},
                                                {L"secondaryVoltage", 2, AnalyserU16, 1},
                                                {L"primaryCurrent", 3, AnalyserU16, 5}};
const AnalyserSetupField kFijukDemandFields[] = {{L"varCode", 0, AnalyserU16, 0},
                                                 {L"period", 1, AnalyserU16, 0}};
// An alarm's registers: maxima, minima and delay, then (with delay-off) the
// off delay, and the variable code in the high byte of the last register.
const AnalyserSetupField kFijukAlarmFields[] = {{L"varCode", 5, AnalyserHigh8, 0},
                                                {L"max", 0, AnalyserU32, 0},
                                                {L"min", 2, AnalyserU32, 0},
                                                {L"delay", 4, AnalyserU16, 0}};
const AnalyserSetupField kFijukDelayOffAlarmFields[] = {{L"varCode", 6, AnalyserHigh8, 0},
                                                        {L"max", 0, AnalyserU32, 0},
                                                        {L"min", 2, AnalyserU32, 0},
                                                        {L"delay", 4, AnalyserU16, 0},
                                                        {L"delayOff", 5, AnalyserU16, 0}};
const AnalyserSetupGroup kFijukAlarmGroups[] = {
    {L"alarms", L"alarm?num=%d?", 2, 1150, 50, 6, kFijukAlarmFields,
     sizeof kFijukAlarmFields / sizeof kFijukAlarmFields[0], -1},
    {L"alarms", L"alarm?num=%d?", 2, 1150, 50, 7, kFijukDelayOffAlarmFields,
     sizeof kFijukDelayOffAlarmFields / sizeof kFijukDelayOffAlarmFields[0], -1}};

template <size_t N> size_t fijukCount(const AnalyserSetupField (&)[N]) {
    return N;
}

void fijukProgress(XCHttpTaskProgress* progress, int step) {
    if (progress)
        progress->setPercentDone(step * 100.0 / 7.0);
}

std::vector<AnalyserUnitEntry> fijukUnitTable() {
    // The orders 2 to 15 of the current harmonics are read unscaled: their
    // entry gives decimals only.
    std::vector<uint32_t> harmonics;
    for (uint32_t code = FijukVars::kCodeARM1A1 + 3; code <= FijukVars::kCodeARM1A1 + 44; ++code)
        harmonics.push_back(code);
    return {
        {L"V", false, {0, 1, 2, 3, 4, 5}, {}},
        {L"A", false, {6, 7, 8, FijukVars::kCodeANI}, {131, 132, 133}},
        {L"D", true, {29, 30, 31, 32, 33, 34}, {}},
        {L"HZ", true, {35}, {}},
        {L"AP-VA", false, {9, 10, 11, 12, 13, 14, 15, 16}, {}},
        {L"CP-IP", false, {17, 18, 19, 20, 21, 22, 23, 24}, {}},
        {L"AE", false, {}, {FijukVars::kCodeAE}},
        {L"CE-IE", false, {}, {FijukVars::kCodeCE, FijukVars::kCodeIE}},
        {L"ARM", true, {}, harmonics},
    };
}

// Whether every value of the document fits its register; checked before
// anything is written. The alarms are checked in the layout the document
// says the device has.
bool fijukDocumentFits(const XmlNode* root) {
    const XmlNode* info = root->findNode(L"information");
    const XmlNode* ratios = root->findNode(L"transformationRelation");
    if (ratios &&
        !XCDriverDeviceAnalyser::checkSetupFields(ratios, kFijukRatioFields, fijukCount(kFijukRatioFields)))
        return false;
    const XmlNode* demand = root->findNode(L"maxDemand");
    if (demand && XCDriverDeviceAnalyser::setupIsTrue(info, L"hasMaxDemand") &&
        !XCDriverDeviceAnalyser::checkSetupFields(demand, kFijukDemandFields, fijukCount(kFijukDemandFields)))
        return false;
    unsigned password = 0;
    if (info && !XCDriverDeviceAnalyser::restoreSetupPassword(info, password))
        return false;
    const AnalyserSetupGroup& alarms =
        kFijukAlarmGroups[XCDriverDeviceAnalyser::setupIsTrue(info, L"hasDelayOff") ? 1 : 0];
    return XCDriverDeviceAnalyser::checkSetupGroups(root, &alarms, 1, nullptr);
}

} // namespace

XCDriverDevice* createDriverDeviceFIJUK(int variant) {
    return new XCDriverDeviceFIJUK(variant);
}

XCDriverDeviceFIJUK::XCDriverDeviceFIJUK(int variant)
    : XCDriverDeviceAnalyser(new XCDriverVarsDeviceFIJUK()), isFSeries(false), mdNegativeL1(false),
      distortionIsThd(true), hasNeutralCurrent(false), maxDemandByPhase(false), hasHarmonics(false),
      mdQuantityCode(12), digitalOutputCount(0), firmwareVersion(0), seriesCode(0), variant(variant),
      badPhase(false), harmonicOrderLimit(0) {
    // Until identification reads the firmware, a reset restarts the demand
    // window.
    slicingNotAllowed = true;
    for (int p = 0; p < 3; ++p)
        maxReactive[p] = minReactive[p] = 0;
}

XCDriverDeviceFIJUK::~XCDriverDeviceFIJUK() {}

// ------------------------------------------------------------ configuration

int XCDriverDeviceFIJUK::loadConfig(const XmlNode* element) {
    return loadDistortionAndWindow(element, distortionIsThd);
}

int XCDriverDeviceFIJUK::saveConfig(XmlNode* element) const {
    return saveDistortionAndWindow(element, distortionIsThd);
}

int XCDriverDeviceFIJUK::start() {
    XCDriverDeviceAnalyser::start();
    for (int p = 0; p < 3; ++p)
        maxReactive[p] = minReactive[p] = 0;
    resetMaxMinPending = false;
    resetMaxDemandPending = false;
    setSelectionFlagBits(0, 2, 3, 4, 5, 6, 7, -1);
    return 1;
}

bool XCDriverDeviceFIJUK::resetVariable(VariableHandle handle) {
    if (!XCDriverDevice::resetVariable(handle))
        return false;
    const uint32_t code = handleCode(handle);
    const bool secondWord = (handle >> 32) != 0;
    if (!secondWord && code >= FijukVars::kCodeMDI1 && code <= FijukVars::kCodeMDMX) {
        if (hasMaxDemand)
            resetMaxDemandPending = true;
    } else {
        resetMaxMinPending = true;
    }
    return true;
}

const AnalyserUnitEntry* XCDriverDeviceFIJUK::unitEntries(size_t& count) const {
    static const std::vector<AnalyserUnitEntry> table = fijukUnitTable();
    count = table.size();
    return table.data();
}

void XCDriverDeviceFIJUK::conditionalUnitCodes(const AnalyserUnitEntry& entry,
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
            codes.push_back(FijukVars::kCodeMDI1 + phase);
            codes.push_back(FijukVars::kCodeMDMX1 + phase);
        }
    } else {
        codes.push_back(FijukVars::kCodeMDI);
        codes.push_back(FijukVars::kCodeMDMX);
    }
}

// ------------------------------------------------------------ identification

bool XCDriverDeviceFIJUK::isFamilySeries(int series) {
    for (int s : kFijukSeries)
        if (s == series)
            return true;
    return false;
}

bool XCDriverDeviceFIJUK::fitsVariant(int variant, int series, bool bit10095, bool bit10092, bool& known) {
    known = bit10095 || bit10092;
    if (bit10095)
        return series == 353 ? variant == 1 : variant == 0;
    return bit10092 && variant == 1;
}

const AnalyserIdentity& XCDriverDeviceFIJUK::identity() const {
    return kFijukIdentity;
}

const AnalyserCapabilityBit* XCDriverDeviceFIJUK::capabilityBits(size_t& count) const {
    count = sizeof kFijukCapabilityBits / sizeof kFijukCapabilityBits[0];
    return kFijukCapabilityBits;
}

const AnalyserVersionRule* XCDriverDeviceFIJUK::versionRules(size_t& count) const {
    count = sizeof kFijukDocumentRules / sizeof kFijukDocumentRules[0];
    return kFijukDocumentRules;
}

bool XCDriverDeviceFIJUK::readFirmwareVersion(XCDriverConnection* line) {
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, 1400, 3, 4, 1))
        return false;
    const int r0 = t.getRegister(1400), r1 = t.getRegister(1401), r2 = t.getRegister(1402);
    const int bytes[5] = {r0 >> 8, r0 & 0xFF, r1 >> 8, r1 & 0xFF, r2 >> 8};
    isFSeries = bytes[0] == 'F';
    int version = 0;
    for (int byte : bytes)
        if (byte >= '0' && byte <= '9')
            version = version * 10 + (byte - '0');
    firmwareVersion = version;
    return true;
}

void XCDriverDeviceFIJUK::applyMaxDemandVariables(uint32_t unitSource) {
    // The per-phase variables are in use only while the device computes
    // maximum demand, so the stored set never names a variable the record
    // leaves out.
    for (uint32_t c = FijukVars::kCodeMDI1; c <= FijukVars::kCodeMDMX; ++c) {
        const bool total = c == FijukVars::kCodeMDI || c == FijukVars::kCodeMDMX;
        enableCode(c, hasMaxDemand && (maxDemandByPhase ? !total : total));
    }
    if (hasMaxDemand)
        takeMaxDemandFormat(unitSource, FijukVars::kCodeMDI1, FijukVars::kCodeMDMX);
}

bool XCDriverDeviceFIJUK::identify(XCDriverConnection* line, bool presenceOnly) {
    uint32_t serial = 0;
    if (!readSerialNumber(line, kFijukIdentity.serialAddress, serial, 1))
        return false;
    if (presenceOnly)
        return true;
    const int series = static_cast<int>(serial / 1000000u);
    seriesCode = series;
    if (!isFamilySeries(series)) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    if (!readFirmwareVersion(line))
        return false;
    XCModBusTransaction bits(40, 0);
    if (!readBitsWithRetry(bits, line, stationNumber, kFijukIdentity.capabilityAddress,
                           kFijukIdentity.capabilityCount, 1, 1))
        return false;
    bool known = false;
    const bool fits = fitsVariant(variant, series, bits.isBitSetMsbFirst(kFijukSeriesIIIBit),
                                  bits.isBitSetMsbFirst(kFijukGozuBit), known);
    if (!known)
        return false; // not configured as either variant yet: tried again
    if (!fits) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    AnalyserCapabilities caps;
    findCapabilities(&bits, 0, false, caps); // the bits only: identification has its own firmware rules
    const bool deviceHasDemand = caps[AnalyserMaxDemand];
    int demandCode = 0;
    if (deviceHasDemand) {
        XCModBusTransaction md(40, 0);
        if (!readRegistersWithRetry(md, line, stationNumber, 1250, 2, 4, 1))
            return false;
        demandCode = md.getRegister(1250);
    }

    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return false;
    const int v = firmwareVersion;
    const bool f = isFSeries;
    if (variant != 0) {
        hasHarmonics = false;
        harmonicOrderLimit = 0;
    } else if (f) {
        hasHarmonics = true;
        harmonicOrderLimit = 31;
    } else if (v >= 600) {
        hasHarmonics = true;
        harmonicOrderLimit = 15;
    } else {
        hasHarmonics = false;
        harmonicOrderLimit = 0;
    }
    for (int k = harmonicOrderLimit + 1; k <= 31; ++k)
        for (uint32_t p = 0; p < 3; ++p)
            enableCode(FijukVars::kCodeARM1A1 + 3 * static_cast<uint32_t>(k - 1) + p, false);
    if (!hasHarmonics)
        for (uint32_t p = 0; p < 3; ++p)
            enableCode(FijukVars::kCodeARMA1 + p, false);

    digitalOutputCount = (caps[AnalyserRelay1] ? 1 : 0) + (caps[AnalyserRelay2] ? 1 : 0);

    hasMaxDemand = deviceHasDemand;
    uint32_t unitSource = 0;
    if (hasMaxDemand) {
        switch (demandCode) {
        case 2:
            maxDemandByPhase = f || v >= 600;
            if (seriesCode == 353 && v <= 702)
                maxDemandByPhase = hasMaxDemand = false;
            mdQuantityCode = 11;
            unitSource = 6; // AI1
            break;
        case 16:
            mdQuantityCode = 12;
            unitSource = 13; // API1
            break;
        case 34:
            mdQuantityCode = 45;
            unitSource = 9; // VAI1
            break;
        case 36:
            mdQuantityCode = 11;
            unitSource = 6;
            break;
        default:
            hasMaxDemand = false;
            break;
        }
    }
    applyMaxDemandVariables(unitSource);

    hasNeutralCurrent = (variant == 0 && f) || v >= 512;
    if (!hasNeutralCurrent)
        for (uint32_t kind = 0; kind < 3; ++kind)
            enableCode(FijukVars::kCodeANI + 38 * kind, false);
    if (digitalOutputCount < 1)
        enableCode(FijukVars::kCodeDO1, false);
    if (digitalOutputCount < 2)
        enableCode(FijukVars::kCodeDO2, false);
    values.unlock();

    slicingNotAllowed = !(f && v > 103);
    if (mdWindowKind == 1 && slicingNotAllowed)
        mdWindowKind = 2;
    if (digitalOutputCount > 0 && hasHarmonics)
        setSelectionFlagBits(0, 2, 3, 4, 5, 6, 7, -1);
    else if (digitalOutputCount > 0)
        setSelectionFlagBits(0, 2, 3, 4, 5, 6, -1);
    else if (hasHarmonics)
        setSelectionFlagBits(0, 2, 4, 5, 6, 7, -1);
    else
        setSelectionFlagBits(0, 2, 4, 5, 6, -1);
    return true;
}

int XCDriverDeviceFIJUK::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    uint32_t serial = 0;
    if (!readSerialNumber(line, kFijukIdentity.serialAddress, serial, 3))
        return REQUEST_NO_ANSWER;
    const int series = static_cast<int>(serial / 1000000u);
    if (!isFamilySeries(series))
        return REQUEST_OTHER_DEVICE;
    XCModBusTransaction bits(40, 0);
    if (!readBitsWithRetry(bits, line, stationNumber, kFijukIdentity.capabilityAddress,
                           kFijukIdentity.capabilityCount, 1, 3))
        return REQUEST_NO_ANSWER;
    bool known = false;
    const bool fits = fitsVariant(variant, series, bits.isBitSetMsbFirst(kFijukSeriesIIIBit),
                                  bits.isBitSetMsbFirst(kFijukGozuBit), known);
    return known && fits ? REQUEST_DONE : REQUEST_OTHER_DEVICE;
}

bool XCDriverDeviceFIJUK::isBaudRateSupported(int speedCode) const {
    return speedCode == 9 || (speedCode >= 11 && speedCode <= 14);
}

int XCDriverDeviceFIJUK::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    return setAnalyserBaudRate(line, newStation, speedCode);
}

// ------------------------------------------------------------ poll cycle

const AnalyserReadStep* XCDriverDeviceFIJUK::readSteps(int& count) const {
    count = static_cast<int>(sizeof kFijukSteps / sizeof kFijukSteps[0]);
    return kFijukSteps;
}

bool XCDriverDeviceFIJUK::stepVisited(int step) const {
    if (step <= 5)
        return true;
    if (step <= 7)
        return hasMaxDemand && maxDemandByPhase;
    if (step == 8)
        return digitalOutputCount > 0;
    if (step <= 11)
        return hasHarmonics;
    return hasHarmonics && harmonicOrderLimit > 15;
}

int XCDriverDeviceFIJUK::stepCount(int step) const {
    switch (step) {
    case 1:
    case 3:
        return hasNeutralCurrent ? 34 : 30;
    case 5:
        return hasNeutralCurrent ? 34 : 28;
    default:
        return XCDriverDeviceAnalyser::stepCount(step);
    }
}

void XCDriverDeviceFIJUK::assign(uint32_t code, double value) {
    if (XCVSVariable* v = findVariableByCode(code))
        v->assignDouble(value);
}

double XCDriverDeviceFIJUK::current(uint32_t code) {
    double value = 0.0;
    if (XCVSVariable* v = findVariableByCode(code))
        v->getValueDouble(value);
    return value;
}

void XCDriverDeviceFIJUK::decodePhaseBlock(int step, const XCModBusTransaction& a, int g, uint32_t k) {
    for (int p = 1; p <= 3; ++p) {
        const int r = g + 10 * (p - 1);
        const uint32_t up = static_cast<uint32_t>(p);
        const double amperes = analyserU32(a, r + 2) * 0.001;
        const double volts = analyserU32(a, r) * 0.1;
        assign(5 + up + k, amperes);
        assign(up - 1 + k, volts);
        if (analyserS32(a, r + 4) < 0) {
            for (uint32_t code : {8 + up, 12 + up, 20 + up, 16 + up, 24 + up})
                assign(code + k, 0.0);
            if (step == 0)
                badPhase = true;
            continue;
        }
        assign(8 + up + k, volts * 0.001 * amperes);
        assign(12 + up + k, analyserU32(a, r + 4) * 0.001);
        const int32_t reactive = analyserS32(a, r + 6);
        if (step == 0) {
            if (reactive < 0) {
                assign(16 + up, -static_cast<double>(reactive) * 0.001);
                assign(20 + up, 0.0);
            } else {
                assign(16 + up, 0.0);
                assign(20 + up, reactive * 0.001);
            }
        } else if (step == 2) {
            maxReactive[p - 1] = reactive;
        } else {
            minReactive[p - 1] = reactive;
        }
        assign(24 + up + k, analyserS32(a, r + 8) * 0.01);
    }
    if (step == 0 && badPhase) {
        assign(28, 0.0);
        assign(FijukVars::kCodeCOSI, 0.0);
    } else {
        assign(28 + k, analyserS32(a, g + 38) * 0.01);
        assign(FijukVars::kCodeCOSI + k, analyserS32(a, g + 36) * 0.01);
    }
}

void XCDriverDeviceFIJUK::finishReactive() {
    const uint32_t mx = FijukVars::kMaximaOffset, mn = FijukVars::kMinimaOffset;
    for (uint32_t p = 0; p < 3; ++p) {
        const int32_t maxR = maxReactive[p], minR = minReactive[p];
        // Reactive power is signed on the device: negative capacitive,
        // positive inductive.
        if (maxR < 0) {
            assign(21 + p + mx, 0.0);
            assign(17 + p + mn, -static_cast<double>(maxR) * 0.001);
        } else {
            assign(21 + p + mx, maxR * 0.001);
            assign(17 + p + mx, 0.0);
        }
        if (minR < 0) {
            assign(21 + p + mn, 0.0);
            assign(17 + p + mx, -static_cast<double>(minR) * 0.001);
            if (maxR >= 0)
                assign(17 + p + mn, 0.0);
        } else {
            assign(21 + p + mn, minR * 0.001);
            assign(17 + p + mn, 0.0);
        }
    }
    for (uint32_t block = 0; block < 3; ++block)
        for (uint32_t total : {16u, 20u, 24u}) {
            const uint32_t t = total + 38 * block;
            assign(t, current(t - 3) + current(t - 2) + current(t - 1));
        }
}

void XCDriverDeviceFIJUK::decodeTotalBlock(int step, const XCModBusTransaction& a, int g, uint32_t k) {
    assign(35 + k, analyserU32(a, g + 40) * 0.1);
    if (hasNeutralCurrent)
        assign(FijukVars::kCodeANI + k, analyserU32(a, g + 72) * 0.001);
    for (uint32_t i = 0; i < 3; ++i) {
        const int r = g + 2 * static_cast<int>(i);
        assign(3 + i + k, analyserU32(a, r + 42) * 0.1);
        assign(29 + i + k, analyserU32(a, r + 48) * 0.1);
        assign(32 + i + k, current(6 + i + k) == 0.0 ? 0.0 : analyserU32(a, r + 54) * 0.1);
    }
    const double currents = current(6 + k) + current(7 + k) + current(8 + k);
    assign(12 + k, currents == 0.0 ? 0.0 : analyserU32(a, g + 66) * 0.001);
    const bool fixed = mdWindowKind == 2;
    if (step == 1 && hasMaxDemand) {
        const int32_t raw = analyserS32(a, 68);
        mdNegativeL1 = raw < 0;
        const double m = raw < 0 ? 0.0 : raw * 0.001;
        if (maxDemandByPhase) {
            if (fixed) {
                mdPeriodMax[0] = m;
                mdPeriodMax[3] = 0.0;
            }
            assign(FijukVars::kCodeMDI1, m);
            assign(FijukVars::kCodeMDI, 0.0);
        } else {
            if (fixed) {
                mdPeriodMax[3] = m;
                mdPeriodMax[0] = 0.0;
            }
            assign(FijukVars::kCodeMDI, m);
            assign(FijukVars::kCodeMDI1, 0.0);
        }
    }
    if (step == 1) {
        assign(FijukVars::kCodeAE, analyserU32(a, 60) * 0.001);
        assign(FijukVars::kCodeIE, analyserU32(a, 62) * 0.001);
        assign(FijukVars::kCodeCE, analyserU32(a, 64) * 0.001);
    }
    if (step == 3 && hasMaxDemand && !fixed) {
        const int32_t raw = analyserS32(a, 164);
        const double mm = raw < 0 ? 0.0 : raw * 0.001;
        if (maxDemandByPhase) {
            assign(FijukVars::kCodeMDMX1, mm);
            assign(FijukVars::kCodeMDMX, 0.0);
            mdPeriodMax[0] = mdPeriodMax[0] > mm ? mdPeriodMax[0] : mm;
            mdPeriodMax[3] = 0.0;
        } else {
            assign(FijukVars::kCodeMDMX, mm);
            assign(FijukVars::kCodeMDMX1, 0.0);
            mdPeriodMax[0] = 0.0;
            mdPeriodMax[3] = mdPeriodMax[3] > mm ? mdPeriodMax[3] : mm;
        }
    }
}

void XCDriverDeviceFIJUK::decodeDemandPhases(int step, const XCModBusTransaction& a) {
    const bool fixed = mdWindowKind == 2;
    const bool inUse = hasMaxDemand && maxDemandByPhase;
    if (step == 6) {
        double m2 = 0.0, m3 = 0.0;
        if (inUse) {
            const int32_t r2 = analyserS32(a, 82), r3 = analyserS32(a, 84);
            m2 = r2 < 0 ? 0.0 : r2 * 0.001;
            m3 = r3 < 0 ? 0.0 : r3 * 0.001;
            if (mdNegativeL1) {
                m2 = m3 = 0.0;
                assign(FijukVars::kCodeMDI1, 0.0);
                if (fixed)
                    mdPeriodMax[0] = 0.0;
            }
        }
        if (fixed) {
            mdPeriodMax[1] = m2;
            mdPeriodMax[2] = m3;
        }
        assign(FijukVars::kCodeMDI1 + 1, m2);
        assign(FijukVars::kCodeMDI1 + 2, m3);
        return;
    }
    if (fixed)
        return; // the maximum of the window is the driver's own in fixed mode
    double m2 = 0.0, m3 = 0.0;
    if (inUse) {
        const int32_t r2 = analyserS32(a, 178), r3 = analyserS32(a, 180);
        m2 = r2 < 0 ? 0.0 : r2 * 0.001;
        m3 = r3 < 0 ? 0.0 : r3 * 0.001;
        mdPeriodMax[1] = mdPeriodMax[1] > m2 ? mdPeriodMax[1] : m2;
        mdPeriodMax[2] = mdPeriodMax[2] > m3 ? mdPeriodMax[2] : m3;
    } else {
        mdPeriodMax[1] = mdPeriodMax[2] = 0.0;
    }
    assign(FijukVars::kCodeMDMX1 + 1, m2);
    assign(FijukVars::kCodeMDMX1 + 2, m3);
}

void XCDriverDeviceFIJUK::decodeHarmonics(int step, const XCModBusTransaction& a) {
    if (step <= 11) {
        const uint32_t p = static_cast<uint32_t>(step - 9);
        const int g = 500 + 30 * static_cast<int>(p);
        assign(FijukVars::kCodeARM1A1 + p, analyserU32(a, g) * 0.001);
        for (int k = 2; k <= 15; ++k)
            if (XCVSVariable* v =
                    findVariableByCode(FijukVars::kCodeARM1A1 + 3 * static_cast<uint32_t>(k - 1) + p))
                v->assignUInt(analyserU32(a, g + 2 * (k - 1)));
        return;
    }
    const uint32_t p = static_cast<uint32_t>(step - 12);
    const int g = 590 + 32 * static_cast<int>(p);
    for (int k = 16; k <= 31; ++k)
        if (XCVSVariable* v =
                findVariableByCode(FijukVars::kCodeARM1A1 + 3 * static_cast<uint32_t>(k - 1) + p))
            v->assignUInt(analyserU32(a, g + 2 * (k - 16)));
}

void XCDriverDeviceFIJUK::decodeStep(int step, const XCModBusTransaction& a) {
    switch (step) {
    case 0:
    case 2:
    case 4:
        decodePhaseBlock(step, a, step * 48, static_cast<uint32_t>(step) * 19);
        if (step == 4)
            finishReactive();
        break;
    case 1:
    case 3:
    case 5:
        decodeTotalBlock(step, a, (step - 1) * 48, static_cast<uint32_t>(step - 1) * 19);
        break;
    case 6:
    case 7:
        decodeDemandPhases(step, a);
        break;
    case 8:
        for (uint32_t n = 0; n < 2; ++n)
            if (XCVSVariable* v = findVariableByCode(FijukVars::kCodeDO1 + n))
                v->assignInt(a.getBit(static_cast<int>(n)) ? 1 : 0);
        break;
    default:
        decodeHarmonics(step, a);
        break;
    }
}

int XCDriverDeviceFIJUK::completedCycleStatus() {
    // The negative-demand mark of L1 stays until the next step 1 reads the
    // demand again.
    const int status = badPhase ? STATUS_BADPHASE : STATUS_OK;
    badPhase = false;
    return status;
}

const AnalyserOutputCoil* XCDriverDeviceFIJUK::outputCoils(size_t& count) const {
    count = 2;
    return kFijukOutputs;
}

// ------------------------------------------------------------ stored records

void XCDriverDeviceFIJUK::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    items.push_back({1, 320, -1.0});
    items.push_back({1, 321, -3.0});
    items.push_back({1, 307, distortionIsThd ? 0.0 : 1.0});
    items.push_back({1, 392, 1.0});
    items.push_back({1, 393, -3.0});
    if (hasMaxDemand)
        items.push_back({0, 391, static_cast<double>(mdQuantityCode)});
}

bool XCDriverDeviceFIJUK::snapshotValue(XCVSVariable* variable, double& value) {
    const uint32_t code = variable->getCode();
    if (code >= FijukVars::kCodeMDI1 && code < FijukVars::kCodeMDI) {
        if (!maxDemandByPhase || !hasMaxDemand)
            return false;
        value = mdPeriodMax[code - FijukVars::kCodeMDI1];
        return true;
    }
    if (code == FijukVars::kCodeMDI) {
        if (!hasMaxDemand)
            return false;
        value = mdPeriodMax[3];
        return true;
    }
    return XCDriverDeviceAnalyser::snapshotValue(variable, value);
}

void XCDriverDeviceFIJUK::beforeStoreTime() {
    if (!hasMaxDemand || mdWindowKind != 2)
        return;
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    for (uint32_t p = 0; p < 4; ++p) {
        assign(FijukVars::kCodeMDI1 + p, mdPeriodMax[p]);
        assign(FijukVars::kCodeMDMX1 + p, mdPeriodMax[p]);
    }
}

int XCDriverDeviceFIJUK::backupCurrentStdFile() {
    if (!storeEnabled || !newData)
        return 0;
    wchar_t path[1024];
    path[0] = 0;
    XCDateTime now;
    now.setToNowUtc();
    getDataFilePath(path, 1024, now, kStdKind);
    if (!path[0])
        return 0;
    return XCStdFile::backupFile(XCWString(path)) ? 1 : 0;
}

// ------------------------------------------------------------ device requests

int XCDriverDeviceFIJUK::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                   XmlDocument* document) {
    if (!document)
        return REQUEST_NO_ANSWER;
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* info = root->addChild(L"information");
    XmlNode* ratios = root->addChild(L"transformationRelation");
    XmlNode* demand = root->addChild(L"maxDemand");
    fijukProgress(progress, 0);

    int v = 0;
    bool f = false;
    if (!readSetupFirmware(line, info, v, f))
        return REQUEST_NO_ANSWER;
    fijukProgress(progress, 1);

    XCModBusTransaction bits(40, 0);
    AnalyserCapabilities caps;
    if (!readSetupCapabilities(line, bits, v, f, caps))
        return REQUEST_NO_ANSWER;
    const wchar_t* model = L"UNKNOWN";
    if (bits.isBitSetMsbFirst(kFijukSeriesIIIBit))
        model = seriesCode == 353 || seriesCode == 315 ? L"GOZU3III" : L"FIJUKIII";
    else if (bits.isBitSetMsbFirst(kFijukGozuBit))
        model = L"GOZUIII";
    info->setChildText(L"model", model);
    const wchar_t* special = L"STANDARD";
    if (bits.isBitSetMsbFirst(10077))
        special = L"B";
    else if (bits.isBitSetMsbFirst(10078))
        special = L"BC";
    else if (bits.isBitSetMsbFirst(10004))
        special = L"D";
    info->setChildText(L"special", special);
    const unsigned relays = putSetupInputs(info, ratios, bits, caps);
    const bool delayOff = bits.isBitSetMsbFirst(kFijukDelayOffBit);
    info->setChildText(L"hasDelayOff", setupFlag(delayOff));
    const bool deviceHasDemand = caps[AnalyserMaxDemand];
    info->setChildText(L"hasMaxDemand", setupFlag(deviceHasDemand));
    info->setChildText(L"hasAlarmsL123", setupFlag(caps[AnalyserAlarmsL123]));
    info->setChildText(L"hasNeutralCurrent", setupFlag(caps[AnalyserNeutralCurrent]));
    demand->setChildText(L"byPhaseAllowed", setupFlag(caps[AnalyserDemandByPhase]));
    demand->setChildText(L"currentByPhaseAllowed", setupFlag(seriesCode == 353 || v <= 702));
    demand->setChildText(L"currentIIIAllowed", setupFlag(caps[AnalyserDemandCurrentIII]));
    demand->setChildText(L"slicingWindowAllowed", setupFlag(caps[AnalyserSlicingWindow]));
    fijukProgress(progress, 2);

    // The device password never leaves the driver: the document says only
    // whether one is set, and a document written back without one keeps it.
    if (!readSetupPassword(line, info))
        return REQUEST_NO_ANSWER;
    fijukProgress(progress, 3);

    if (!readSetupRatios(line, ratios, info, kFijukRatioFields, fijukCount(kFijukRatioFields)))
        return REQUEST_NO_ANSWER;
    fijukProgress(progress, 4);

    std::vector<uint16_t> block;

    if (relays) {
        XmlNode* alarms = root->addChild(L"alarms");
        const AnalyserSetupGroup& g = kFijukAlarmGroups[delayOff ? 1 : 0];
        for (int n = 0; n < 2; ++n) {
            if ((relays & (1u << n)) && !readSetupEntry(line, alarms, L"alarm", g, n, block))
                return REQUEST_NO_ANSWER;
            fijukProgress(progress, 5 + n);
        }
    }

    if (setupIsTrue(info, L"hasMaxDemand")) {
        if (!readSetupRegisters(line, 1250, 2, block))
            return REQUEST_NO_ANSWER;
        putSetupFields(demand, block, kFijukDemandFields, fijukCount(kFijukDemandFields));
    }
    fijukProgress(progress, 7);
    return REQUEST_DONE;
}

int XCDriverDeviceFIJUK::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                    XmlDocument* document) {
    XmlNode* root = document ? document->getRoot() : nullptr;
    if (!root)
        return REQUEST_BAD_DOCUMENT;
    // A value its register cannot hold is refused before anything is
    // written, rather than cut to the register's width.
    if (!fijukDocumentFits(root))
        return REQUEST_BAD_DOCUMENT;
    XmlDocument emptyDocument;
    XmlNode* emptyElement = emptyDocument.createRoot(L"none");
    XmlNode* info = root->findNode(L"information");
    XmlNode* ratios = root->findNode(L"transformationRelation");
    XmlNode* demand = root->findNode(L"maxDemand");

    fijukProgress(progress, 0);
    std::vector<uint16_t> block;
    if (!readSetupRegisters(line, 1100, 6, block))
        return REQUEST_NO_ANSWER;
    fijukProgress(progress, 1);
    takeSetupFields(ratios ? ratios : emptyElement, block, kFijukRatioFields, fijukCount(kFijukRatioFields));
    block[5] = setupIsTrue(info, L"distortionIsTHD") ? 0 : 0x0100;
    if (!writeSetupRegisters(line, 1100, block))
        return REQUEST_NO_ANSWER;
    fijukProgress(progress, 2);

    if (setupIsTrue(info, L"hasMaxDemand")) {
        block.assign(2, 0);
        takeSetupFields(demand ? demand : emptyElement, block, kFijukDemandFields,
                        fijukCount(kFijukDemandFields));
        if (!writeSetupRegisters(line, 1250, block))
            return REQUEST_NO_ANSWER;
        applyMaxDemandSetup(root);
    }
    fijukProgress(progress, 3);

    // A device with delay-off keeps its alarm in seven registers: the off
    // delay in the sixth and the variable code in the seventh.
    const XmlNode* alarms = root->findNode(L"alarms");
    if (alarms) {
        const AnalyserSetupGroup& g = kFijukAlarmGroups[setupIsTrue(info, L"hasDelayOff") ? 1 : 0];
        for (int n = 0; n < 2; ++n) {
            const XmlNode* entry = const_cast<XmlNode*>(alarms)->findNodeFormat(g.entry, n);
            if (entry) {
                block.assign(static_cast<size_t>(g.registers), 0);
                takeSetupFields(entry, block, g.fields, g.fieldCount);
                if (!writeSetupRegisters(line, g.first + g.stride * n, block))
                    return REQUEST_NO_ANSWER;
            }
            fijukProgress(progress, 4 + n);
        }
    } else {
        fijukProgress(progress, 6);
    }

    if (!writeSetupPassword(line, info))
        return REQUEST_NO_ANSWER;
    fijukProgress(progress, alarms ? 6 : 7);

    sendCommandCoilOnce(line, 2000);
    fijukProgress(progress, 7);
    markChanged();
    return REQUEST_DONE;
}

void XCDriverDeviceFIJUK::applyMaxDemandSetup(const XmlNode* root) {
    if (identifyFirst || !root)
        return;
    unsigned code = 0;
    const XmlNode* demand = root->findNode(L"maxDemand");
    if (demand)
        parseSetupNumber(demand, L"varCode", AnalyserU16, 0, code);
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    const bool hadDemand = hasMaxDemand;
    XCVSVariable* mdi1 = findVariableByCode(FijukVars::kCodeMDI1);
    const bool phaseWasEnabled = mdi1 && mdi1->getEnabled();
    uint32_t unitSource = 0;
    if (hasMaxDemand) {
        switch (code) {
        case 0:
            hasMaxDemand = false;
            break;
        case 2:
            maxDemandByPhase = firmwareVersion > 510;
            if (seriesCode == 353 && firmwareVersion <= 702)
                maxDemandByPhase = hasMaxDemand = false;
            mdQuantityCode = 11;
            unitSource = 6; // AI1
            break;
        case 34:
            mdQuantityCode = 45;
            unitSource = 9; // VAI1
            break;
        case 36:
            mdQuantityCode = 11;
            unitSource = 6;
            break;
        default:
            mdQuantityCode = 12;
            unitSource = 13; // API1
            break;
        }
    }
    applyMaxDemandVariables(unitSource);
    const bool changed = (mdi1 && mdi1->getEnabled()) != phaseWasEnabled;
    values.unlock();
    if (changed || hasMaxDemand != hadDemand)
        backupCurrentStdFile();
}

const AnalyserHistoryTable* XCDriverDeviceFIJUK::historyTable() const {
    // The energy counters with their beginning (+ 3) and end (+ 6)
    // readings; the current harmonics to order 31; counters of nine
    // decimal digits.
    static const AnalyserHistoryTable table = {
        FijukVars::kMaximaOffset,
        analyserThreePhaseDerivedRows(),
        {{FijukVars::kCodeAE, FijukVars::kCodeAE + 3, FijukVars::kCodeAE + 6},
         {FijukVars::kCodeCE, FijukVars::kCodeCE + 3, FijukVars::kCodeCE + 6},
         {FijukVars::kCodeIE, FijukVars::kCodeIE + 3, FijukVars::kCodeIE + 6}},
        {{FijukVars::kCodeARMA1, FijukVars::kCodeARM1A1, 31}},
        999999999.0};
    return &table;
}
