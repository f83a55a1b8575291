#include "drivers/panel_analysers/XCDriverDeviceFUDEX.h"

#include <cstdlib>
#include <cwchar>

#include "datafiles/XCStdFile.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/DriverSettings.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/panel_analysers/XCDriverVarsDeviceFUDEX.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/PasswordScrambling.h"
#include "foundation/sys/SerialSpeeds.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/XCSafeFormat.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceFUDEX FudexVars;

// The poll cycle: the phase and network halves of the instantaneous,
// maxima and minima blocks (0 to 5), their extra registers (6 to 8), the
// current (9 to 11) and voltage (12 to 14) harmonics of the three phases,
// then the relays (15). Steps whose answer a maximum/minimum reset would
// make stale wait for it.
const AnalyserReadStep kFudexSteps[] = {
    {4, 0, 40, 0, false},   {4, 40, 34, 0, true},   {4, 96, 40, 1, true},   {4, 136, 34, 1, true},
    {4, 192, 40, 2, true},  {4, 232, 34, 2, true},  {4, 74, 22, 0, true},   {4, 170, 12, 1, true},
    {4, 266, 12, 2, true},  {4, 500, 30, 0, false}, {4, 530, 30, 0, true},  {4, 560, 30, 0, true},
    {4, 686, 30, 0, false}, {4, 716, 30, 0, false}, {4, 746, 30, 0, false}, {1, 0, 0, 0, false},
};

const AnalyserOutputCoil kFudexOutputs[] = {{FudexVars::kCodeDO1, 0}, {FudexVars::kCodeDO2, 1}};

// The family's serial numbers: 263..., 398... (FUDEX), 409... (KIGIR) and
// 310... (BERED).
const AnalyserIdentity kFudexIdentity = {10000, 2630000000u, 4099999999u, 10000, 96};

const AnalyserCapabilityBit kFudexCapabilityBits[] = {{AnalyserRelay1, 10003}, {AnalyserRelay2, 10002}};

const int kFudexHarmonicsBit = 10087;
const int kFudexSubCodeBit = 10088;

// The compact analyser of another family that request 60 reports.
const uint32_t kBatolFirst = 1170000000u;
const uint32_t kBatolLast = 1179999999u;

const AnalyserSetupField kFudexRatioFields[] = {{L"primaryVoltage", 0, AnalyserU32, 1},
                                                {L"secondaryVoltage", 2, AnalyserU16, 1},
                                                {L"primaryCurrent", 3, AnalyserU16, 5}};
const AnalyserSetupField kFudexBacklightField[] = {{L"backlightTime", 5, AnalyserLow8, 0}};
const AnalyserSetupField kFudexDemandFields[] = {{L"varCode", 0, AnalyserU16, 0},
                                                 {L"period", 1, AnalyserU16, 0}};
// An alarm: maximum, minimum, delay, and the variable code in the high byte
// of its sixth register.
const AnalyserSetupField kFudexAlarmFields[] = {{L"varCode", 5, AnalyserHigh8, 0},
                                                {L"max", 0, AnalyserU32, 0},
                                                {L"min", 2, AnalyserU32, 0},
                                                {L"delay", 4, AnalyserU16, 0}};
const AnalyserSetupGroup kFudexAlarmGroup = {L"alarms",
                                             L"alarm?num=%d?",
                                             2,
                                             1150,
                                             50,
                                             6,
                                             kFudexAlarmFields,
                                             sizeof kFudexAlarmFields / sizeof kFudexAlarmFields[0],
                                             -1};

template <size_t N> size_t fudexCount(const AnalyserSetupField (&)[N]) {
    return N;
}

const wchar_t* fudexFlag(bool value) {
    return value ? L"T" : L"F";
}

bool fudexIsTrue(const XmlNode* node, const wchar_t* path) {
    if (!node)
        return false;
    XCWString text;
    node->getChildText(text, path, L"");
    return text.equals(L"T");
}

void fudexProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress)
        progress->setPercentDone(percent);
}

std::vector<AnalyserUnitEntry> fudexUnitTable() {
    std::vector<uint32_t> harmonics;
    for (uint32_t code = FudexVars::kCodeARM1A1 + 3; code < FudexVars::kCodeARM1V1; ++code)
        harmonics.push_back(code);
    for (uint32_t code = FudexVars::kCodeARM1V1 + 3; code < FudexVars::kCodeDO1; ++code)
        harmonics.push_back(code);
    const uint32_t a = FudexVars::kCodeARM1A1, v = FudexVars::kCodeARM1V1;
    return {
        {L"V", false, {0, 1, 2, 3, 4, 5}, {v, v + 1, v + 2}},
        {L"A", false, {6, 7, 8, 9, FudexVars::kCodeANI}, {a, a + 1, a + 2}},
        {L"D", true, {52, 53, 54, 55, 56, 57}, {}},
        {L"HZ", true, {FudexVars::kCodeHZI}, {}},
        {L"AP-VA", false, {10, 11, 12, 13, 14, 15, 16, 17, 31, 32, 33, 34, 35, 36, 37, 38}, {}},
        {L"CP-IP", false, {18, 19, 20, 21, 22, 23, 24, 25, 39, 40, 41, 42, 43, 44, 45, 46}, {}},
        {L"AI1", true, {FudexVars::kCodeAII1}, {}},
        {L"AE", false, {}, {FudexVars::kCodeAE, FudexVars::kCodeNAE}},
        {L"CE-IE",
         false,
         {},
         {FudexVars::kCodeCE, FudexVars::kCodeIE, FudexVars::kCodeNCE, FudexVars::kCodeNIE}},
        {L"VAE", false, {}, {FudexVars::kCodeVAE, FudexVars::kCodeNVAE}},
        {L"ARM", true, {}, harmonics},
    };
}

// The document's password restored from its scrambled form: true with a
// 16-bit number, or true leaving `out` alone when the document has none;
// false for a text that is no scrambled 16-bit number.
bool fudexRestorePassword(const XmlNode* info, unsigned& out) {
    XCWString text;
    info->getChildText(text, L"password", L"");
    if (text.isEmpty())
        return true;
    if (text.length() > 127)
        return false;
    wchar_t buffer[128];
    std::wcsncpy(buffer, text.data(), 127);
    buffer[127] = 0;
    if (!unscrambleHexText(buffer, 128))
        return false;
    XmlDocument probe;
    probe.createRoot(L"p")->setChildText(L"v", buffer);
    XCWString restored;
    probe.getRoot()->getChildText(restored, L"v", L"");
    if (restored.isEmpty())
        return false;
    return XCDriverDeviceAnalyser::parseSetupNumber(probe.getRoot(), L"v", AnalyserU16, 0, out);
}

// The five speeds (speed codes, 0 for none) that the device-type detection
// tries in turn: those of 19200, 9600 and 4800 bit/s that the program's
// baud search allows; when it allows none of the three, or the program
// keeps no such switches, 19200, 9600, 4800, 2400 and 1200 bit/s.
void fudexDetectionSpeeds(int (&speeds)[5]) {
    static const int kAll[5] = {14, 13, 12, 11, 9};
    for (int i = 0; i < 5; ++i)
        speeds[i] = kAll[i];
    const DriverSettings* settings = DriverSettings::getInstance();
    bool enabled[DriverSettings::kBaudSearchSpeeds] = {};
    if (!settings || !settings->getBaudSearchSpeeds(enabled) || !(enabled[0] || enabled[1] || enabled[2]))
        return;
    // Switch 2 is 19200, 1 is 9600, 0 is 4800 bit/s.
    for (int i = 0; i < 3; ++i)
        speeds[i] = enabled[2 - i] ? kAll[i] : 0;
    speeds[3] = speeds[4] = 0;
}

// Whether every value of the document fits its register; checked before
// anything is written.
bool fudexDocumentFits(const XmlNode* root) {
    const XmlNode* info = root->findNode(L"information");
    const XmlNode* ratios = root->findNode(L"transformationRelation");
    if (ratios &&
        !XCDriverDeviceAnalyser::checkSetupFields(ratios, kFudexRatioFields, fudexCount(kFudexRatioFields)))
        return false;
    if (info && !XCDriverDeviceAnalyser::checkSetupFields(info, kFudexBacklightField,
                                                          fudexCount(kFudexBacklightField)))
        return false;
    const XmlNode* demand = root->findNode(L"maxDemand");
    if (demand &&
        !XCDriverDeviceAnalyser::checkSetupFields(demand, kFudexDemandFields, fudexCount(kFudexDemandFields)))
        return false;
    unsigned password = 0;
    if (info && !fudexRestorePassword(info, password))
        return false;
    return XCDriverDeviceAnalyser::checkSetupGroups(root, &kFudexAlarmGroup, 1, nullptr);
}

} // namespace

XCDriverDevice* createDriverDeviceFUDEX(int variant) {
    return new XCDriverDeviceFUDEX(variant);
}

XCDriverDeviceFUDEX::XCDriverDeviceFUDEX(int variant)
    : XCDriverDeviceAnalyser(new XCDriverVarsDeviceFUDEX()), variant(variant), distortionIsThd(true),
      maxDemandByPhase(false), hasHarmonics(false), mdQuantityCode(12), digitalOutputCount(0), modelCode(0) {
    for (int p = 0; p < 3; ++p)
        maxReactive[p] = maxReactiveExport[p] = minReactive[p] = minReactiveExport[p] = 0;
    for (int i = 0; i < 4; ++i)
        mdPeriodMax[i] = nmdPeriodMax[i] = 0.0;
    // FUDEX itself has no temperature input.
    if (variant == 0)
        for (uint32_t kind = 0; kind < 3; ++kind)
            enableCode(FudexVars::kCodeAII1 + FudexVars::kMaximaOffset * kind, false);
}

XCDriverDeviceFUDEX::~XCDriverDeviceFUDEX() {}

const wchar_t* XCDriverDeviceFUDEX::getType() const {
    return variant == 0 ? L"FUDEX" : variant == 1 ? L"KIGIR" : L"BERED";
}

// ------------------------------------------------------------ configuration

int XCDriverDeviceFUDEX::loadConfig(const XmlNode* element) {
    return loadDistortionAndWindow(element, distortionIsThd);
}

int XCDriverDeviceFUDEX::saveConfig(XmlNode* element) const {
    return saveDistortionAndWindow(element, distortionIsThd);
}

int XCDriverDeviceFUDEX::start() {
    XCDriverDeviceAnalyser::start();
    for (int p = 0; p < 3; ++p)
        maxReactive[p] = minReactiveExport[p] = 0;
    resetMaxMinPending = false;
    resetMaxDemandPending = false;
    setSelectionFlagBits(0, 2, 3, 4, 5, 6, 7, -1);
    return 1;
}

bool XCDriverDeviceFUDEX::resetVariable(VariableHandle handle) {
    if (!XCDriverDevice::resetVariable(handle))
        return false;
    const uint32_t code = handleCode(handle);
    const bool secondWord = (handle >> 32) != 0;
    if (!secondWord && code >= FudexVars::kCodeMDI1 && code <= FudexVars::kCodeNMDMX) {
        if (hasMaxDemand)
            resetMaxDemandPending = true;
    } else {
        resetMaxMinPending = true;
    }
    return true;
}

const AnalyserUnitEntry* XCDriverDeviceFUDEX::unitEntries(size_t& count) const {
    static const std::vector<AnalyserUnitEntry> table = fudexUnitTable();
    count = table.size();
    return table.data();
}

void XCDriverDeviceFUDEX::conditionalUnitCodes(const AnalyserUnitEntry& entry,
                                               std::vector<uint32_t>& codes) const {
    if (!hasMaxDemand)
        return;
    // Demand on current (11) takes the current unit; on apparent (45) or
    // active (12) power the power unit.
    const bool current = std::wcscmp(entry.name, L"A") == 0;
    const bool power = std::wcscmp(entry.name, L"AP-VA") == 0;
    if (!(current && mdQuantityCode == 11) && !(power && (mdQuantityCode == 45 || mdQuantityCode == 12)))
        return;
    for (uint32_t first : {uint32_t(FudexVars::kCodeMDI1), uint32_t(FudexVars::kCodeMDMX1),
                           uint32_t(FudexVars::kCodeNMDI1), uint32_t(FudexVars::kCodeNMDMX1)}) {
        if (maxDemandByPhase)
            for (uint32_t phase = 0; phase < 3; ++phase)
                codes.push_back(first + phase);
        else
            codes.push_back(first + 3);
    }
}

// ------------------------------------------------------------ identification

bool XCDriverDeviceFUDEX::isVariantModel(int variant, int modelCode) {
    switch (modelCode) {
    case 263:
    case 398:
        return variant == 0;
    case 409:
        return variant == 1;
    case 310:
        return variant != 0 && variant != 1;
    default:
        return false;
    }
}

bool XCDriverDeviceFUDEX::isModelSerialNumber(uint32_t serial) const {
    const uint32_t series = serial / 10000000u;
    if (series == 398 || series == 263 || series == 409 || series == 310)
        return true;
    return variant == 0 && serial >= kBatolFirst && serial <= kBatolLast;
}

const AnalyserIdentity& XCDriverDeviceFUDEX::identity() const {
    return kFudexIdentity;
}

const AnalyserCapabilityBit* XCDriverDeviceFUDEX::capabilityBits(size_t& count) const {
    count = sizeof kFudexCapabilityBits / sizeof kFudexCapabilityBits[0];
    return kFudexCapabilityBits;
}

bool XCDriverDeviceFUDEX::decodeDemandCode(unsigned code, bool writer, uint32_t& unitSource) {
    maxDemandByPhase = false;
    unitSource = 0;
    switch (code) {
    case 2:
        maxDemandByPhase = true;
        mdQuantityCode = 11;
        unitSource = 6; // AI1
        return true;
    case 16:
        mdQuantityCode = 12;
        unitSource = FudexVars::kCodeAPI1;
        return true;
    case 34:
        mdQuantityCode = 45;
        unitSource = FudexVars::kCodeVAI1;
        return true;
    case 36:
        mdQuantityCode = 11;
        unitSource = 6;
        return true;
    case 0:
        return false;
    default:
        // The set-up writer takes any other code as active power.
        if (!writer)
            return false;
        mdQuantityCode = 12;
        unitSource = FudexVars::kCodeAPI1;
        return true;
    }
}

void XCDriverDeviceFUDEX::applyMaxDemandVariables(uint32_t unitSource) {
    for (uint32_t first : {uint32_t(FudexVars::kCodeMDI1), uint32_t(FudexVars::kCodeMDMX1),
                           uint32_t(FudexVars::kCodeNMDI1), uint32_t(FudexVars::kCodeNMDMX1)}) {
        for (uint32_t p = 0; p < 3; ++p)
            enableCode(first + p, hasMaxDemand && maxDemandByPhase);
        enableCode(first + 3, hasMaxDemand && !maxDemandByPhase);
    }
    if (hasMaxDemand)
        takeMaxDemandFormat(unitSource, FudexVars::kCodeMDI1, FudexVars::kCodeNMDMX);
}

bool XCDriverDeviceFUDEX::identify(XCDriverConnection* line, bool presenceOnly) {
    hasHarmonics = false;
    uint32_t serial = 0;
    if (!readSerialNumber(line, kFudexIdentity.serialAddress, serial, 1))
        return false;
    if (presenceOnly)
        return true;
    modelCode = static_cast<int>(serial / 10000000u);
    if (!isVariantModel(variant, modelCode)) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    XCModBusTransaction firmware(40, 0);
    if (!readRegistersWithRetry(firmware, line, stationNumber, 1400, 3, 4, 1))
        return false;
    XCModBusTransaction bits(40, 0);
    if (!readBitsWithRetry(bits, line, stationNumber, kFudexIdentity.capabilityAddress,
                           kFudexIdentity.capabilityCount, 1, 1))
        return false;
    if ((modelCode == 263 || modelCode == 398) && bits.getBitsValue(kFudexSubCodeBit, 8) != 2) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    XCModBusTransaction md(40, 0);
    if (!readRegistersWithRetry(md, line, stationNumber, 1250, 2, 4, 1))
        return false;

    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return false;
    AnalyserCapabilities caps;
    findCapabilities(&bits, 0, false, caps);
    digitalOutputCount = (caps[AnalyserRelay1] ? 1 : 0) + (caps[AnalyserRelay2] ? 1 : 0);
    enableCode(FudexVars::kCodeDO1, caps[AnalyserRelay1]);
    enableCode(FudexVars::kCodeDO2, caps[AnalyserRelay2]);
    hasHarmonics = bits.isBitSetMsbFirst(kFudexHarmonicsBit);
    for (uint32_t c = FudexVars::kCodeARM1A1; c < FudexVars::kCodeDO1; ++c)
        enableCode(c, hasHarmonics);
    for (uint32_t c = FudexVars::kCodeARMA1; c <= FudexVars::kLastCode; ++c)
        enableCode(c, hasHarmonics);
    uint32_t unitSource = 0;
    hasMaxDemand = decodeDemandCode(md.getRegister(1250), false, unitSource);
    applyMaxDemandVariables(unitSource);
    values.unlock();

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

int XCDriverDeviceFUDEX::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    uint32_t serial = 0;
    if (!readSerialNumber(line, kFudexIdentity.serialAddress, serial, 4))
        return REQUEST_NO_ANSWER;
    const int model = static_cast<int>(serial / 10000000u);
    if (!isVariantModel(variant, model))
        return REQUEST_OTHER_DEVICE;
    // The set-up document names the model of the device just checked, also
    // before the first identification.
    modelCode = model;
    if (model != 263 && model != 398)
        return REQUEST_DONE;
    XCModBusTransaction bits(40, 0);
    if (!readBitsWithRetry(bits, line, stationNumber, kFudexIdentity.capabilityAddress,
                           kFudexIdentity.capabilityCount, 1, 3))
        return REQUEST_NO_ANSWER;
    return bits.getBitsValue(kFudexSubCodeBit, 8) == 2 ? REQUEST_DONE : REQUEST_OTHER_DEVICE;
}

bool XCDriverDeviceFUDEX::isBaudRateSupported(int speedCode) const {
    return speedCode == 9 || (speedCode >= 11 && speedCode <= 14);
}

int XCDriverDeviceFUDEX::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    return setAnalyserBaudRate(line, newStation, speedCode);
}

// ------------------------------------------------------------ poll cycle

const AnalyserReadStep* XCDriverDeviceFUDEX::readSteps(int& count) const {
    count = static_cast<int>(sizeof kFudexSteps / sizeof kFudexSteps[0]);
    return kFudexSteps;
}

bool XCDriverDeviceFUDEX::stepVisited(int step) const {
    return step < 9 || step > 14 || hasHarmonics;
}

int XCDriverDeviceFUDEX::stepCount(int step) const {
    if (step == 15)
        return variant == 0 ? 5 : 8;
    return XCDriverDeviceAnalyser::stepCount(step);
}

bool XCDriverDeviceFUDEX::resetPending() const {
    if (!resetMaxMinPending.load())
        return false;
    // Steps 1 and 6 read maximum demand, which the reset clears as well.
    const int step = getPollStepIndex();
    return (step != 1 && step != 6) || hasMaxDemand;
}

void XCDriverDeviceFUDEX::assign(uint32_t code, double value) {
    if (XCVSVariable* v = findVariableByCode(code))
        v->assignDouble(value);
}

double XCDriverDeviceFUDEX::current(uint32_t code) {
    double value = 0.0;
    if (XCVSVariable* v = findVariableByCode(code))
        v->getValueDouble(value);
    return value;
}

void XCDriverDeviceFUDEX::decodePhaseBlock(int step, const XCModBusTransaction& a, int t, uint32_t o) {
    for (int k = 1; k <= 3; ++k) {
        const int l = t + 10 * (k - 1);
        const uint32_t p = static_cast<uint32_t>(k - 1);
        assign(p + o, analyserU32(a, l) * 0.1);
        assign(6 + p + o, analyserU32(a, l + 2) * 0.001);
        const int32_t power = analyserS32(a, l + 4);
        const int32_t reactive = analyserS32(a, l + 6);
        const double pf = analyserS32(a, l + 8) * 0.01;
        const double apparent = current(p + o) * current(6 + p + o) * 0.001;
        const bool exported = power < 0;
        if (!exported) {
            assign(FudexVars::kCodeAPI1 + p + o, power * 0.001);
            for (uint32_t c :
                 {FudexVars::kCodeNAPI1, FudexVars::kCodeNIPI1, FudexVars::kCodeNCPI1, FudexVars::kCodeNPFI1})
                assign(c + p + o, 0.0);
            assign(FudexVars::kCodePFI1 + p + o, pf);
        } else {
            assign(FudexVars::kCodeNAPI1 + p + o, -static_cast<double>(power) * 0.001);
            for (uint32_t c :
                 {FudexVars::kCodeAPI1, FudexVars::kCodeIPI1, FudexVars::kCodeCPI1, FudexVars::kCodePFI1})
                assign(c + p + o, 0.0);
            assign(FudexVars::kCodeNPFI1 + p + o, pf);
        }
        if (variant == 0) {
            assign((exported ? FudexVars::kCodeNVAI1 : FudexVars::kCodeVAI1) + p + o, apparent);
            assign((exported ? FudexVars::kCodeVAI1 : FudexVars::kCodeNVAI1) + p + o, 0.0);
        }
        // Reactive power is signed on the device: negative capacitive,
        // positive inductive.
        if (step == 0) {
            const uint32_t cp = exported ? FudexVars::kCodeNCPI1 : FudexVars::kCodeCPI1;
            const uint32_t ip = exported ? FudexVars::kCodeNIPI1 : FudexVars::kCodeIPI1;
            assign(cp + p, reactive < 0 ? -static_cast<double>(reactive) * 0.001 : 0.0);
            assign(ip + p, reactive < 0 ? 0.0 : reactive * 0.001);
        } else if (step == 2) {
            maxReactive[p] = exported ? 0 : reactive;
            maxReactiveExport[p] = exported ? reactive : 0;
        } else {
            minReactive[p] = exported ? 0 : reactive;
            minReactiveExport[p] = exported ? reactive : 0;
        }
    }
    const bool totalExported = analyserS32(a, t + 30) < 0;
    const double cos = analyserS32(a, t + 36) * 0.01;
    const double pf = analyserS32(a, t + 38) * 0.01;
    assign(FudexVars::kCodePFI + o, totalExported ? 0.0 : pf);
    assign(FudexVars::kCodeNPFI + o, totalExported ? pf : 0.0);
    assign(FudexVars::kCodeCOSI + o, totalExported ? 0.0 : cos);
    assign(FudexVars::kCodeNCOSI + o, totalExported ? cos : 0.0);
}

void XCDriverDeviceFUDEX::finishReactive() {
    const uint32_t mx = FudexVars::kMaximaOffset, mn = FudexVars::kMinimaOffset;
    struct Side {
        const int32_t* maxima;
        const int32_t* minima;
        uint32_t cp;
        uint32_t ip;
    };
    const Side sides[2] = {
        {maxReactive, minReactive, FudexVars::kCodeCPI1, FudexVars::kCodeIPI1},
        {maxReactiveExport, minReactiveExport, FudexVars::kCodeNCPI1, FudexVars::kCodeNIPI1}};
    for (const Side& s : sides)
        for (uint32_t p = 0; p < 3; ++p) {
            const int32_t maxR = s.maxima[p], minR = s.minima[p];
            if (maxR >= 0) {
                assign(s.ip + p + mx, maxR * 0.001);
                assign(s.cp + p + mx, 0.0);
            } else {
                assign(s.ip + p + mx, 0.0);
                assign(s.cp + p + mn, -static_cast<double>(maxR) * 0.001);
            }
            if (minR >= 0) {
                assign(s.ip + p + mn, minR * 0.001);
                assign(s.cp + p + mn, 0.0);
            } else {
                assign(s.ip + p + mn, 0.0);
                assign(s.cp + p + mx, -static_cast<double>(minR) * 0.001);
                if (maxR >= 0)
                    assign(s.cp + p + mn, 0.0);
            }
        }
    // The totals of every block receive the instantaneous total once a
    // cycle; the maxima and minima keep its extremes by aggregation.
    for (uint32_t first : {FudexVars::kCodeAPI1, FudexVars::kCodeCPI1, FudexVars::kCodeIPI1,
                           FudexVars::kCodeNAPI1, FudexVars::kCodeNCPI1, FudexVars::kCodeNIPI1}) {
        const double total = current(first) + current(first + 1) + current(first + 2);
        for (uint32_t block = 0; block < 3; ++block)
            assign(first + 3 + FudexVars::kMaximaOffset * block, total);
    }
}

void XCDriverDeviceFUDEX::decodeNetworkBlock(int step, const XCModBusTransaction& a, int t, uint32_t o) {
    assign(FudexVars::kCodeHZI + o, analyserU32(a, t + 40) * 0.1);
    for (uint32_t i = 0; i < 3; ++i) {
        const int r = t + 2 * static_cast<int>(i);
        assign(3 + i + o, analyserU32(a, r + 42) * 0.1);
        assign(FudexVars::kCodeDVI1 + i + o, analyserU32(a, r + 48) * 0.1);
        assign(FudexVars::kCodeDAI1 + i + o, current(6 + i + o) == 0.0 ? 0.0 : analyserU32(a, r + 54) * 0.1);
    }
    if (step == 1) {
        assign(FudexVars::kCodeAE, analyserU32(a, 60) * 0.001);
        assign(FudexVars::kCodeIE, analyserU32(a, 62) * 0.001);
        assign(FudexVars::kCodeCE, analyserU32(a, 64) * 0.001);
    }
    const int32_t apparent = analyserS32(a, t + 66);
    assign(FudexVars::kCodeVAI + o, apparent < 0 ? 0.0 : apparent * 0.001);
    assign(FudexVars::kCodeNVAI + o, apparent < 0 ? -static_cast<double>(apparent) * 0.001 : 0.0);
    if ((step == 1 || step == 3) && hasMaxDemand)
        decodeDemandFirst(step, analyserS32(a, t + 68));
    assign(9 + o, analyserU32(a, t + 70) * 0.001);
    assign(FudexVars::kCodeANI + o, analyserU32(a, t + 72) * 0.001);
}

void XCDriverDeviceFUDEX::decodeDemandFirst(int step, int32_t raw) {
    const bool fixed = mdWindowKind == 2;
    // With maximum demand by phase the value is L1's, else the three-phase.
    const uint32_t own = maxDemandByPhase ? 0 : 3;
    const uint32_t other = maxDemandByPhase ? 3 : 0;
    const double value = raw < 0 ? -static_cast<double>(raw) * 0.001 : raw * 0.001;
    const bool exported = raw < 0;
    if (step == 1) {
        const uint32_t first = exported ? FudexVars::kCodeNMDI1 : FudexVars::kCodeMDI1;
        const uint32_t opposite = exported ? FudexVars::kCodeMDI1 : FudexVars::kCodeNMDI1;
        assign(first + own, value);
        assign(first + other, 0.0);
        assign(opposite, 0.0);
        assign(opposite + 3, 0.0);
        if (!exported) {
            if (fixed) {
                mdPeriodMax[own] = value;
                mdPeriodMax[other] = 0.0;
                nmdPeriodMax[0] = nmdPeriodMax[3] = 0.0;
            }
        } else {
            mdPeriodMax[0] = mdPeriodMax[3] = 0.0;
            if (fixed) {
                nmdPeriodMax[own] = value;
                nmdPeriodMax[other] = 0.0;
            }
        }
        return;
    }
    if (fixed)
        return; // the maximum of a fixed window is the driver's own
    const uint32_t first = exported ? FudexVars::kCodeNMDMX1 : FudexVars::kCodeMDMX1;
    const uint32_t opposite = exported ? FudexVars::kCodeMDMX1 : FudexVars::kCodeNMDMX1;
    double* held = exported ? nmdPeriodMax : mdPeriodMax;
    assign(first + own, value);
    assign(first + other, 0.0);
    held[own] = held[own] > value ? held[own] : value;
    held[other] = 0.0;
    assign(opposite, 0.0);
    assign(opposite + 3, 0.0);
}

void XCDriverDeviceFUDEX::decodeDemandPhases(int step, const XCModBusTransaction& a) {
    const bool fixed = mdWindowKind == 2;
    const bool inUse = hasMaxDemand && maxDemandByPhase;
    if (step == 6) {
        for (uint32_t k = 1; k <= 2; ++k) {
            double value = 0.0, valueN = 0.0;
            if (inUse) {
                const int32_t raw = analyserS32(a, 82 + 2 * static_cast<int>(k - 1));
                value = raw < 0 ? 0.0 : raw * 0.001;
                valueN = raw < 0 ? -static_cast<double>(raw) * 0.001 : 0.0;
            }
            assign(FudexVars::kCodeMDI1 + k, value);
            assign(FudexVars::kCodeNMDI1 + k, valueN);
            if (fixed) {
                mdPeriodMax[k] = value;
                nmdPeriodMax[k] = valueN;
            }
        }
        return;
    }
    if (fixed)
        return; // the maximum of a fixed window is the driver's own
    for (uint32_t k = 1; k <= 2; ++k) {
        double value = 0.0, valueN = 0.0;
        if (inUse) {
            const int32_t raw = analyserS32(a, 178 + 2 * static_cast<int>(k - 1));
            value = raw < 0 ? 0.0 : raw * 0.001;
            valueN = raw < 0 ? -static_cast<double>(raw) * 0.001 : 0.0;
            if (raw < 0)
                nmdPeriodMax[k] = nmdPeriodMax[k] > valueN ? nmdPeriodMax[k] : valueN;
            else
                mdPeriodMax[k] = mdPeriodMax[k] > value ? mdPeriodMax[k] : value;
        } else {
            mdPeriodMax[k] = nmdPeriodMax[k] = 0.0;
        }
        assign(FudexVars::kCodeMDMX1 + k, value);
        assign(FudexVars::kCodeNMDMX1 + k, valueN);
    }
}

void XCDriverDeviceFUDEX::decodeExtraBlock(int step, const XCModBusTransaction& a, int t, uint32_t o) {
    if (variant != 0) {
        for (uint32_t p = 0; p < 3; ++p) {
            const int32_t raw = analyserS32(a, t + 74 + 2 * static_cast<int>(p));
            assign(FudexVars::kCodeVAI1 + p + o, raw < 0 ? 0.0 : raw * 0.001);
            assign(FudexVars::kCodeNVAI1 + p + o, raw < 0 ? -static_cast<double>(raw) * 0.001 : 0.0);
        }
        assign(FudexVars::kCodeAII1 + o, analyserU32(a, t + 80) * 0.1);
    }
    if (step == 6 || step == 7)
        decodeDemandPhases(step, a);
    if (step == 6) {
        const uint32_t codes[5] = {FudexVars::kCodeVAE, FudexVars::kCodeNAE, FudexVars::kCodeNIE,
                                   FudexVars::kCodeNCE, FudexVars::kCodeNVAE};
        for (int i = 0; i < 5; ++i)
            assign(codes[i], analyserU32(a, 86 + 2 * i) * 0.001);
    }
}

void XCDriverDeviceFUDEX::decodeHarmonics(int step, const XCModBusTransaction& a) {
    const bool voltage = step >= 12;
    const uint32_t p = static_cast<uint32_t>(voltage ? step - 12 : step - 9);
    const int t = (voltage ? 686 : 500) + 30 * static_cast<int>(p);
    const uint32_t first = (voltage ? FudexVars::kCodeARM1V1 : FudexVars::kCodeARM1A1) + p;
    assign(first, analyserU32(a, t) * (voltage ? 0.1 : 0.001));
    for (int n = 2; n <= 15; ++n)
        if (XCVSVariable* v = findVariableByCode(first + 3 * static_cast<uint32_t>(n - 1)))
            v->assignUInt(analyserU32(a, t + 2 * (n - 1)));
}

void XCDriverDeviceFUDEX::decodeStep(int step, const XCModBusTransaction& a) {
    switch (step) {
    case 0:
    case 2:
    case 4:
        decodePhaseBlock(step, a, step * 48, static_cast<uint32_t>(step / 2) * FudexVars::kMaximaOffset);
        if (step == 4)
            finishReactive();
        break;
    case 1:
    case 3:
    case 5:
        decodeNetworkBlock(step, a, (step - 1) * 48,
                           static_cast<uint32_t>((step - 1) / 2) * FudexVars::kMaximaOffset);
        break;
    case 6:
    case 7:
    case 8:
        decodeExtraBlock(step, a, (step - 6) * 96,
                         static_cast<uint32_t>(step - 6) * FudexVars::kMaximaOffset);
        break;
    case 15:
        assign(FudexVars::kCodeDO1, a.getBit(0) ? 1.0 : 0.0);
        if (XCVSVariable* v = findVariableByCode(FudexVars::kCodeDO2))
            if (v->getEnabled())
                v->assignDouble(a.getBit(1) ? 1.0 : 0.0);
        break;
    default:
        decodeHarmonics(step, a);
        break;
    }
}

const AnalyserOutputCoil* XCDriverDeviceFUDEX::outputCoils(size_t& count) const {
    count = 2;
    return kFudexOutputs;
}

// ------------------------------------------------------------ stored records

void XCDriverDeviceFUDEX::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    items.push_back({1, 320, -1.0});
    items.push_back({1, 321, -3.0});
    items.push_back({1, 307, distortionIsThd ? 0.0 : 1.0});
    items.push_back({1, 392, 1.0});
    items.push_back({1, 393, -3.0});
    if (hasMaxDemand)
        items.push_back({0, 391, static_cast<double>(mdQuantityCode)});
    XCVSVariable* temperature = findVariableByCode(FudexVars::kCodeAII1);
    if (temperature && temperature->getEnabled())
        items.push_back({1, 418, -1.0});
    items.push_back({1, 495, -2.0});
}

bool XCDriverDeviceFUDEX::snapshotValue(XCVSVariable* variable, double& value) {
    const uint32_t code = variable->getCode();
    for (int negative = 0; negative < 2; ++negative) {
        const uint32_t first = negative ? FudexVars::kCodeNMDI1 : FudexVars::kCodeMDI1;
        const double* held = negative ? nmdPeriodMax : mdPeriodMax;
        if (code >= first && code < first + 3) {
            if (!maxDemandByPhase || !hasMaxDemand)
                return false;
            value = held[code - first];
            return true;
        }
        if (code == first + 3) {
            if (!hasMaxDemand)
                return false;
            value = held[3];
            return true;
        }
    }
    return XCDriverDeviceAnalyser::snapshotValue(variable, value);
}

void XCDriverDeviceFUDEX::beforeStoreTime() {
    if (!hasMaxDemand || mdWindowKind != 2)
        return;
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    for (uint32_t i = 0; i < 4; ++i) {
        assign(FudexVars::kCodeMDI1 + i, mdPeriodMax[i]);
        assign(FudexVars::kCodeMDMX1 + i, mdPeriodMax[i]);
        assign(FudexVars::kCodeNMDI1 + i, nmdPeriodMax[i]);
        assign(FudexVars::kCodeNMDMX1 + i, nmdPeriodMax[i]);
    }
}

void XCDriverDeviceFUDEX::afterStoredPeriod() {
    if (hasMaxDemand && mdWindowKind == 1)
        for (double& m : nmdPeriodMax)
            m = 0.0;
    XCDriverDeviceAnalyser::afterStoredPeriod();
}

int XCDriverDeviceFUDEX::backupCurrentStdFile() {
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

const AnalyserHistoryTable* XCDriverDeviceFUDEX::historyTable() const {
    // The eight energy counters with their beginning (+ 8) and end (+ 16)
    // readings; the current and voltage harmonics to order 15; counters of
    // six integer and three decimal digits, so 999999999 stored counts.
    static const AnalyserHistoryTable table = {FudexVars::kMaximaOffset,
                                               {{10, AnalyserPhaseApparent, {0, 6, 14}},
                                                {11, AnalyserPhaseApparent, {1, 7, 15}},
                                                {12, AnalyserPhaseApparent, {2, 8, 16}},
                                                {17, AnalyserThreePhaseSum, {14, 15, 16}},
                                                {21, AnalyserThreePhaseSum, {18, 19, 20}},
                                                {25, AnalyserThreePhaseSum, {22, 23, 24}},
                                                {31, AnalyserPhaseApparent, {0, 6, 35}},
                                                {32, AnalyserPhaseApparent, {1, 7, 36}},
                                                {33, AnalyserPhaseApparent, {2, 8, 37}},
                                                {38, AnalyserThreePhaseSum, {35, 36, 37}},
                                                {42, AnalyserThreePhaseSum, {39, 40, 41}},
                                                {46, AnalyserThreePhaseSum, {43, 44, 45}}},
                                               {{183, 191, 199},
                                                {184, 192, 200},
                                                {185, 193, 201},
                                                {186, 194, 202},
                                                {187, 195, 203},
                                                {188, 196, 204},
                                                {189, 197, 205},
                                                {190, 198, 206}},
                                               {{FudexVars::kCodeARMA1, FudexVars::kCodeARM1A1, 15},
                                                {FudexVars::kCodeARMV1, FudexVars::kCodeARM1V1, 15}},
                                               999999999.0};
    return &table;
}

bool XCDriverDeviceFUDEX::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                          const XCDateTime& to, const wchar_t* path) {
    CSyncLock history(&historyMutex);
    if (!history.lock(0xFFFFFFFFu))
        return false;
    return XCDriverDeviceAnalyser::readHistoryFile(records, from, to, path);
}

// ------------------------------------------------------------ device requests

int XCDriverDeviceFUDEX::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    const int base = XCDriverDevice::deviceRequest(line, type, progress, document);
    if (base != REQUEST_UNSUPPORTED)
        return base;
    if (type == 60)
        return searchDeviceType(line, progress, document);
    if (type != 1 && type != 2 && type != 4 && type != 14)
        return base;
    const int identity = verifyIdentity(line);
    if (identity != 0)
        return identity;
    switch (type) {
    case 1:
        return readSetup(line, progress, document);
    case 2:
        return writeSetup(line, progress, document);
    case 4:
        return sendCommandCoil(line, 2101);
    default:
        return sendCommandCoil(line, 2100);
    }
}

int XCDriverDeviceFUDEX::sendCommandCoil(XCDriverConnection* line, int coil) {
    return sendCommandCoilOnce(line, coil) ? REQUEST_DONE : REQUEST_NO_ANSWER;
}

int XCDriverDeviceFUDEX::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                   XmlDocument* document) {
    if (!document)
        return REQUEST_NO_ANSWER;
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* info = root->addChild(L"information");
    XmlNode* ratios = root->addChild(L"transformationRelation");
    XmlNode* demand = root->addChild(L"maxDemand");
    fudexProgress(progress, 0);

    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, 1400, 3, 4, 3))
        return REQUEST_NO_ANSWER;
    wchar_t version[7];
    for (int i = 0; i < 3; ++i) {
        const int r = t.getRegister(1400 + i);
        version[2 * i] = static_cast<wchar_t>((r >> 8) & 0xFF);
        version[2 * i + 1] = static_cast<wchar_t>(r & 0xFF);
    }
    version[6] = 0;
    info->setChildText(L"version", version);
    fudexProgress(progress, 12.5);

    XCModBusTransaction bits(40, 0);
    if (!readBitsWithRetry(bits, line, stationNumber, kFudexIdentity.capabilityAddress,
                           kFudexIdentity.capabilityCount, 1, 3))
        return REQUEST_NO_ANSWER;
    const unsigned subCode = bits.getBitsValue(kFudexSubCodeBit, 8);
    const wchar_t* model = L"UNKNOWN";
    if ((modelCode == 263 || modelCode == 398) && subCode == 2)
        model = L"DOJAK";
    else if (modelCode == 409 && subCode == 1)
        model = L"MINI";
    else if (modelCode == 310 && subCode == 1)
        model = L"NET";
    info->setChildText(L"model", model);
    const unsigned currentInput = bits.getBitsValue(10013, 3);
    static const wchar_t* const currents[8] = {L"1A",      L"5A",      L"2A",      L"UNKNOWN",
                                               L"UNKNOWN", L"UNKNOWN", L"UNKNOWN", L"0,250A"};
    info->setChildText(L"currentInput", currentInput < 8 ? currents[currentInput] : L"UNKNOWN");
    static const wchar_t* const voltages[5] = {L"300V", L"110V", L"500V", L"275V", L"250V"};
    const unsigned voltageInput = bits.getBitsValue(10009, 3);
    info->setChildText(L"voltageInput", voltageInput < 5 ? voltages[voltageInput] : L"UNKNOWN");
    const bool relay1 = bits.isBitSetMsbFirst(10003), relay2 = bits.isBitSetMsbFirst(10002);
    const unsigned relays = (relay1 ? 1u : 0u) + (relay2 ? 2u : 0u);
    info->setChildUnsigned(L"hasAlarm", relays);
    fudexProgress(progress, 25);

    // The device password never leaves the driver: the document says only
    // whether one is set, and a document written back without one keeps it.
    std::vector<uint16_t> block;
    if (!readSetupRegisters(line, 1050, 2, block))
        return REQUEST_NO_ANSWER;
    info->setChildText(L"hasPassword", fudexFlag((block[1] >> 8) != 0));
    fudexProgress(progress, 37.5);

    if (!readSetupRegisters(line, 1100, 6, block))
        return REQUEST_NO_ANSWER;
    putSetupFields(ratios, block, kFudexRatioFields, fudexCount(kFudexRatioFields));
    info->setChildText(L"hasPhasePhaseVoltage", fudexFlag((block[4] >> 8) != 0));
    info->setChildText(L"distortionIsTHD", fudexFlag((block[5] >> 8) == 0));
    putSetupFields(info, block, kFudexBacklightField, fudexCount(kFudexBacklightField));
    fudexProgress(progress, 50);

    if (relays) {
        XmlNode* alarms = root->addChild(L"alarms");
        for (int k = 0; k < 2; ++k) {
            if (relays & (1u << k)) {
                if (!readSetupRegisters(line, 1150 + 50 * k, 6, block))
                    return REQUEST_NO_ANSWER;
                XmlNode* alarm = alarms->addChild(L"alarm");
                alarm->setChildInt(L"num", k);
                putSetupFields(alarm, block, kFudexAlarmFields, fudexCount(kFudexAlarmFields));
            }
            fudexProgress(progress, (5 + k) * 12.5);
        }
    } else {
        fudexProgress(progress, 87.5);
    }

    if (!readSetupRegisters(line, 1250, 2, block))
        return REQUEST_NO_ANSWER;
    putSetupFields(demand, block, kFudexDemandFields, fudexCount(kFudexDemandFields));
    fudexProgress(progress, relays ? 87.5 : 100);
    return REQUEST_DONE;
}

int XCDriverDeviceFUDEX::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                    XmlDocument* document) {
    XmlNode* root = document ? document->getRoot() : nullptr;
    if (!root)
        return REQUEST_BAD_DOCUMENT;
    // A value its register cannot hold is refused before anything is
    // written, rather than cut to the register's width.
    if (!fudexDocumentFits(root))
        return REQUEST_BAD_DOCUMENT;
    XmlDocument emptyDocument;
    XmlNode* emptyElement = emptyDocument.createRoot(L"none");
    XmlNode* info = root->findNode(L"information");
    XmlNode* ratios = root->findNode(L"transformationRelation");
    XmlNode* demand = root->findNode(L"maxDemand");
    const XmlNode* alarms = root->findNode(L"alarms");
    const double step = 100.0 / 7.0;

    const int attempts = getMaxErrors() > 0 ? getMaxErrors() : 1;
    bool written = false;
    for (int attempt = 0; attempt < attempts && !written; ++attempt) {
        fudexProgress(progress, 0);
        XCModBusTransaction t(40, 0);
        if (!readRegistersWithRetry(t, line, stationNumber, 1100, 6, 4, 1))
            continue;
        std::vector<uint16_t> block(6);
        for (int i = 0; i < 6; ++i)
            block[static_cast<size_t>(i)] = static_cast<uint16_t>(t.getRegister(1100 + i));
        takeSetupFields(ratios ? ratios : emptyElement, block, kFudexRatioFields,
                        fudexCount(kFudexRatioFields));
        block[4] = static_cast<uint16_t>((block[4] & 0x00FF) |
                                         (fudexIsTrue(info, L"hasPhasePhaseVoltage") ? 0x0100 : 0));
        block[5] = static_cast<uint16_t>(fudexIsTrue(info, L"distortionIsTHD") ? 0 : 0x0100);
        takeSetupFields(info ? info : emptyElement, block, kFudexBacklightField,
                        fudexCount(kFudexBacklightField));
        if (!writeSetupRegisters(line, 1100, block))
            continue;
        fudexProgress(progress, step);

        block.assign(2, 0);
        takeSetupFields(demand ? demand : emptyElement, block, kFudexDemandFields,
                        fudexCount(kFudexDemandFields));
        if (!writeSetupRegisters(line, 1250, block))
            continue;
        applyMaxDemandSetup(root);
        fudexProgress(progress, 2 * step);

        bool alarmsWritten = true;
        if (alarms) {
            for (int k = 0; k < 2 && alarmsWritten; ++k) {
                const XmlNode* entry =
                    const_cast<XmlNode*>(alarms)->findNodeFormat(kFudexAlarmGroup.entry, k);
                if (entry) {
                    block.assign(6, 0);
                    takeSetupFields(entry, block, kFudexAlarmFields, fudexCount(kFudexAlarmFields));
                    alarmsWritten = writeSetupRegisters(line, 1150 + 50 * k, block);
                }
                fudexProgress(progress, (3 + k) * step);
            }
        } else {
            fudexProgress(progress, 5 * step);
        }
        if (!alarmsWritten)
            continue;

        if (!readSetupRegisters(line, 1050, 2, block))
            continue;
        // An absent password keeps the one the device holds.
        unsigned password = block[0];
        if (info)
            fudexRestorePassword(info, password);
        block[0] = static_cast<uint16_t>(password);
        block[1] = static_cast<uint16_t>(fudexIsTrue(info, L"hasPassword") ? 0x0100 : 0);
        written = writeSetupRegisters(line, 1050, block);
    }
    if (!written)
        return REQUEST_NO_ANSWER;
    fudexProgress(progress, (alarms ? 5 : 6) * step);
    sendCommandCoilOnce(line, 2000);
    fudexProgress(progress, (alarms ? 6 : 7) * step);
    markChanged();
    return REQUEST_DONE;
}

void XCDriverDeviceFUDEX::applyMaxDemandSetup(const XmlNode* root) {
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
    XCVSVariable* mdi1 = findVariableByCode(FudexVars::kCodeMDI1);
    const bool phaseWasEnabled = mdi1 && mdi1->getEnabled();
    uint32_t unitSource = 0;
    hasMaxDemand = decodeDemandCode(code, true, unitSource);
    applyMaxDemandVariables(unitSource);
    const bool changed = (mdi1 && mdi1->getEnabled()) != phaseWasEnabled;
    values.unlock();
    if (changed || hasMaxDemand != hadDemand)
        backupCurrentStdFile();
}

int XCDriverDeviceFUDEX::searchDeviceType(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                          XmlDocument* document) {
    int speeds[5];
    fudexDetectionSpeeds(speeds);
    const XCWString format = getLanguageString(35093);
    int result = REQUEST_NO_ANSWER;
    for (int i = 0; i < 5; ++i) {
        fudexProgress(progress, i * 20.0);
        if (speeds[i] == 0)
            continue;
        if (progress) {
            // The language text is data: filled by the safe formatter, never
            // used as a printf format.
            const XCWString text =
                XCSafeFormat::format(format, {XCSafeFormat::Param::ofInteger(baudCodeToRate(speeds[i]))});
            wchar_t description[512];
            std::wcsncpy(description, text.data(), 511);
            description[511] = 0;
            progress->setDescription(description);
        }
        line->setLineParameters(speeds[i], 8, 0, 0);
        result = detectDeviceType(line, document);
        if (result != REQUEST_NO_ANSWER)
            break;
    }
    // Reopening gives the line its configured speed back, so the other
    // devices on it are answered again.
    line->close();
    sleepMs(100);
    line->open();
    return result;
}

int XCDriverDeviceFUDEX::detectDeviceType(XCDriverConnection* line, XmlDocument* document) {
    if (variant != 0)
        return REQUEST_OTHER_DEVICE;
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    uint32_t serial = 0;
    if (!readSerialNumber(line, kFudexIdentity.serialAddress, serial, 4))
        return REQUEST_NO_ANSWER;
    if (!document)
        return REQUEST_DONE;
    XmlNode* root = document->createRoot(L"deviceType");
    if (serial >= kBatolFirst && serial <= kBatolLast)
        root->setChildText(L"type", L"BATOL");
    return REQUEST_DONE;
}
