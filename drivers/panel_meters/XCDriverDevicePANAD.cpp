/*
 * Turns the registers and bits of a Modbus meter into scaled variables, split into an imported and
 * an exported side. identify finds out which outputs, inputs and demand values the device has, and
 * these choices steer the later steps. In a cycle decodeStep hands each entry of kPanadSteps to a
 * block decoder, and one decoder serves present values, maxima and minima through a code offset
 * and a register offset. Results that need more than one step wait in members: the reactive
 * extremes until step 9, the demand slots until the period is stored.
 */
#include "drivers/panel_meters/XCDriverDevicePANAD.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstdlib>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/panel_meters/XCDriverVarsDevicePANAD.h"
#include "foundation/sys/CSyncLock.h"
#include "model/variables/XCVSVariable.h"

namespace {

// Codes of the instantaneous layout; the maxima are at + 48, the minima at
// + 96.
enum PanadCode : uint32_t {
    // The decoders add a phase index of 0 to 2 to the first code of a group, and a total that
    // belongs to the group follows at + 3: PanadAPI1 is 10, so its phases are 10 to 12 and
    // PanadAPI is 13. Renumbering one code breaks these sums.
    PanadVI1 = 0,
    PanadAI1 = 3,
    PanadVAI1 = 6,
    PanadVAI = 9,
    PanadAPI1 = 10,
    PanadAPI = 13,
    PanadCPI1 = 14,
    PanadCPI = 17,
    PanadIPI1 = 18,
    PanadIPI = 21,
    PanadPFI1 = 22,
    PanadPFI = 25,
    PanadNVAI1 = 26,
    PanadNVAI = 29,
    PanadNAPI1 = 30,
    PanadNAPI = 33,
    PanadNCPI1 = 34,
    PanadNCPI = 37,
    PanadNIPI1 = 38,
    PanadNIPI = 41,
    PanadNPFI1 = 42,
    PanadNPFI = 45,
    PanadHZI = 46,
    PanadAII1 = 47,
    // These two are also offsets: the maximum of PanadHZI is 46 + 48 = 94 and its minimum 46 + 96
    // = 142.
    PanadMax = 48,
    PanadMin = 96,
    // The counters must stay contiguous from here to PanadNVAE, because historyTable walks them as
    // a range. It also uses the codes 20 and 40 above each one, which fill 164 to 203 exactly.
    PanadAE1 = 144,
    PanadAE = 147,
    PanadCE1 = 148,
    PanadCE = 151,
    PanadIE1 = 152,
    PanadIE = 155,
    PanadVAE = 156,
    PanadNAE1 = 157,
    PanadNAE = 160,
    PanadNCE = 161,
    PanadNIE = 162,
    PanadNVAE = 163,
    // Four groups of four codes each, three phases and then the total, so a demand slot of 0 to 3
    // can be added to the first code of any of them.
    PanadMDI1 = 204,
    PanadMDI = 207,
    PanadMDMX1 = 208,
    PanadMDMX = 211,
    PanadNMDI1 = 212,
    PanadNMDI = 215,
    PanadNMDMX1 = 216,
    PanadNMDMX = 219,
    PanadAELI = 220,
    PanadSTATE = 221,
    // Ten consecutive codes each for outputs (222 to 231) and inputs (232 to 241), addressed by
    // adding 0 to 9.
    PanadDO1 = 222,
    PanadDI1 = 232
};

// The meter's "no extreme yet" values of its maximum and minimum blocks.
const uint32_t kPanadNoMaximum = 0x80000001u;
// Read as a signed number this is -1, so the decoders compare the raw pair before converting it.
// Otherwise a missing minimum would appear as an exported power of 0.001.
const uint32_t kPanadNoMinimum = 0xFFFFFFFFu;

// The sixteen reads of a cycle (steps 5-12 wait for a pending restart of
// the maxima and minima; 2, 4, 7 and 8 hold demand values and wait for a
// pending restart of the demand maxima).
const AnalyserReadStep kPanadSteps[] = {
    {4, 0, 30, 0, false},  {4, 30, 10, 0, false},   {4, 40, 30, 0, true},  {4, 70, 4, 0, false},
    {4, 74, 22, 0, true},  {4, 96, 30, 0, true},    {4, 126, 10, 0, true}, {4, 136, 30, 0, true},
    {4, 170, 12, 0, true}, {4, 192, 30, 0, true},   {4, 222, 10, 0, true}, {4, 232, 30, 0, true},
    {4, 266, 12, 0, true}, {4, 20001, 3, 0, false}, {1, 0, 10, 0, false},  {1, 10, 10, 0, false},
};
const int kPanadStepCount = sizeof(kPanadSteps) / sizeof(kPanadSteps[0]);

// The serial number is read from register 10000, and the accepted range is the same as the test
// for 800 million in identify.
const AnalyserIdentity kPanadIdentity = {10000, 800000000u, 800999999u, 10000, 16};

// Output i is written at coil i, the same address from which step 14 reads its state back.
const AnalyserOutputCoil kPanadOutputs[] = {
    {PanadDO1, 0},     {PanadDO1 + 1, 1}, {PanadDO1 + 2, 2}, {PanadDO1 + 3, 3}, {PanadDO1 + 4, 4},
    {PanadDO1 + 5, 5}, {PanadDO1 + 6, 6}, {PanadDO1 + 7, 7}, {PanadDO1 + 8, 8}, {PanadDO1 + 9, 9},
};

// The energies wrap after 999,999,999 counts, the exported ones after
// 99,999,999; a counter that went down from above 98 % of its limit
// rolled over. The month files read the counters back in counts.
const AnalyserCounterLimit kPanadExportLimits[] = {{99999999.0, 1.0}};
// Applies to the counters without limits of their own, PanadAE1 to PanadVAE; historyTable gives
// the exported ones the limits above.
const AnalyserCounterLimit kPanadImportLimit = {999999999.0, 1.0};

// The first list of an entry holds codes that have a maximum at + 48 and a minimum at + 96, the
// second list codes without them. Demand codes are absent because their unit depends on the
// configured quantity; conditionalUnitCodes adds them.
const AnalyserUnitEntry kPanadUnits[] = {
    {L"V", false, {PanadVI1, PanadVI1 + 1, PanadVI1 + 2}, {}},
    {L"A", false, {PanadAI1, PanadAI1 + 1, PanadAI1 + 2}, {PanadAELI}},
    {L"HZ", true, {PanadHZI}, {}},
    {L"AP-VA",
     false,
     {PanadVAI1, PanadVAI1 + 1, PanadVAI1 + 2, PanadVAI, PanadAPI1, PanadAPI1 + 1, PanadAPI1 + 2, PanadAPI,
      PanadNVAI1, PanadNVAI1 + 1, PanadNVAI1 + 2, PanadNVAI, PanadNAPI1, PanadNAPI1 + 1, PanadNAPI1 + 2,
      PanadNAPI},
     {}},
    {L"CP-IP",
     false,
     {PanadCPI1, PanadCPI1 + 1, PanadCPI1 + 2, PanadCPI, PanadIPI1, PanadIPI1 + 1, PanadIPI1 + 2, PanadIPI,
      PanadNCPI1, PanadNCPI1 + 1, PanadNCPI1 + 2, PanadNCPI, PanadNIPI1, PanadNIPI1 + 1, PanadNIPI1 + 2,
      PanadNIPI},
     {}},
    {L"AI1", true, {PanadAII1}, {}},
    {L"AE",
     false,
     {},
     {PanadAE1, PanadAE1 + 1, PanadAE1 + 2, PanadAE, PanadNAE1, PanadNAE1 + 1, PanadNAE1 + 2, PanadNAE}},
    {L"CE-IE",
     false,
     {},
     {PanadCE1, PanadCE1 + 1, PanadCE1 + 2, PanadCE, PanadIE1, PanadIE1 + 1, PanadIE1 + 2, PanadIE, PanadNCE,
      PanadNIE}},
    {L"VAE", false, {}, {PanadVAE, PanadNVAE}},
};

int32_t panadTruncate(double value) {
    return static_cast<int32_t>(std::trunc(value));
}

} // namespace

// Until identify has read the device, hasDifProtection is false, so step 13 is not visited.
XCDriverDevicePANAD::XCDriverDevicePANAD()
    : XCDriverDeviceAnalyser(new XCDriverVarsDevicePANAD()), passwordProtected(false),
      maxDemandPerPhase(false), maxDemandQuantity(12), hasDifProtection(false), firmwareVersion(0),
      modelFamily(0), reactiveSplitValid(true), phasePhaseVoltage(false) {
    for (int k = 0; k < 3; ++k)
        reactiveMaxImport[k] = reactiveMaxExport[k] = reactiveMinImport[k] = reactiveMinExport[k] = 0;
    for (int i = 0; i < 4; ++i)
        demandImport[i] = demandExport[i] = 0.0;
    // 2 Fixed (the default), 1 Slicing.
    mdWindowKind = 2;
}

XCDriverDevicePANAD::~XCDriverDevicePANAD() {}

// Only marks the restart; sendPendingCommands deals with it when it has the line. A refusal by the
// base class leaves both flags alone.
bool XCDriverDevicePANAD::resetVariable(VariableHandle handle) {
    if (!XCDriverDeviceAnalyser::resetVariable(handle))
        return false;
    XCVSVariable* variable = findVariableByHandle(handle);
    const uint32_t code = variable ? variable->getCode() : 0xFFFFFFFFu;
    if (code >= PanadMDI1 && code <= PanadMDMX) {
        // The demand configuration changes under driverMutex.
        CSyncLock values(&driverMutex);
        if (lockOrReport(values, L"variable") && hasMaxDemand)
            resetMaxDemandPending = true;
    } else {
        resetMaxMinPending = true;
    }
    return true;
}

int XCDriverDevicePANAD::start() {
    XCDriverDeviceAnalyser::start();
    {
        CSyncLock values(&driverMutex);
        if (lockOrReport(values, L"variable"))
            for (int k = 0; k < 3; ++k)
                reactiveMaxImport[k] = reactiveMaxExport[k] = reactiveMinImport[k] = reactiveMinExport[k] = 0;
    }
    // A restart asked for before the start is dropped here and is not sent to the device
    // afterwards.
    resetMaxMinPending = false;
    resetMaxDemandPending = false;
    setSelectionFlagBits(0, 2, 3, 4, 5, 6, -1);
    return 1;
}

// ------------------------------------------------------------ identification

const AnalyserIdentity& XCDriverDevicePANAD::identity() const {
    return kPanadIdentity;
}

// Every read gets few tries, and the first failure ends the identification. With presenceOnly an
// answer to the serial number is enough, and nothing about the device is stored or enabled.
bool XCDriverDevicePANAD::identify(XCDriverConnection* line, bool presenceOnly) {
    uint32_t serial = 0;
    if (!readSerialNumber(line, kPanadIdentity.serialAddress, serial, 1))
        return false;
    if (presenceOnly)
        return true;
    // The integer division keeps the millions: 800123456 gives 800 and passes, 801000000 gives 801
    // and is reported as another model.
    modelFamily = static_cast<int>(serial / 1000000u);
    if (modelFamily.load() != 800) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    // The outputs must be set before enableInputsByCard runs. This call enables or disables all
    // ten, while the later one only adds outputs; in the reverse order those additions could be
    // disabled again.
    if (!readFirmwareVersion(line) || !enableOutputsByCard(line))
        return false;
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, 1300, 1, 4, 1))
        return false;
    phasePhaseVoltage = (t.getRegister(1300) & 1) != 0;
    if (!enableInputsByCard(line))
        return false;
    if (!readRegistersWithRetry(t, line, stationNumber, 11036, 1, 4, 1))
        return false;
    // Bit 2 of the register decides whether step 13 is visited and whether its two variables are
    // enabled below.
    hasDifProtection = (t.getRegister(11036) & 4) != 0;
    if (!readRegistersWithRetry(t, line, stationNumber, 1250, 2, 4, 1))
        return false;
    {
        // All bus reads are finished by now, so the lock is held only while variables and the
        // demand configuration change.
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return false;
        enableCode(PanadAELI, hasDifProtection.load());
        enableCode(PanadSTATE, hasDifProtection.load());
        configureDemand(static_cast<unsigned>(t.getRegister(1250)), false);
    }
    setSelectionFlagBits(0, 2, 3, 4, 5, 6, -1);
    return true;
}

bool XCDriverDevicePANAD::readFirmwareVersion(XCDriverConnection* line, int tries) {
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, 1400, 6, 4, tries))
        return false;
    int version = 0;
    // Each register carries one character in its low byte, and anything but a digit is skipped.
    // The characters '1', '.', '0', '7' give 1, 10 and then 107; without a digit the version is 0.
    for (int r = 1400; r <= 1404; ++r) {
        const int c = t.getRegister(r) & 0xFF;
        if (c >= '0' && c <= '9')
            version = version * 10 + (c - '0');
    }
    firmwareVersion = version;
    return true;
}

bool XCDriverDevicePANAD::enableOutputsByCard(XCDriverConnection* line) {
    XCModBusTransaction bits(40, 0);
    if (!readBitsWithRetry(bits, line, stationNumber, 10000, 16, 1, 3))
        return false;
    // The number of outputs a slot adds: 2, 4 or none. If both bits of a slot are set, the first
    // one decides.
    const int slot1 = bits.getBit(10003) ? 2 : bits.getBit(10004) ? 4 : 0;
    const int slot2 = bits.getBit(10010) ? 2 : bits.getBit(10011) ? 4 : 0;
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return false;
    // Outputs 0 and 1 are enabled with empty slots too. The first slot extends them upwards: 2
    // gives outputs 0 to 3, and 4 gives 0 to 5. The second slot starts at output 6 whatever the
    // first one holds, so 2 there gives 6 and 7, and 4 gives 6 to 9.
    for (int i = 0; i < 10; ++i)
        enableCode(PanadDO1 + static_cast<uint32_t>(i),
                   i <= slot1 + 1 || (i > 5 && slot2 > 0 && i <= slot2 + 5));
    return true;
}

// Handles cards whose channels work as inputs or as outputs. The mode registers are read for both
// slots before the lock is taken, so a failed read returns with no variable changed.
bool XCDriverDevicePANAD::enableInputsByCard(XCDriverConnection* line) {
    XCModBusTransaction bits(40, 0);
    if (!readBitsWithRetry(bits, line, stationNumber, 10000, 16, 1, 3))
        return false;
    bool inputs[2] = {false, false};
    bool outputs[2] = {false, false};
    const int cardCoil[2] = {10006, 10013};
    const int modeRegister[2] = {20000, 20010};
    for (int s = 0; s < 2; ++s) {
        // Without such a card both flags stay false: the slot's inputs are disabled below, and its
        // outputs stay as enableOutputsByCard left them.
        if (!bits.getBit(cardCoil[s]))
            continue;
        XCModBusTransaction t(40, 0);
        if (!readRegistersWithRetry(t, line, stationNumber, modeRegister[s], 1, 4, 1))
            return false;
        // A non-zero mode register makes the card's four channels inputs, and zero makes them
        // outputs.
        inputs[s] = t.getRegister(modeRegister[s]) != 0;
        outputs[s] = !inputs[s];
    }
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return false;
    // The first two inputs do not depend on a card.
    enableCode(PanadDI1, true);
    enableCode(PanadDI1 + 1, true);
    for (int s = 0; s < 2; ++s) {
        // Slot 0 covers channels 2 to 5 and slot 1 channels 6 to 9. A card in output mode switches
        // these inputs off and the outputs of the same numbers on.
        const uint32_t first = static_cast<uint32_t>(2 + 4 * s);
        for (uint32_t n = first; n < first + 4; ++n) {
            enableCode(PanadDI1 + n, inputs[s]);
            if (outputs[s])
                enableCode(PanadDO1 + n, true);
        }
    }
    return true;
}

// Turns the device's demand code into a quantity, a source for the number format and a layout,
// either per phase or total only. Enabling follows the layout, so variables of a former
// configuration are switched off. identify calls this with driverMutex held.
bool XCDriverDevicePANAD::configureDemand(unsigned demandCode, bool anyOtherIsActivePower) {
    bool configured = true;
    bool perPhase = false;
    uint32_t source = 0;
    switch (demandCode) {
    case 2:
        perPhase = true;
        maxDemandQuantity = 11;
        source = PanadAI1;
        break;
    case 16:
        maxDemandQuantity = 12;
        source = PanadAPI1;
        break;
    case 34:
        maxDemandQuantity = 45;
        source = PanadVAI1;
        break;
    // The same quantity and source as code 2, but perPhase stays false, so only the totals are
    // enabled.
    case 49:
        maxDemandQuantity = 11;
        source = PanadAI1;
        break;
    default:
        // Other non-zero codes count only if the caller asks for it. identify passes false, so
        // there a code of 5 means no demand, as 0 does. The quantity then keeps its former value
        // and has no meaning while hasMaxDemand is false.
        configured = demandCode != 0 && anyOtherIsActivePower;
        if (configured) {
            maxDemandQuantity = 12;
            source = PanadAPI1;
        }
        break;
    }
    hasMaxDemand = configured;
    maxDemandPerPhase = perPhase;
    // Per phase: the three phases' variables; otherwise the totals.
    for (uint32_t k = 0; k < 3; ++k)
        for (uint32_t first : {PanadMDI1, PanadMDMX1, PanadNMDI1, PanadNMDMX1})
            enableCode(first + k, perPhase);
    for (uint32_t total : {PanadMDI, PanadMDMX, PanadNMDI, PanadNMDMX})
        enableCode(total, !perPhase && configured);
    if (configured && source != 0) {
        // Index 3 is the total and gets its format in either layout; the phase indexes 0 to 2 get
        // theirs only when they are in use.
        for (uint32_t index = 0; index < 4; ++index) {
            if (index < 3 && !perPhase)
                continue;
            for (uint32_t first : {PanadMDI1, PanadMDMX1, PanadNMDI1, PanadNMDMX1})
                takeMaxDemandFormat(source, first + index, first + index);
        }
    }
    return configured;
}

// ------------------------------------------------------------------ poll

const AnalyserReadStep* XCDriverDevicePANAD::readSteps(int& count) const {
    count = kPanadStepCount;
    return kPanadSteps;
}

bool XCDriverDevicePANAD::stepVisited(int step) const {
    return step != 13 || hasDifProtection.load();
}

// A demand restart holds nothing back while no demand is configured. Steps 7 and 8 lie in both
// groups, so either flag stops them.
bool XCDriverDevicePANAD::resetPendingFor(int step) const {
    if (resetMaxMinPending && step >= 5 && step <= 12)
        return true;
    return hasMaxDemand && resetMaxDemandPending && (step == 2 || step == 4 || step == 7 || step == 8);
}

bool XCDriverDevicePANAD::sendPendingCommands(XCDriverConnection* line) {
    // A demand restart asked for before the demand was configured away
    // has nothing left to restart.
    if (!hasMaxDemand)
        resetMaxDemandPending = false;
    static const AnalyserRecordResets coils = {2202, 2104};
    return sendRecordResets(line, coils);
}

const AnalyserOutputCoil* XCDriverDevicePANAD::outputCoils(size_t& count) const {
    count = sizeof(kPanadOutputs) / sizeof(kPanadOutputs[0]);
    return kPanadOutputs;
}

void XCDriverDevicePANAD::invalidateCode(uint32_t code) {
    if (XCVSVariable* v = findVariableByCode(code))
        v->invalidateValue();
}

// The block decoders work with relative positions. For step 6, c is 48 and r is 96: the decoder
// reads register 96 + 30 = 126, where that step's read begins, and feeds PanadAPI + 48 = 61.
void XCDriverDevicePANAD::decodeStep(int step, const XCModBusTransaction& a) {
    const AnalyserReadStep& plan = kPanadSteps[step];
    // The kind offset of the block (instantaneous, maximum, minimum) and
    // the register of its first entry.
    const uint32_t c = step >= 9 && step <= 12  ? uint32_t{PanadMin}
                       : step >= 5 && step <= 8 ? uint32_t{PanadMax}
                                                : 0;
    // The register layout repeats every 96 registers while the codes repeat every 48, so the two
    // offsets cannot be derived from each other by equality.
    const int r = step >= 9 && step <= 12 ? 192 : step >= 5 && step <= 8 ? 96 : 0;
    (void)plan;
    switch (step) {
    case 0:
        // A new cycle: its extremes may be split unless a marker says
        // otherwise.
        reactiveSplitValid = true;
        decodePhaseBlock(step, a, c, r);
        break;
    case 5:
    case 9:
        decodePhaseBlock(step, a, c, r);
        // The split needs both extremes of a phase: step 5 has stored the maxima, and this step
        // has just stored the minima. A marker met in either step holds the split back for the
        // whole cycle.
        if (step == 9 && reactiveSplitValid)
            splitReactiveExtremes();
        break;
    case 1:
    case 6:
    case 10:
        decodeThreePhaseBlock(step, a, c, r);
        break;
    case 2:
    case 7:
    case 11:
        decodeFrequencyBlock(step, a, c, r);
        break;
    case 3:
        // PanadCE1 itself is not in this read; step 1 feeds it from register 36.
        sampleCode(PanadCE1 + 1, analyserU32(a, 70));
        sampleCode(PanadCE1 + 2, analyserU32(a, 72));
        break;
    case 4:
    case 8:
    case 12:
        decodeApparentBlock(step, a, c, r);
        break;
    case 13:
        sampleCode(PanadSTATE, a.getRegister(20001));
        sampleCode(PanadAELI, a.getRegister(20003));
        break;
    case 14:
        for (int i = 0; i < 10; ++i)
            sampleCode(PanadDO1 + static_cast<uint32_t>(i), a.getBit(i) ? 1.0 : 0.0);
        break;
    case 15:
        // Bits are fetched by their address on the device, and the inputs follow the ten outputs,
        // hence the 10.
        for (int i = 0; i < 10; ++i)
            sampleCode(PanadDI1 + static_cast<uint32_t>(i), a.getBit(10 + i) ? 1.0 : 0.0);
        break;
    default:
        break;
    }
}

// Decodes three groups of ten registers, one per phase, with a value every two registers. The sign
// of the value at + 4 chooses the side for the phase's power values.
void XCDriverDevicePANAD::decodePhaseBlock(int step, const XCModBusTransaction& a, uint32_t c, int r) {
    const bool extremes = step != 0;
    // For step 0 this value is unused, since `extremes` is false and present readings are not
    // compared with a marker.
    const uint32_t marker = step == 5 ? kPanadNoMaximum : kPanadNoMinimum;
    for (uint32_t k = 0; k < 3; ++k) {
        const int R = r + 10 * static_cast<int>(k);
        // Each phase's own marker pairs: a phase without an extreme yet
        // keeps its variables out of the period.
        if (extremes && analyserU32(a, R + 2) == marker)
            invalidateCode(c + PanadAI1 + k);
        else
            sampleCode(c + PanadAI1 + k, analyserU32(a, R + 2) * 0.001);
        if (extremes && analyserU32(a, R) == marker)
            invalidateCode(c + PanadVI1 + k);
        else
            sampleCode(c + PanadVI1 + k, analyserU32(a, R) * 0.001);
        // The pair at + 4 speaks for all the power values of the phase. Without it there is no
        // sign to choose a side by, so both sides are invalidated and the reactive split is called
        // off.
        if (extremes && analyserU32(a, R + 4) == marker) {
            reactiveSplitValid = false;
            for (uint32_t first :
                 {PanadAPI1, PanadIPI1, PanadCPI1, PanadPFI1, PanadNAPI1, PanadNIPI1, PanadNCPI1, PanadNPFI1})
                invalidateCode(c + first + k);
            return;
        }
        // With P = -1500 and Q = -300 in step 0, the import side reads 0, PanadNAPI1 gets 1.5,
        // PanadNCPI1 gets 0.3 and PanadNIPI1 gets 0.
        const int32_t P = analyserS32(a, R + 4);
        const int32_t Q = analyserS32(a, R + 6);
        const double pf = analyserS32(a, R + 8) * 0.01;
        const bool exported = P < 0;
        // The side that does not hold the power reads 0.
        static const uint32_t importSide[] = {PanadAPI1, PanadIPI1, PanadCPI1, PanadPFI1};
        static const uint32_t exportSide[] = {PanadNAPI1, PanadNIPI1, PanadNCPI1, PanadNPFI1};
        // Clearing the idle side keeps an earlier reading from standing there after the direction
        // of the power has changed.
        for (uint32_t first : exported ? importSide : exportSide)
            sampleCode(c + first + k, 0.0);
        sampleCode(c + (exported ? PanadNAPI1 : PanadAPI1) + k, (exported ? -P : P) * 0.001);
        if (step == 0) {
            const uint32_t capacitive = exported ? PanadNCPI1 : PanadCPI1;
            const uint32_t inductive = exported ? PanadNIPI1 : PanadIPI1;
            sampleCode(capacitive + k, Q < 0 ? -static_cast<double>(Q) * 0.001 : 0.0);
            sampleCode(inductive + k, Q < 0 ? 0.0 : Q * 0.001);
        } else {
            // The signed extremes are only stored here, unscaled. A maximum alone does not tell
            // the inductive from the capacitive extremes; splitReactiveExtremes needs the minimum
            // too. The side without power stores 0.
            int32_t* imported = step == 5 ? reactiveMaxImport : reactiveMinImport;
            int32_t* exportedSide = step == 5 ? reactiveMaxExport : reactiveMinExport;
            imported[k] = exported ? 0 : Q;
            exportedSide[k] = exported ? Q : 0;
        }
        sampleCode(c + (exported ? PanadNPFI1 : PanadPFI1) + k, pf);
    }
}

// Runs over the three phases and, for each, over the import side and then the export side. With a
// maximum of 500 and a minimum of -200, the inductive range becomes 0 to 0.5 and the capacitive
// range 0 to 0.2.
void XCDriverDevicePANAD::splitReactiveExtremes() {
    for (uint32_t k = 0; k < 3; ++k) {
        for (int side = 0; side < 2; ++side) {
            const int32_t a = side == 0 ? reactiveMaxImport[k] : reactiveMaxExport[k];
            const int32_t b = side == 0 ? reactiveMinImport[k] : reactiveMinExport[k];
            const uint32_t inductive = (side == 0 ? PanadIPI1 : PanadNIPI1) + k;
            const uint32_t capacitive = (side == 0 ? PanadCPI1 : PanadNCPI1) + k;
            // A positive reactive power is inductive, a negative one
            // capacitive: the largest capacitive value is minus the signed
            // minimum, the smallest minus the signed maximum.
            if (a >= 0) {
                sampleCode(inductive + PanadMax, a * 0.001);
                // Provisional: if the minimum turns out negative, the capacitive maximum is fed
                // again below with the real value.
                sampleCode(capacitive + PanadMax, 0.0);
            } else {
                sampleCode(inductive + PanadMax, 0.0);
                // A negative maximum means the power was capacitive throughout, so it gives the
                // smallest capacitive value: -100 as maximum and -400 as minimum give a range of
                // 0.1 to 0.4.
                sampleCode(capacitive + PanadMin, -static_cast<double>(a) * 0.001);
            }
            if (b >= 0) {
                sampleCode(inductive + PanadMin, b * 0.001);
                sampleCode(capacitive + PanadMin, 0.0);
            } else {
                sampleCode(inductive + PanadMin, 0.0);
                sampleCode(capacitive + PanadMax, -static_cast<double>(b) * 0.001);
                // The range crosses zero, so the smallest capacitive value is 0. With a negative
                // maximum the branch above has already fed the minimum, which must not be
                // overwritten.
                if (a >= 0)
                    sampleCode(capacitive + PanadMin, 0.0);
            }
        }
    }
}

// Decodes the totals of the three phases. The device gives the inductive and capacitive parts in
// separate registers here, so the extremes need no later split as those of the phases do.
void XCDriverDevicePANAD::decodeThreePhaseBlock(int step, const XCModBusTransaction& a, uint32_t c, int r) {
    const uint32_t marker = step == 6 ? kPanadNoMaximum : kPanadNoMinimum;
    // One marker, in the pair that also gives the direction, stands for the whole block and
    // invalidates the eight totals on both sides.
    if (step != 1 && analyserU32(a, r + 30) == marker) {
        for (uint32_t code :
             {PanadAPI, PanadNAPI, PanadIPI, PanadNIPI, PanadCPI, PanadNCPI, PanadPFI, PanadNPFI})
            invalidateCode(c + code);
        return;
    }
    // This counter lies inside the read of the present values; the same place in the extreme
    // blocks is not decoded.
    if (step == 1)
        sampleCode(PanadCE1, analyserU32(a, 36));
    const int32_t P = analyserS32(a, r + 30);
    const bool exported = P < 0;
    // The sign is dropped because the direction comes from P alone, for the inductive and the
    // capacitive part alike.
    const double inductive = std::fabs(static_cast<double>(analyserS32(a, r + 32))) * 0.001;
    const double capacitive = std::fabs(static_cast<double>(analyserS32(a, r + 34))) * 0.001;
    const double pf = analyserS32(a, r + 38) * 0.01;
    feedSplitPair(c + PanadAPI, c + PanadNAPI, P * 0.001, exported);
    feedSplitPair(c + PanadIPI, c + PanadNIPI, inductive, exported);
    feedSplitPair(c + PanadCPI, c + PanadNCPI, capacitive, exported);
    // The power factor keeps its sign on either side.
    sampleCode(c + (exported ? PanadNPFI : PanadPFI), pf);
    sampleCode(c + (exported ? PanadPFI : PanadNPFI), 0.0);
}

void XCDriverDevicePANAD::decodeFrequencyBlock(int step, const XCModBusTransaction& a, uint32_t c, int r) {
    const uint32_t marker = step == 7 ? kPanadNoMaximum : kPanadNoMinimum;
    const bool extremes = step != 2;
    // The frequency and the pair at + 66 have markers of their own, so one may be invalid while
    // the other is fed. The frequency comes in tenths: 500 gives 50.0.
    if (extremes && analyserU32(a, r + 40) == marker)
        invalidateCode(c + PanadHZI);
    else
        sampleCode(c + PanadHZI, analyserU32(a, r + 40) * 0.1);
    if (extremes && analyserU32(a, r + 66) == marker) {
        invalidateCode(c + PanadVAI);
        invalidateCode(c + PanadNVAI);
    } else {
        const int32_t S = analyserS32(a, r + 66);
        feedSplitPair(c + PanadVAI, c + PanadNVAI, S * 0.001, S < 0);
    }
    if (step == 2) {
        if (hasMaxDemand)
            feedInstantDemand(a);
        // Counters are fed as raw counts, without a factor, and each entry names a code and the
        // register it starts at. They exist only among the present values.
        const int energies[][2] = {{PanadAE1, 42},  {PanadAE1 + 1, 44},  {PanadAE1 + 2, 46},
                                   {PanadNAE1, 48}, {PanadNAE1 + 1, 50}, {PanadNAE1 + 2, 52},
                                   {PanadIE1, 54},  {PanadIE1 + 1, 56},  {PanadIE1 + 2, 58},
                                   {PanadAE, 60},   {PanadIE, 62},       {PanadCE, 64}};
        for (const auto& e : energies)
            sampleCode(static_cast<uint32_t>(e[0]), analyserU32(a, e[1]));
    } else if (step == 7) {
        // The maxima block carries a demand maximum in registers 164 and 165; the same place in
        // the minima block is not decoded.
        feedDemandMaximum(a);
    }
}

void XCDriverDevicePANAD::decodeApparentBlock(int step, const XCModBusTransaction& a, uint32_t c, int r) {
    const uint32_t marker = step == 8 ? kPanadNoMaximum : kPanadNoMinimum;
    const bool extremes = step != 4;
    if (step == 4) {
        const int energies[][2] = {
            {PanadVAE, 86}, {PanadNAE, 88}, {PanadNIE, 90}, {PanadNCE, 92}, {PanadNVAE, 94}};
        // The five counters that did not fit the read of step 2, again as raw counts.
        for (const auto& e : energies)
            sampleCode(static_cast<uint32_t>(e[0]), analyserU32(a, e[1]));
    }
    for (uint32_t k = 0; k < 3; ++k) {
        const int at = r + 74 + 2 * static_cast<int>(k);
        // Each phase's own marker pair.
        if (extremes && analyserU32(a, at) == marker) {
            invalidateCode(c + PanadVAI1 + k);
            invalidateCode(c + PanadNVAI1 + k);
            // A marker skips only this phase, and the remaining phases are still decoded.
            continue;
        }
        const int32_t S = analyserS32(a, at);
        feedSplitPair(c + PanadVAI1 + k, c + PanadNVAI1 + k, S * 0.001, S < 0);
    }
    // Checked apart from the phases. The raw reading is fed without a factor.
    if (extremes && analyserU32(a, r + 80) == marker)
        invalidateCode(c + PanadAII1);
    else
        sampleCode(c + PanadAII1, analyserS32(a, r + 80));
    if (step == 4)
        feedPhaseDemand(a);
    else if (step == 8)
        feedPhaseDemandMaxima(a);
}

// ------------------------------------------------------------ maximum demand

void XCDriverDevicePANAD::feedInstantDemand(const XCModBusTransaction& a) {
    // Registers 68 and 69 hold the first phase's demand or the total, depending on the layout.
    // `target` is the slot they belong to, and `other` is the one that must read 0. A total of
    // 12500 feeds 12.5 to PanadMDI1 + 3, which is PanadMDI.
    const double m = analyserS32(a, 68) * 0.001;
    const uint32_t target = maxDemandPerPhase ? 0 : 3;
    const uint32_t other = maxDemandPerPhase ? 3 : 0;
    const bool fixed = !slicing();
    if (m >= 0.0) {
        sampleCode(PanadMDI1 + target, m);
        sampleCode(PanadMDI1 + other, 0.0);
        sampleCode(PanadNMDI1, 0.0);
        sampleCode(PanadNMDI, 0.0);
        // With a fixed window the slots hold the latest reading, and beforeStoreTime turns it into
        // the period's demand.
        if (fixed) {
            demandImport[target] = m;
            demandImport[other] = 0.0;
            demandExport[0] = demandExport[3] = 0.0;
        }
    } else {
        sampleCode(PanadNMDI1 + target, -m);
        sampleCode(PanadNMDI1 + other, 0.0);
        sampleCode(PanadMDI1, 0.0);
        sampleCode(PanadMDI, 0.0);
        if (fixed) {
            demandExport[target] = -m;
            demandExport[other] = 0.0;
        }
        demandImport[0] = demandImport[3] = 0.0;
    }
}

// Feeds phases 2 and 3 from registers 82 and 84; the first phase shares its register with the
// total and is handled by feedInstantDemand. Only whole units are kept: -2700 becomes -2.7, then
// -2, and is fed as 2 on the export side.
void XCDriverDevicePANAD::feedPhaseDemand(const XCModBusTransaction& a) {
    const bool fixed = !slicing();
    for (uint32_t index = 1; index <= 2; ++index) {
        // Without a demand per phase the value stays 0, which clears both sides of these phases
        // and their slots.
        double d = 0.0;
        if (maxDemandPerPhase && hasMaxDemand)
            d = panadTruncate(analyserS32(a, 82 + 2 * static_cast<int>(index - 1)) * 0.001);
        sampleCode(PanadMDI1 + index, d >= 0.0 ? d : 0.0);
        sampleCode(PanadNMDI1 + index, d < 0.0 ? -d : 0.0);
        if (fixed) {
            demandImport[index] = d >= 0.0 ? d : 0.0;
            demandExport[index] = d < 0.0 ? -d : 0.0;
        }
    }
}

void XCDriverDevicePANAD::feedDemandMaximum(const XCModBusTransaction& a) {
    // The marker counts whatever the window kind. Only the first phase and the total are
    // invalidated here, since phases 2 and 3 have their own markers in step 8.
    if (analyserU32(a, 164) == kPanadNoMaximum) {
        for (uint32_t code : {PanadMDMX1, PanadMDMX, PanadNMDMX1, PanadNMDMX})
            invalidateCode(code);
        return;
    }
    // With a fixed window beforeStoreTime feeds the maxima itself, so the device's own maximum is
    // not used.
    if (!hasMaxDemand || !slicing())
        return;
    const int32_t x = panadTruncate(analyserS32(a, 164) * 0.001);
    const uint32_t target = maxDemandPerPhase ? 0 : 3;
    const uint32_t other = maxDemandPerPhase ? 3 : 0;
    if (x >= 0) {
        sampleCode(PanadMDMX1 + target, x);
        sampleCode(PanadMDMX1 + other, 0.0);
        // The slot collects the largest value of the period: readings of 12, 9 and 15 leave 15.
        // afterStoredPeriod sets it back to 0.
        demandImport[target] = std::max(demandImport[target], static_cast<double>(x));
        demandImport[other] = 0.0;
        sampleCode(PanadNMDMX1, 0.0);
        sampleCode(PanadNMDMX, 0.0);
    } else {
        sampleCode(PanadNMDMX1 + target, -x);
        sampleCode(PanadNMDMX1 + other, 0.0);
        demandExport[target] = std::max(demandExport[target], -static_cast<double>(x));
        demandExport[other] = 0.0;
        sampleCode(PanadMDMX1, 0.0);
        sampleCode(PanadMDMX, 0.0);
    }
}

// The counterpart of feedDemandMaximum for phases 2 and 3, from registers 178 and 180.
void XCDriverDevicePANAD::feedPhaseDemandMaxima(const XCModBusTransaction& a) {
    for (uint32_t index = 1; index <= 2; ++index) {
        const int at = 178 + 2 * static_cast<int>(index - 1);
        // Each phase's own marker pair.
        if (analyserU32(a, at) == kPanadNoMaximum) {
            invalidateCode(PanadMDMX1 + index);
            invalidateCode(PanadNMDMX1 + index);
            continue;
        }
        if (!slicing())
            continue;
        // Phases that are not in use read 0 on both sides, and their slots are emptied so that no
        // value of a former layout remains.
        if (!maxDemandPerPhase || !hasMaxDemand) {
            sampleCode(PanadMDMX1 + index, 0.0);
            sampleCode(PanadNMDMX1 + index, 0.0);
            demandImport[index] = demandExport[index] = 0.0;
            continue;
        }
        // One reading updates the slot of its own side only; the other side keeps the maximum it
        // has gathered in the period.
        const int32_t d = panadTruncate(analyserS32(a, at) * 0.001);
        sampleCode(PanadMDMX1 + index, d >= 0 ? d : 0.0);
        sampleCode(PanadNMDMX1 + index, d < 0 ? -d : 0.0);
        if (d >= 0)
            demandImport[index] = std::max(demandImport[index], static_cast<double>(d));
        else
            demandExport[index] = std::max(demandExport[index], -static_cast<double>(d));
    }
}

// -------------------------------------------------------------- store tick

void XCDriverDevicePANAD::beforeStoreTime() {
    // A sliding window needs nothing here, because feedDemandMaximum and feedPhaseDemandMaxima
    // feed its maxima while polling.
    if (!hasMaxDemand || slicing())
        return;
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    // Fixed window: the period's demand is the last one read.
    for (uint32_t i = 0; i < 4; ++i) {
        // Slots 0 to 2 are the phases and slot 3 the total, matching the order of the codes. The
        // present demand and its maximum get the same value, as a fixed window has one result per
        // period.
        sampleCode(PanadMDI1 + i, demandImport[i]);
        sampleCode(PanadMDMX1 + i, demandImport[i]);
        sampleCode(PanadNMDI1 + i, demandExport[i]);
        sampleCode(PanadNMDMX1 + i, demandExport[i]);
    }
}

void XCDriverDevicePANAD::afterStoredPeriod() {
    // A sliding window starts the new period from empty slots, or the old maximum would carry
    // over. The slots of a fixed window stay until the next reading replaces them. The lock ends
    // with this block, before the base class takes its turn.
    if (hasMaxDemand && slicing()) {
        CSyncLock values(&driverMutex);
        if (lockOrReport(values, L"variable"))
            for (int i = 0; i < 4; ++i)
                demandImport[i] = demandExport[i] = 0.0;
    }
    XCDriverDeviceAnalyser::afterStoredPeriod();
}

// Supplies the demand codes from the slots instead of the variables. `value` is filled even when
// the result is false, so a caller must look at the result first.
bool XCDriverDevicePANAD::snapshotValue(XCVSVariable* variable, double& value) {
    const uint32_t code = variable->getCode();
    const bool perPhase = maxDemandPerPhase && hasMaxDemand;
    // The upper bound leaves out PanadMDI, since the phases count only in the layout per phase
    // while the total needs just a configured demand. Code 205 takes slot 1.
    if (code >= PanadMDI1 && code < PanadMDI) {
        value = demandImport[code - PanadMDI1];
        return perPhase;
    }
    if (code == PanadMDI) {
        value = demandImport[3];
        return hasMaxDemand;
    }
    if (code >= PanadNMDI1 && code < PanadNMDI) {
        value = demandExport[code - PanadNMDI1];
        return perPhase;
    }
    if (code == PanadNMDI) {
        value = demandExport[3];
        return hasMaxDemand;
    }
    // The maxima of the demand go to the base class as well; only the present demand codes are
    // answered from the slots.
    return XCDriverDeviceAnalyser::snapshotValue(variable, value);
}

// The list follows the device's equipment: three of the items appear only with hasDifProtection, a
// configured demand or an enabled PanadAII1.
void XCDriverDevicePANAD::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    items.push_back({1, 320, -1.0});
    items.push_back({1, 321, -3.0});
    items.push_back({1, 392, 1.0});
    items.push_back({1, 393, -3.0});
    if (hasDifProtection.load())
        items.push_back({1, 479, -3.0});
    // Guarded because maxDemandQuantity keeps an old or initial value while no demand is
    // configured; otherwise it is 11, 12 or 45 from configureDemand.
    if (hasMaxDemand)
        items.push_back({0, 391, static_cast<double>(maxDemandQuantity)});
    XCVSVariable* analog = findVariableByCode(PanadAII1);
    if (analog && analog->getEnabled())
        items.push_back({1, 418, -1.0});
    items.push_back({1, 495, -2.0});
}

// ---------------------------------------------------------------- units

const AnalyserUnitEntry* XCDriverDevicePANAD::unitEntries(size_t& count) const {
    count = sizeof(kPanadUnits) / sizeof(kPanadUnits[0]);
    return kPanadUnits;
}

void XCDriverDevicePANAD::conditionalUnitCodes(const AnalyserUnitEntry& entry,
                                               std::vector<uint32_t>& codes) const {
    // The demand of a power takes the power's unit entry; a current demand
    // takes none.
    if (!XCWString(entry.name).equals(L"AP-VA") || !hasMaxDemand ||
        (maxDemandQuantity != 45 && maxDemandQuantity != 12))
        return;
    for (uint32_t first : {PanadMDI1, PanadMDMX1, PanadNMDI1, PanadNMDMX1}) {
        // Only codes enabled by configureDemand are added. Demand code 16 gives the four totals
        // 207, 211, 215 and 219; a layout per phase would give twelve codes.
        if (maxDemandPerPhase)
            for (uint32_t k = 0; k < 3; ++k)
                codes.push_back(first + k);
        else
            codes.push_back(first + 3);
    }
}

// -------------------------------------------------------------- history

const AnalyserHistoryTable* XCDriverDevicePANAD::historyTable() const {
    // Built once, at the first call, and shared by all devices of this class, so the returned
    // pointer stays valid and the table must hold nothing specific to one device.
    static const AnalyserHistoryTable table = [] {
        AnalyserHistoryTable t = {0, {}, {}, {}, 999999999.0, {kPanadImportLimit}};
        for (uint32_t counter = PanadAE1; counter <= PanadNVAE; ++counter) {
            // Each counter is tied to two further codes at fixed distances: PanadAE1 gives 144,
            // 164 and 184, and PanadNVAE gives 163, 183 and 203, just below PanadMDI1.
            AnalyserCounterRow row = {counter, counter + 20, counter + 40};
            // From code 157 on the counters are exported ones and wrap earlier. Their rows point
            // at the shared constant array, which outlives the table's users.
            if (counter >= PanadNAE1) {
                row.limits = kPanadExportLimits;
                row.limitCount = 1;
            }
            t.counters.push_back(row);
        }
        return t;
    }();
    return &table;
}
