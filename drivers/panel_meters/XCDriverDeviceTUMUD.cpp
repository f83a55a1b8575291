/*
 * Decodes six Modbus block reads per cycle into the variables of a three-phase analyser, and
 * handles its identification, set-up document and stored demand. Even steps carry the phase values
 * and odd steps the totals, while step / 2 picks instantaneous values, maxima or minima. Step
 * order matters: distortion needs the currents of the step before, and the raw reactive extremes
 * wait in maxReactive and minReactive until step 4. The demand code read by identify, or written
 * by writeSetup, sets hasMaxDemand and mdQuantityCode, which decoding, storing and units then
 * follow.
 */
#include "drivers/panel_meters/XCDriverDeviceTUMUD.h"

#include <cwchar>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/panel_meters/XCDriverVarsDeviceTUMUD.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceTUMUD TumudVars;

// Instantaneous values (0, 1), maxima (2, 3) and minima (4, 5); the first
// register pair of a maxima block reads 0x80000001 and of a minima block
// 0x7FFFFFFF while the device has no extreme yet. The extremes wait for a
// pending restart of the device's maxima and minima.
const AnalyserReadStep kTumudSteps[] = {
    {4, 0, 40, 0, false},  {4, 40, 32, 0, false}, {4, 96, 40, 1, true},
    {4, 136, 32, 1, true}, {4, 192, 40, 2, true}, {4, 232, 32, 2, true},
};

// Address 10000 serves twice: for the serial number, and as the first of 96 capability coils.
// Those end at 10095 and so just take in both model bits.
const AnalyserIdentity kTumudIdentity = {10000, 386000000u, 386999999u, 10000, 96};

// The model bits: coil 10095 set, 10094 clear on a TUMUD.
const int kTumudModelBits = 10094;

// The speeds of a new station by serial number: 19200, then 9600 baud.
const int kTumudSerialSpeeds[] = {14, 13};

// The broadcast of a new station by serial number: 0x17, the serial's
// lower three bytes, the station, and 1 when the speed tried is 19200.
void tumudSerialStationFrame(uint32_t serial, int station, int speedCode, std::vector<uint8_t>& bytes) {
    // Serial numbers from 386,000,000 (0x1701E480) to 386,999,999 (0x171126BF) share the top byte
    // 0x17, so the first four bytes spell the whole number, high byte first. Serial 386,000,001
    // for station 5 at speed code 14 gives 17 01 E4 81 05 01.
    bytes = {0x17,
             static_cast<uint8_t>(serial >> 16),
             static_cast<uint8_t>(serial >> 8),
             static_cast<uint8_t>(serial),
             static_cast<uint8_t>(station),
             static_cast<uint8_t>(speedCode == 14 ? 1 : 0)};
}

// The offsets count from register 1250. writeSetupAttempt builds its block in the same order, code
// first and then period, so the two must change together.
const AnalyserSetupField kTumudDemandFields[] = {{L"varCode", 0, AnalyserU16, 0},
                                                 {L"period", 1, AnalyserU16, 0}};
const size_t kTumudDemandFieldCount = sizeof kTumudDemandFields / sizeof kTumudDemandFields[0];

void tumudProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress)
        progress->setPercentDone(percent);
}

// The quantity of a demand code and the variable its format comes from;
// false for a code that names no quantity.
bool tumudDemandQuantity(unsigned code, int& quantity, uint32_t& source) {
    // Codes 2 and 36 both stand for current. An unknown code leaves both outputs untouched, which
    // lets applyMaxDemandCode keep the quantity it had.
    switch (code) {
    case 2:
    case 36:
        quantity = 11;
        source = TumudVars::kCodeAI1;
        return true;
    case 16:
        quantity = 12;
        source = TumudVars::kCodeAPI1;
        return true;
    case 34:
        quantity = 45;
        source = TumudVars::kCodeVAI;
        return true;
    default:
        return false;
    }
}

} // namespace

// Active power (12) is the demand quantity until a known demand code replaces it.
XCDriverDeviceTUMUD::XCDriverDeviceTUMUD()
    : XCDriverDeviceAnalyser(new XCDriverVarsDeviceTUMUD()), distortionIsThd(true), mdQuantityCode(12),
      modelCode(0), firmwareVersion(0), versionIsFSeries(false), badPhase(false) {
    for (int p = 0; p < 3; ++p)
        maxReactive[p] = minReactive[p] = 0;
    // 2 Fixed (the default), 1 Slicing.
    mdWindowKind = 2;
}

XCDriverDeviceTUMUD::~XCDriverDeviceTUMUD() {}

// ------------------------------------------------------------ configuration

int XCDriverDeviceTUMUD::loadConfig(const XmlNode* element) {
    return loadDistortionAndWindow(element, distortionIsThd);
}

int XCDriverDeviceTUMUD::saveConfig(XmlNode* element) const {
    return saveDistortionAndWindow(element, distortionIsThd);
}

// The base class starts first. The raw reactive extremes are then zeroed under driverMutex, so
// none from an earlier run is left for the first cycle.
int XCDriverDeviceTUMUD::start() {
    XCDriverDeviceAnalyser::start();
    {
        CSyncLock values(&driverMutex);
        if (lockOrReport(values, L"variable"))
            for (int p = 0; p < 3; ++p)
                maxReactive[p] = minReactive[p] = 0;
    }
    // Restart requests made before the start are dropped here; one made later through
    // resetVariable stands.
    resetMaxMinPending = false;
    resetMaxDemandPending = false;
    setSelectionFlagBits(0, 2, 4, 5, 6, -1);
    return 1;
}

bool XCDriverDeviceTUMUD::resetVariable(VariableHandle handle) {
    if (!XCDriverDevice::resetVariable(handle))
        return false;
    const uint32_t code = handleCode(handle);
    // The demand codes form one unbroken range from MDI1 to MDMX. Resetting one of them on a
    // device without maximum demand still returns true, but requests nothing and does not fall
    // back on the maxima and minima.
    if (code >= TumudVars::kCodeMDI1 && code <= TumudVars::kCodeMDMX) {
        CSyncLock values(&driverMutex);
        if (lockOrReport(values, L"variable") && hasMaxDemand)
            resetMaxDemandPending = true;
    } else {
        resetMaxMinPending = true;
    }
    return true;
}

// ------------------------------------------------------------ identification

const AnalyserIdentity& XCDriverDeviceTUMUD::identity() const {
    return kTumudIdentity;
}

int XCDriverDeviceTUMUD::verifyIdentity(XCDriverConnection* line) {
    const int result = XCDriverDeviceAnalyser::verifyIdentity(line);
    return result == REQUEST_OTHER_DEVICE ? REQUEST_NO_ANSWER : result;
}

// Code 36, for example, gives quantity 11 with the format of AI1. A code without a quantity clears
// hasMaxDemand and leaves mdQuantityCode as it was.
void XCDriverDeviceTUMUD::applyMaxDemandCode(unsigned code) {
    uint32_t source = 0;
    int quantity = mdQuantityCode;
    hasMaxDemand = tumudDemandQuantity(code, quantity, source);
    if (hasMaxDemand)
        mdQuantityCode = quantity;
    // Each code of the range is set one way or the other, so nothing stays enabled from an earlier
    // demand code. Even with a demand, just MDI and MDMX are enabled and the codes before MDI stay
    // off.
    for (uint32_t c = TumudVars::kCodeMDI1; c <= TumudVars::kCodeMDMX; ++c)
        enableCode(c, hasMaxDemand && (c == TumudVars::kCodeMDI || c == TumudVars::kCodeMDMX));
    if (hasMaxDemand)
        takeMaxDemandFormat(source, TumudVars::kCodeMDI1, TumudVars::kCodeMDMX);
}

// The checks run from cheap to specific: serial number, firmware, model coil, demand code. A
// presence check ends after the serial number and changes none of the model, firmware or demand
// fields.
bool XCDriverDeviceTUMUD::identify(XCDriverConnection* line, bool presenceOnly) {
    uint32_t serial = 0;
    if (!readSerialNumber(line, kTumudIdentity.serialAddress, serial, 1))
        return false;
    if (presenceOnly)
        return true;
    // The division leaves the leading digits, so 386,123,456 gives 386.
    modelCode = static_cast<int>(serial / 1000000u);
    if (modelCode.load() != 386) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    XCModBusTransaction version(40, 0);
    if (!readRegistersWithRetry(version, line, stationNumber, 1400, 3, 4, 1))
        return false;
    versionIsFSeries = (version.getRegister(1400) >> 8) == 'F';
    // The digits among the first five characters, read as one number
    // ("F1.04" gives 104).
    int number = 0;
    // Each register holds two characters, the high byte first. "F1.04" arrives as "F1", ".0" and
    // "4" in the high byte of register 1402, and the number grows 1, 10, 104; letters and the
    // point are skipped.
    for (int i = 0; i < 5; ++i) {
        const int reg = version.getRegister(1400 + i / 2);
        const int c = i % 2 == 0 ? reg >> 8 : reg & 0xFF;
        if (c >= '0' && c <= '9')
            number = number * 10 + (c - '0');
    }
    firmwareVersion = number;
    XCModBusTransaction bits(40, 0);
    if (!readBitsWithRetry(bits, line, stationNumber, kTumudIdentity.capabilityAddress,
                           kTumudIdentity.capabilityCount, 1, 1))
        return false;
    if (!bits.isBitSetMsbFirst(kTumudModelBits + 1))
        return false;
    XCModBusTransaction demand(40, 0);
    if (!readRegistersWithRetry(demand, line, stationNumber, 1250, 2, 4, 1))
        return false;
    {
        // The demand registers were read before the lock is taken, so driverMutex is not held
        // during an exchange on the line.
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return false;
        applyMaxDemandCode(demand.getRegister(1250));
    }
    // Only an F-series firmware from 1.04 on slides its demand window.
    if (!(versionIsFSeries && firmwareVersion.load() > 103))
        mdWindowKind = 2;
    setSelectionFlagBits(0, 2, 4, 5, 6, -1);
    return true;
}

// Code 10 is refused although its neighbours 9 and 11 are accepted. Codes 13 and 14 are the 9600
// and 19200 baud that setupStationFromSerial tries.
bool XCDriverDeviceTUMUD::isBaudRateSupported(int speedCode) const {
    return speedCode == 9 || (speedCode >= 11 && speedCode <= 14);
}

int XCDriverDeviceTUMUD::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    return setAnalyserBaudRate(line, newStation, speedCode);
}

int XCDriverDeviceTUMUD::setupStationFromSerial(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                                XmlDocument* document) {
    // The 2 is the number of entries in kTumudSerialSpeeds and has to change with that table.
    static const AnalyserSerialStation row = {L"TUMUD", kTumudSerialSpeeds, 2, 3000,
                                              &tumudSerialStationFrame};
    return setupStationBySerial(line, progress, document, row);
}

// ------------------------------------------------------------ poll cycle

const AnalyserReadStep* XCDriverDeviceTUMUD::readSteps(int& count) const {
    // decodeStep works out the register base, the variable offset and the kind of block from the
    // index alone, so entries cannot be inserted or reordered without changing it too.
    count = static_cast<int>(sizeof kTumudSteps / sizeof kTumudSteps[0]);
    return kTumudSteps;
}

// Decodes one phase block, where b is its first register and e the code offset of its group. A
// phase takes ten registers, five pairs: voltage, current, active power, reactive power and power
// factor. For the second phase of the maxima, b = 96 gives r = 106, and a raw voltage of 2301
// becomes 230.1.
void XCDriverDeviceTUMUD::decodePhaseBlock(int step, const XCModBusTransaction& a, int b, uint32_t e) {
    for (int p = 0; p < 3; ++p) {
        const int r = b + 10 * p;
        const uint32_t up = static_cast<uint32_t>(p);
        sampleCode(e + up, analyserU32(a, r) * 0.1);
        sampleCode(e + 6 + up, analyserU32(a, r + 2) * 0.001);
        if (analyserS32(a, r + 4) < 0) {
            // These offsets are the phase's active, capacitive and inductive power and its power
            // factor. Voltage and current were sampled before the test and keep their readings.
            for (uint32_t code : {11u, 15u, 19u, 23u})
                sampleCode(e + code + up, 0.0);
            // Negative power in the maxima or minima does not mark the cycle; the instantaneous
            // block alone sets badPhase.
            if (step == 0)
                badPhase = true;
            // The phase's reactive extreme of this cycle is 0, not the one
            // an earlier cycle read.
            else if (step == 2)
                maxReactive[p] = 0;
            else
                minReactive[p] = 0;
            continue;
        }
        sampleCode(e + 11 + up, analyserS32(a, r + 4) * 0.001);
        const int32_t reactive = analyserS32(a, r + 6);
        if (step == 0) {
            // The sign of the reactive power tells its kind, and the other kind is set to 0 so
            // that no old value stays. A raw -1500 gives 1.5 capacitive and 0 inductive.
            const bool capacitive = reactive < 0;
            sampleCode(TumudVars::kCodeCPI1 + up, capacitive ? -static_cast<double>(reactive) * 0.001 : 0.0);
            sampleCode(TumudVars::kCodeIPI1 + up, capacitive ? 0.0 : reactive * 0.001);
        } else if (step == 2) {
            // The raw signed extreme is kept rather than sampled, because whether it counts as
            // inductive or capacitive depends on the minimum too, which arrives in step 4.
            maxReactive[p] = reactive;
        } else {
            minReactive[p] = reactive;
        }
        sampleCode(e + 23 + up, analyserS32(a, r + 8) * 0.01);
    }
    // This must follow the loop, since any of the three phases can set badPhase. The total power
    // factor of the maxima and minima is not affected by it.
    sampleCode(e + 26, step == 0 && badPhase ? 0.0 : analyserS32(a, b + 38) * 0.01);
    // The totals do not follow code order: registers b + 34 feed the capacitive total at 18 and b
    // + 32 the inductive one at 22.
    sampleCode(e + 14, analyserU32(a, b + 30) * 0.001);
    sampleCode(e + 18, analyserU32(a, b + 34) * 0.001);
    sampleCode(e + 22, analyserU32(a, b + 32) * 0.001);
}

// Offsets still count from the start of the group, not of this read. For step 3, b = 96 makes b +
// 40 = 136, the address the step reads from.
void XCDriverDeviceTUMUD::decodeTotalBlock(int step, const XCModBusTransaction& a, int b, uint32_t e) {
    sampleCode(e + 33, analyserU32(a, b + 40) * 0.1);
    for (uint32_t i = 0; i < 3; ++i) {
        const int r = b + 2 * static_cast<int>(i);
        sampleCode(e + 3 + i, analyserU32(a, r + 42) * 0.1);
        sampleCode(e + 27 + i, analyserU32(a, r + 48) * 0.1);
        // No current in the phase: no current distortion.
        double current = 0.0;
        // This is the current that the phase block of the same group has just sampled, so step 0
        // has to be decoded before 1, step 2 before 3 and step 4 before 5. A missing variable
        // counts as no current.
        if (XCVSVariable* v = findVariableByCode(e + 6 + i))
            v->getValueDouble(current);
        sampleCode(e + 30 + i, current == 0.0 ? 0.0 : analyserU32(a, r + 54) * 0.1);
    }
    sampleCode(e + 10, analyserU32(a, b + 66) * 0.001);
    sampleCode(e + 9, analyserU32(a, b + 70) * 0.001);
    // The energy counters and the running demand exist once, not per group, so they are taken from
    // the instantaneous read alone and at fixed addresses.
    if (step == 1) {
        sampleCode(TumudVars::kCodeAE, analyserU32(a, 60) * 0.001);
        sampleCode(TumudVars::kCodeIE, analyserU32(a, 62) * 0.001);
        sampleCode(TumudVars::kCodeCE, analyserU32(a, 64) * 0.001);
        if (hasMaxDemand) {
            const int32_t raw = analyserS32(a, 68);
            const double d = raw < 0 ? 0.0 : raw * 0.001;
            sampleCode(TumudVars::kCodeMDI, d);
            // With a fixed window the latest reading replaces the demand of the period. With a
            // sliding one step 3 supplies it.
            if (mdWindowKind == 2)
                mdPeriodMax[3] = d;
        }
    } else if (step == 3 && hasMaxDemand && mdWindowKind == 1) {
        // Register 164 is 96 + 68, the maxima's counterpart of the demand at 68. A negative
        // reading counts as 0.
        const int32_t raw = analyserS32(a, 164);
        const double m = raw < 0 ? 0.0 : raw * 0.001;
        sampleCode(TumudVars::kCodeMDMX, m);
        // The largest reading is kept, so 1.2 followed by 1.1 leaves 1.2 as the demand of the
        // period.
        if (m > mdPeriodMax[3])
            mdPeriodMax[3] = m;
    }
}

// Splits each phase's signed reactive range into inductive and capacitive extremes. A range of
// -2000 to 500 gives an inductive maximum of 0.5, a capacitive maximum of 2.0 and both minima 0. A
// range of -2000 to -300 gives capacitive 0.3 to 2.0 and inductive 0 throughout.
void XCDriverDeviceTUMUD::resolveReactiveExtremes() {
    // These are the phase offsets 15 (capacitive) and 19 (inductive) moved by one block of 34 for
    // the maxima and two for the minima.
    const uint32_t cpmx = 49, ipmx = 53, cpmn = 83, ipmn = 87;
    for (uint32_t p = 0; p < 3; ++p) {
        const int32_t qmax = maxReactive[p], qmin = minReactive[p];
        if (qmax >= 0) {
            sampleCode(ipmx + p, qmax * 0.001);
            sampleCode(cpmx + p, 0.0);
        } else {
            sampleCode(ipmx + p, 0.0);
            // With even the maximum below 0 the phase was capacitive throughout, so the value
            // nearest 0 is its least capacitive power.
            sampleCode(cpmn + p, -static_cast<double>(qmax) * 0.001);
        }
        if (qmin >= 0) {
            sampleCode(ipmn + p, qmin * 0.001);
            sampleCode(cpmn + p, 0.0);
        } else {
            sampleCode(ipmn + p, 0.0);
            // This may replace the 0 written above for the same code, so the minimum has to be
            // handled after the maximum.
            sampleCode(cpmx + p, -static_cast<double>(qmin) * 0.001);
            if (qmax >= 0)
                sampleCode(cpmn + p, 0.0);
        }
    }
}

void XCDriverDeviceTUMUD::decodeStep(int step, const XCModBusTransaction& a) {
    // Integer division pairs the steps: step 3 gives 3 / 2 = 1, so base 96, the second group of
    // variables and, being odd, the totals.
    const int base = step / 2 * 96;
    const uint32_t offset = static_cast<uint32_t>(step / 2) * TumudVars::kBlockSize;
    if (step % 2 == 0) {
        decodePhaseBlock(step, a, base, offset);
        // Both raw extremes are in hand only now, the maxima from step 2 and the minima from this
        // one.
        if (step == 4)
            resolveReactiveExtremes();
    } else {
        decodeTotalBlock(step, a, base, offset);
    }
}

int XCDriverDeviceTUMUD::completedCycleStatus() {
    const int status = badPhase ? STATUS_BADPHASE : STATUS_OK;
    // The mark is cleared as it is reported, so each cycle is judged by its own step 0.
    badPhase = false;
    return status;
}

// ------------------------------------------------------------ stored records

void XCDriverDeviceTUMUD::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    items.push_back({1, 320, -1.0});
    items.push_back({1, 321, -3.0});
    items.push_back({1, 307, distortionIsThd ? 0.0 : 1.0});
    items.push_back({1, 392, 1.0});
    items.push_back({1, 393, -3.0});
    if (hasMaxDemand)
        items.push_back({0, 391, static_cast<double>(mdQuantityCode)});
}

// MDI is answered with the demand of the period instead of the variable's current value, and the
// demand codes before it give no value. MDMX goes the ordinary way through the base class.
bool XCDriverDeviceTUMUD::snapshotValue(XCVSVariable* variable, double& value) {
    const uint32_t code = variable->getCode();
    if (code >= TumudVars::kCodeMDI1 && code < TumudVars::kCodeMDI)
        return false;
    if (code == TumudVars::kCodeMDI) {
        if (!hasMaxDemand)
            return false;
        value = mdPeriodMax[3];
        return true;
    }
    return XCDriverDeviceAnalyser::snapshotValue(variable, value);
}

void XCDriverDeviceTUMUD::beforeStoreTime() {
    if (!hasMaxDemand || mdWindowKind != 2)
        return;
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    // Decoding samples MDMX just for the sliding window, so with a fixed window it gets its value
    // here, equal to MDI.
    sampleCode(TumudVars::kCodeMDI, mdPeriodMax[3]);
    sampleCode(TumudVars::kCodeMDMX, mdPeriodMax[3]);
}

const AnalyserUnitEntry* XCDriverDeviceTUMUD::unitEntries(size_t& count) const {
    static const AnalyserUnitEntry table[] = {
        {L"V", false, {0, 1, 2, 3, 4, 5}, {}},
        {L"A", false, {6, 7, 8}, {}},
        {L"D", true, {27, 28, 29, 30, 31, 32}, {}},
        {L"HZ", true, {33}, {}},
        {L"AP-VA", false, {10, 11, 12, 13, 14}, {}},
        {L"CP-IP", false, {15, 16, 17, 18, 19, 20, 21, 22}, {}},
        {L"AE", false, {}, {TumudVars::kCodeAE}},
        {L"CE-IE", false, {}, {TumudVars::kCodeCE, TumudVars::kCodeIE}},
    };
    count = sizeof table / sizeof table[0];
    return table;
}

// MDI and MDMX are missing from the fixed unit table because their unit depends on the quantity
// the device is set to.
void XCDriverDeviceTUMUD::conditionalUnitCodes(const AnalyserUnitEntry& entry,
                                               std::vector<uint32_t>& codes) const {
    if (!hasMaxDemand)
        return;
    // A demand of current takes the current's unit entry; of active or
    // apparent power the power's.
    const bool current = std::wcscmp(entry.name, L"A") == 0 && mdQuantityCode == 11;
    const bool power =
        std::wcscmp(entry.name, L"AP-VA") == 0 && (mdQuantityCode == 45 || mdQuantityCode == 12);
    if (current || power) {
        codes.push_back(TumudVars::kCodeMDI);
        codes.push_back(TumudVars::kCodeMDMX);
    }
}

const AnalyserHistoryTable* XCDriverDeviceTUMUD::historyTable() const {
    // The energy counters of nine decimal digits with their readings at the
    // beginning (+ 3) and end (+ 6) of each period.
    static const AnalyserHistoryTable table = {
        TumudVars::kBlockSize,
        {},
        {{TumudVars::kCodeAE, TumudVars::kCodeAE + 3, TumudVars::kCodeAE + 6},
         {TumudVars::kCodeCE, TumudVars::kCodeCE + 3, TumudVars::kCodeCE + 6},
         {TumudVars::kCodeIE, TumudVars::kCodeIE + 3, TumudVars::kCodeIE + 6}},
        {},
        999999999.0};
    return &table;
}

// ------------------------------------------------------------ device requests

int XCDriverDeviceTUMUD::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                   XmlDocument* document) {
    if (!document)
        return REQUEST_NO_ANSWER;
    // The nodes are created before the first read, so a read that fails leaves a partly filled
    // document behind.
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* info = root->addChild(L"information");
    XmlNode* demand = root->addChild(L"maxDemand");
    tumudProgress(progress, 0.0);

    int version = 0;
    bool fSeries = false;
    if (!readSetupFirmware(line, info, version, fSeries))
        return REQUEST_NO_ANSWER;
    tumudProgress(progress, 25.0);

    XCModBusTransaction bits(40, 0);
    if (!readBitsWithRetry(bits, line, stationNumber, kTumudIdentity.capabilityAddress,
                           kTumudIdentity.capabilityCount, 1, 3))
        return REQUEST_NO_ANSWER;
    tumudProgress(progress, 50.0);
    // Coil 10094 is the high bit of the pair, so clear and set read as binary 01, which is 1.
    info->setChildText(L"model", bits.getBitsValue(kTumudModelBits, 2) == 1 ? L"TUMUD" : L"UNKNOWN");

    std::vector<uint16_t> block;
    if (!readSetupRegisters(line, 1100, 6, block))
        return REQUEST_NO_ANSWER;
    tumudProgress(progress, 75.0);
    // block[5] is register 1105, where 0 means THD; writeSetupAttempt writes 0 or 0x0100 to it.
    info->setChildText(L"distortionIsTHD", setupFlag(block[5] == 0));
    // At a firmware number of 100 or less the demand registers are not read, and the maxDemand
    // node holds just the three fixed flags.
    const bool deviceHasDemand = version > 100;
    info->setChildText(L"hasMaxDemand", setupFlag(deviceHasDemand));
    demand->setChildText(L"currentIIIAllowed", L"T");
    demand->setChildText(L"byPhaseAllowed", L"F");
    demand->setChildText(L"slicingWindowAllowed", L"T");
    if (deviceHasDemand) {
        if (!readSetupRegisters(line, 1250, 2, block))
            return REQUEST_NO_ANSWER;
        putSetupFields(demand, block, kTumudDemandFields, kTumudDemandFieldCount);
    }
    tumudProgress(progress, 100.0);
    return REQUEST_DONE;
}

int XCDriverDeviceTUMUD::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                    XmlDocument* document) {
    const XmlNode* root = document ? document->getRoot() : nullptr;
    if (!root)
        return REQUEST_BAD_DOCUMENT;
    const XmlNode* demand = root->findNode(L"maxDemand");
    // A demand code or period its register cannot hold is refused before
    // anything is written, rather than cut to 16 bits.
    unsigned varCode = 0, period = 0;
    if (demand && (!parseSetupNumber(demand, L"varCode", AnalyserU16, 0, varCode) ||
                   !parseSetupNumber(demand, L"period", AnalyserU16, 0, period)))
        return REQUEST_BAD_DOCUMENT;
    // At least one attempt is made even when the error limit is 0. Each attempt repeats the whole
    // sequence, starting with a new read of the registers.
    const int attempts = getMaxErrors() > 0 ? getMaxErrors() : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
        if (writeSetupAttempt(line, progress, root, varCode, period) == REQUEST_DONE)
            return REQUEST_DONE;
    return REQUEST_NO_ANSWER;
}

int XCDriverDeviceTUMUD::writeSetupAttempt(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                           const XmlNode* root, unsigned varCode, unsigned period) {
    const XmlNode* info = root->findNode(L"information");
    tumudProgress(progress, 0.0);
    std::vector<uint16_t> block;
    // The six registers are written back as one block, so they are read first to keep the other
    // five as the device has them.
    if (!readSetupRegisters(line, 1100, 6, block))
        return REQUEST_NO_ANSWER;
    tumudProgress(progress, 25.0);
    block[5] = setupIsTrue(info, L"distortionIsTHD") ? 0 : 0x0100;
    if (!writeSetupRegisters(line, 1100, block, 1))
        return REQUEST_NO_ANSWER;
    tumudProgress(progress, 50.0);
    if (setupIsTrue(info, L"hasMaxDemand")) {
        // The casts lose nothing, because writeSetup has already refused numbers beyond 16 bits.
        const std::vector<uint16_t> demand = {static_cast<uint16_t>(varCode), static_cast<uint16_t>(period)};
        if (!writeSetupRegisters(line, 1250, demand, 1))
            return REQUEST_NO_ANSWER;
        // The demand variables follow the code written; the month file
        // starts again when the stored layout changes (writeStdRecord).
        if (!identifyFirst) {
            CSyncLock values(&driverMutex);
            if (lockOrReport(values, L"variable"))
                applyMaxDemandCode(varCode);
        }
    }
    tumudProgress(progress, 75.0);
    // The command coil comes after both register blocks, once per attempt, and the attempt then
    // counts as done.
    sendCommandCoilOnce(line, 2000);
    tumudProgress(progress, 100.0);
    markChanged();
    return REQUEST_DONE;
}
