/*
 * Polls an energy meter in one of five variants over Modbus, turns its registers into variable
 * values, and reads or writes its setup as an XML document. The variant selects a table of
 * register reads, and each decoded value goes to the variable whose packed code names its phase,
 * tariff, direction and family. Power readings gather in `powerReadings` over several reads and
 * are stored together. `rateRefresh` is set whenever the held rates may have changed and cleared
 * once they are read. `onIdentified` depends on the model character and input type that
 * `readIdentification` leaves behind, so it has to run afterwards.
 */
#include "drivers/energy_meters/XCDriverDeviceSUKUS.h"

#include <cwchar>

#include "drivers/energy_meters/XCDriverVarsDeviceSUKUS.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/tables/packVariableCode.h"
#include "model/variables/XCVSVariable.h"

namespace {

// Waited before serial-line polls that open a cycle, identify or write, and before setup requests,
// there over TCP as well.
const int kSukusPauseMs = 250;
const int kSukusResetCoil = 2048;
// The total is stored as a fourth phase, so in `powerReadings` it sits at index 3, behind L1 to
// L3.
const int32_t kSukusTotalPhase = 4;
const int kSukusModelCode = 61456;
// Six registers hold twelve characters, numbered 0 to 11 wherever the model code is taken apart.
const int kSukusModelRegisters = 6;
const int kSukusInputType = 1108;

// The reads of a cycle by variant: the single-phase meter reads phase 1 and,
// for the powers, the total in a read of its own; the three-phase meters
// read the three phases and the total at once; the tariff meters add the
// tariff energies and their inputs.
const AnalyserReadStep kSukusSingleSteps[] = {
    {4, 0, 12, 0, false},   {4, 48, 12, 0, false},  {4, 192, 4, 0, false},  {4, 1842, 2, 0, false},
    {4, 1848, 2, 0, false}, {4, 1854, 2, 0, false}, {4, 1862, 2, 0, false}, {4, 1868, 2, 0, false},
    {4, 1870, 2, 0, false}, {4, 1876, 2, 0, false}, {4, 1878, 2, 0, false}, {4, 1884, 2, 0, false},
    {4, 176, 4, 0, false}};
// Reads that share a number in `cycleStep` must stay next to each other: `retryStep` only walks
// back over neighbours, and `decodeStep` stores the powers at the first step that is followed by
// something other than a power read.
const AnalyserReadStep kSukusThreeSteps[] = {
    {4, 0, 12, 0, false},   {4, 48, 12, 0, false},  {4, 192, 4, 0, false},  {4, 1842, 6, 0, false},
    {4, 1848, 6, 0, false}, {4, 1854, 6, 0, false}, {4, 1862, 8, 0, false}, {4, 1870, 8, 0, false},
    {4, 1878, 8, 0, false}, {4, 176, 4, 0, false}};
// The 24-register reads at 256 and 288 hold two energy blocks of twelve, tariff 1 first and tariff
// 2 twelve registers later.
const AnalyserReadStep kSukusTariffSteps[] = {
    {4, 0, 12, 0, false},   {4, 256, 24, 0, false}, {4, 48, 12, 0, false},  {4, 288, 24, 0, false},
    {4, 192, 4, 0, false},  {4, 1842, 6, 0, false}, {4, 1848, 6, 0, false}, {4, 1854, 6, 0, false},
    {4, 1862, 8, 0, false}, {4, 1870, 8, 0, false}, {4, 1878, 8, 0, false}, {4, 176, 4, 0, false},
    {4, 384, 5, 0, false}};

// The first registers of the power groups: cos phi, active, reactive,
// apparent; each holds L1, L2, L3 and the total (cos phi has no total).
const int kSukusPowerGroups[4] = {1854, 1862, 1870, 1878};

// An energy block of twelve registers: the pair at `offset`, its
// direction and its kind (0 active, 1 inductive, 2 capacitive).
const struct {
    // Counted in registers from the start of the block; each value takes two, so the offsets go up
    // in twos.
    int offset;
    int32_t quadrant;
    // Also the index into the two family arrays below, whose order must match it.
    int kind;
} kSukusEnergyPairs[] = {{0, 0, 0}, {2, 1, 0}, {4, 0, 1}, {6, 0, 2}, {8, 1, 1}, {10, 1, 2}};
const int32_t kSukusEnergyFamilies[3] = {FamilyActiveEnergy, FamilyInductiveEnergy, FamilyCapacitiveEnergy};
const int32_t kSukusPartialFamilies[3] = {FamilyPartialActiveEnergy, FamilyPartialInductiveEnergy,
                                          FamilyPartialCapacitiveEnergy};

// Both tests are inclusive ranges, so whatever is numbered between the active and the capacitive
// constant counts as an energy.
bool sukusIsEnergyFamily(int32_t family) {
    return (family >= FamilyActiveEnergy && family <= FamilyCapacitiveEnergy) ||
           (family >= FamilyPartialActiveEnergy && family <= FamilyPartialCapacitiveEnergy);
}

// The serial-number ranges of the variants (by millions or tens of
// millions).
bool sukusSerialFits(int32_t variant, uint32_t serial) {
    // Both quotients are needed because serials of different lengths are accepted: 185123456 gives
    // millions 185 and tens 18, while 1851234567 gives millions 1851 and tens 185.
    const uint32_t millions = serial / 1000000u, tens = serial / 10000000u;
    switch (variant) {
    case 0:
        return tens == 186 || tens == 20;
    // Takes 1860000000 to 1869999999 and 200000000 to 209999999.
    case 1:
        return millions == 185 || millions == 30 || tens == 185 || tens == 30;
    // The 185 prefix counts with nine digits (by millions) and with ten (by tens), the 30 prefix
    // with eight and with nine.
    case 2:
        return tens == 185 || tens == 30;
    default:
        // Serves variants 3 and 4. The range 300 to 309 by millions covers the same numbers as
        // tens equal to 30.
        return (millions >= 300 && millions <= 309) || millions == 185;
    }
}

// Data byte `index` of a block of registers read from `first` (the high
// byte of a register first).
int sukusDataByte(const XCModBusTransaction& t, int first, int index) {
    // Index 3 of the model code, for instance, falls in the second register (3 / 2 = 1) and is its
    // low byte; index 10 is the high byte of the sixth.
    const int reg = t.getRegister(first + index / 2);
    return index % 2 == 0 ? (reg >> 8) & 0xFF : reg & 0xFF;
}

// Characters `from` to `to` of the model code, a zero byte ending the text.
XCWString sukusModelField(const XCModBusTransaction& t, int from, int to) {
    // Both ends are inclusive. A zero byte inside the span shortens the text, and one at its start
    // leaves it empty.
    XCWString text;
    for (int i = from; i <= to; ++i) {
        const int c = sukusDataByte(t, kSukusModelCode, i);
        if (c == 0)
            break;
        const wchar_t one[2] = {static_cast<wchar_t>(c), 0};
        text.append(one);
    }
    return text;
}

// Joins three consecutive registers with dots: 1, 4 and 12 become "1.4.12". The registers must
// already have been read into `t`.
XCWString sukusVersionText(const XCModBusTransaction& t, int first) {
    wchar_t text[40];
    std::swprintf(text, 40, L"%d.%d.%d", t.getRegister(first), t.getRegister(first + 1),
                  t.getRegister(first + 2));
    return XCWString(text);
}

} // namespace

XCDriverDeviceSUKUS::XCDriverDeviceSUKUS(int32_t variant, bool tcp)
    : XCDriverDeviceModbusMeter(new XCDriverVarsDeviceSUKUS(variant), {1, true, true}), variant(variant),
      tcp(tcp), rateRefresh(true), quadrantField(0), inputType(0), powerReadings() {
    // The order matters: `decodeStep` takes row 0 as the cost rate and row 1 as the CO2 rate, and
    // `writePendingValues` keeps one flag for each row. Both rates are held in thousandths, in two
    // registers each.
    rateRows.push_back({packStructuredCode(0, 0, 0, 0, 0, 0, 0, FamilyRatioCost), 176, 0.001, 2});
    rateRows.push_back({packStructuredCode(0, 0, 0, 0, 0, 0, 0, FamilyRatioKgCO2), 178, 0.001, 2});
}

XCDriverDeviceSUKUS::~XCDriverDeviceSUKUS() {}

const wchar_t* XCDriverDeviceSUKUS::variantName(int32_t variant) {
    static const wchar_t* const names[5] = {L"RITAL", L"BINAN", L"JIHUK", L"FUZA", L"LUPUD"};
    // The range is checked before the table is indexed, so a variant outside 0 to 4 never reads
    // past it.
    return variant >= 0 && variant < 5 ? names[variant] : L"";
}

int XCDriverDeviceSUKUS::start() {
    XCDriverDeviceModbusMeter::start();
    // Set after the base class has started, so that the first cycle includes the rates, which are
    // otherwise skipped.
    rateRefresh = true;
    return 1;
}

int XCDriverDeviceSUKUS::pollStep(XCDriverConnection* line) {
    // The same checks the skeleton makes first: no pause for a poll that
    // ends there.
    const bool polls = line && line->isOpen() && errorCount < maxErrors;
    // Only the first read of a cycle waits, not those that follow it; an identification or a
    // pending write waits whatever the step index is. Over TCP there is no pause here.
    if (polls && !tcp && (identifyFirst || isWritePending() || pollStepIndex == 0))
        sleepMs(kSukusPauseMs);
    return XCDriverDeviceModbusMeter::pollStep(line);
}

// ------------------------------------------------------------- the cycle

const AnalyserReadStep* XCDriverDeviceSUKUS::readSteps(int& count) const {
    // Variant 0 is the single-phase meter. The other variants differ only in whether they have
    // tariffs.
    if (variant == 0) {
        count = static_cast<int>(sizeof kSukusSingleSteps / sizeof kSukusSingleSteps[0]);
        return kSukusSingleSteps;
    }
    if (!hasTariffs()) {
        count = static_cast<int>(sizeof kSukusThreeSteps / sizeof kSukusThreeSteps[0]);
        return kSukusThreeSteps;
    }
    count = static_cast<int>(sizeof kSukusTariffSteps / sizeof kSukusTariffSteps[0]);
    return kSukusTariffSteps;
}

// Maps an index of the read table to a logical step from 0 to 7, so that tables of different
// lengths share one numbering. Reads with the same number belong together; -1 marks an index
// outside the table.
int XCDriverDeviceSUKUS::cycleStep(int step) const {
    int count = 0;
    const AnalyserReadStep* steps = readSteps(count);
    if (step < 0 || step >= count)
        return -1;
    const int address = steps[step].address;
    // Tested ahead of the switch so that all the power reads fall into step 5: four in the
    // three-phase tables, seven in the single-phase one, where the totals are read separately.
    if (address >= 1854)
        return 5;
    switch (address) {
    case 0:
    case 256:
        return 0;
    case 48:
    case 288:
        return 1;
    case 192:
        return 2;
    case 1842:
        return 3;
    case 1848:
        return 4;
    case 176:
        return 6;
    default:
        // What is left is the read at 384, the counters and inputs of the tariff meters.
        return 7;
    }
}

bool XCDriverDeviceSUKUS::stepVisited(int step) const {
    // Step 6 is the read of the rates, made only while `rateRefresh` is set. Because the flag is
    // cleared when the answer is decoded, a failed read leaves it set and the rates are still due.
    return cycleStep(step) != 6 || rateRefresh.load();
}

// Goes back to the first read of the same logical step, so that a group is read again as a whole.
// In the tariff table a failure at index 9 (register 1870) resumes at index 7 (1854), and powers
// of different moments are not combined.
int XCDriverDeviceSUKUS::retryStep(int step) const {
    int first = step;
    while (first > 0 && cycleStep(first - 1) == cycleStep(step))
        --first;
    return first;
}

// Stores the six energies of one block under the total phase, scaled from thousandths: a raw 12345
// becomes 12.345. `first` is the register where the block starts, `partial` picks the partial
// families, and `tariff` is 0 for the overall energies.
void XCDriverDeviceSUKUS::storeEnergyBlock(const XCModBusTransaction& t, int first, bool partial,
                                           int tariff) {
    const int32_t* families = partial ? kSukusPartialFamilies : kSukusEnergyFamilies;
    for (const auto& pair : kSukusEnergyPairs)
        sampleCode(
            packStructuredCode(0, kSukusTotalPhase, tariff, 0, pair.quadrant, 0, 0, families[pair.kind]),
            analyserU32(t, first + pair.offset) * 0.001);
}

// Turns one answered read into variable values. The table entry supplies both the address and the
// register count, so the same code handles single-phase and three-phase reads. `step` must be a
// valid index of the current table.
void XCDriverDeviceSUKUS::decodeStep(int step, const XCModBusTransaction& t) {
    int count = 0;
    const AnalyserReadStep& read = readSteps(count)[step];
    const int address = read.address;
    switch (address) {
    case 0:
    case 48:
        storeEnergyBlock(t, address, address == 48, 0);
        return;
    case 256:
    case 288:
        // Tariff 1 lies at the start of the block and tariff 2 twelve registers on, so the read at
        // 256 yields 256 to 267 and 268 to 279.
        storeEnergyBlock(t, address, address == 288, 1);
        storeEnergyBlock(t, address + 12, address == 288, 2);
        return;
    case 192:
        // Unlike the energies and the rates, these two totals are stored unscaled.
        sampleCode(packStructuredCode(0, 0, 0, 0, 0, 0, 0, FamilyCost), analyserU32(t, 192));
        sampleCode(packStructuredCode(0, 0, 0, 0, 0, 0, 0, FamilyKgCO2), analyserU32(t, 194));
        return;
    case 1842:
    case 1848:
        // Two registers make a phase: a count of 2 gives phase 1 only, a count of 6 gives phases 1
        // to 3. Voltages come in tenths and currents in hundredths, so 2301 is 230.1 and 1234 is
        // 12.34.
        for (int phase = 1; phase <= read.count / 2; ++phase)
            sampleCode(packStructuredCode(1, phase, 0, 0, 0, 0, 0,
                                          address == 1842 ? FamilyVoltagePN : FamilyCurrent),
                       analyserU32(t, address + 2 * (phase - 1)) * (address == 1842 ? 0.1 : 0.01));
        return;
    case 176:
        sampleCode(rateRows[0].code, analyserU32(t, 176) * 0.001);
        sampleCode(rateRows[1].code, analyserU32(t, 178) * 0.001);
        // Cleared only here, once both rates are stored; from then on `stepVisited` leaves this
        // read out until something sets the flag again.
        rateRefresh = false;
        return;
    case 384:
        for (int n = 1; n <= 2; ++n) {
            XCVSVariable* counter =
                findVariableByCode(packStructuredCode(0, 0, 0, 0, 0, 0, n, FamilyCounter));
            // Counters are passed over while disabled, which `onIdentified` does when the input
            // type is 0.
            if (counter && counter->getEnabled())
                counter->setValueDouble(analyserU32(t, 384 + 2 * (n - 1)));
        }
        // Register 388 holds the state of the inputs in one word, and each digital input variable
        // receives that whole word.
        for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it)
            if (it->second && isStructuredCode(it->first) &&
                variableCodeFamily(it->first) == FamilyDigitalInput)
                it->second->setValueUInt(static_cast<uint32_t>(t.getRegister(388)));
        return;
    default:
        break;
    }
    // The powers: the readings of each group (a whole group, or for the
    // single-phase meter phase 1 at the group's start and the total six
    // registers further on), stored once the last read is in.
    for (int group = 0; group < 4; ++group) {
        // For the single-phase meter, address 1868 matches no group start but is 1862 + 6, so it
        // fills the total of group 1.
        const int base = kSukusPowerGroups[group];
        if (address == base)
            for (int i = 0; i < read.count / 2; ++i)
                powerReadings[group][i] = analyserS32(t, base + 2 * i);
        else if (address == base + 6)
            powerReadings[group][3] = analyserS32(t, address);
    }
    int total = 0;
    // Detects the last power read by looking ahead: in the three-phase table index 8 (1878) is
    // followed by 176, which is logical step 6, so the powers are stored there. An end of the
    // table counts as well.
    readSteps(total);
    if (step == total - 1 || cycleStep(step + 1) != 5)
        storePowers();
}

// Writes the collected readings for each phase and the total. Every quantity goes under the
// direction given by the sign of active power, and the opposite direction is set to zero, so that
// no old value stays there after the flow turns round.
void XCDriverDeviceSUKUS::storePowers() {
    static const int32_t families[] = {FamilyActivePower, FamilyCosPhi, FamilyInductivePower,
                                       FamilyCapacitivePower, FamilyApparentPower};
    for (int phase = 1; phase <= kSukusTotalPhase; ++phase) {
        // The single-phase table never reads phases 2 and 3, so there is nothing to store for
        // them.
        if (variant == 0 && (phase == 2 || phase == 3))
            continue;
        const int i = phase - 1;
        const int32_t active = powerReadings[1][i], reactive = powerReadings[2][i];
        // The direction is decided for each phase on its own. An active reading of -1500 on L1 is
        // stored as 1.5 under direction 1 and 0 under direction 0, even if the total is positive.
        const int32_t quadrant = active < 0 ? 1 : 0;
        // The order must match `families`. Signed readings become double before they are negated,
        // since the lowest 32-bit value has no positive counterpart. Cos phi has no total and gets
        // 0 there. Reactive power is inductive when positive and capacitive when negative, so one
        // of the two is zero.
        const double values[] = {(active < 0 ? -static_cast<double>(active) : active) * 0.001,
                                 phase == kSukusTotalPhase ? 0.0 : powerReadings[0][i] * 0.01,
                                 (reactive >= 0 ? reactive : 0) * 0.001,
                                 (reactive < 0 ? -static_cast<double>(reactive) : 0.0) * 0.001,
                                 powerReadings[3][i] * 0.001};
        for (size_t f = 0; f < sizeof families / sizeof families[0]; ++f) {
            sampleCode(packStructuredCode(1, phase, 0, 0, quadrant, 0, 0, families[f]), values[f]);
            sampleCode(packStructuredCode(1, phase, 0, 0, 1 - quadrant, 0, 0, families[f]), 0.0);
        }
    }
}

// ---------------------------------------------------------- forced values

int XCDriverDeviceSUKUS::writePendingValues(XCDriverConnection* line) {
    static const AnalyserCommandCoil reset[] = {{0, kSukusResetCoil}};
    // A rate the pass took (written, or refused as out of range) makes the
    // next cycle read the rates the meter holds.
    bool forced[2] = {false, false};
    // Notes which rates have a forced value before the write pass; comparing with the state
    // afterwards is how a rate that was taken is recognised. The lock object lives for a single
    // turn of the loop, so it is gone before the writing starts.
    for (size_t i = 0; i < rateRows.size(); ++i) {
        XCVSVariable* rate = findVariableByCode(rateRows[i].code);
        CSyncLock values(&driverMutex);
        forced[i] = rate && lockOrReport(values, L"variable") && rate->hasForcedValue();
    }
    const int written = writeForcedRows(line, nullptr, 0, rateRows.data(), rateRows.size(), reset, 1);
    for (size_t i = 0; i < rateRows.size(); ++i) {
        XCVSVariable* rate = findVariableByCode(rateRows[i].code);
        CSyncLock values(&driverMutex);
        // `forced[i]` is tested first because it is only true when the variable was found, which
        // keeps `rate` from being used when it is null. A value still forced was not taken and
        // does not cause a new read.
        if (forced[i] && lockOrReport(values, L"variable") && !rate->hasForcedValue())
            rateRefresh = true;
    }
    return written;
}

// --------------------------------------------------------- identification

int XCDriverDeviceSUKUS::verifyIdentity(XCDriverConnection* line) {
    // The results are kept apart: an unusable line, a meter that does not answer, and one that
    // answers but is of another kind.
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    uint32_t serial = 0;
    if (!readSerialNumber(line, 10000, serial, 3))
        return REQUEST_NO_ANSWER;
    if (!sukusSerialFits(variant, serial))
        return REQUEST_OTHER_DEVICE;
    // For the single-phase meter the serial number alone decides, and the model code is not read.
    if (variant == 0)
        return REQUEST_DONE;
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, kSukusModelCode, kSukusModelRegisters, 4, 3))
        return REQUEST_NO_ANSWER;
    // Character 3 is the one that `readSetup` writes as `volt`. Variants 1 and 3 accept N, Q or U,
    // variants 2 and 4 accept L, M or V, which separates meters whose serial ranges overlap.
    const int model = sukusDataByte(t, kSukusModelCode, 3);
    const char* accepted = variant == 1 || variant == 3 ? "NQU" : "LMV";
    for (const char* c = accepted; *c; ++c)
        if (model == *c)
            return REQUEST_DONE;
    return REQUEST_OTHER_DEVICE;
}

bool XCDriverDeviceSUKUS::readIdentification(XCDriverConnection* line) {
    XCModBusTransaction model(40, 0);
    if (!readRegistersWithRetry(model, line, stationNumber, kSukusModelCode, kSukusModelRegisters, 4, 1))
        return false;
    // Character 10, written as `quad` in the setup document. It is kept as a character code, which
    // is why `onIdentified` compares it with '0' and '2' in quotes.
    quadrantField = sukusDataByte(model, kSukusModelCode, 10);
    if (!hasTariffs())
        return true;
    // Without the input type the inputs cannot be told apart: the
    // identification fails and is tried again.
    XCModBusTransaction input(40, 0);
    if (!readRegistersWithRetry(input, line, stationNumber, kSukusInputType, 1, 4, 3))
        return false;
    inputType = static_cast<uint32_t>(input.getRegister(kSukusInputType));
    return true;
}

// Switches variables off, or on, to match what the identified meter delivers. It works from the
// fields packed in each variable's code, so entries without a variable or a structured code are
// passed over.
void XCDriverDeviceSUKUS::onIdentified() {
    // With either of these characters, the powers and energies of direction 1 are disabled below.
    const bool generatedOff = quadrantField == '0' || quadrantField == '2';
    // Limits which tariff energies are looked at: 0 to 2 with tariffs, otherwise only the overall
    // ones.
    const int32_t lastTariff = hasTariffs() ? 2 : 0;
    for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it) {
        XCVSVariable* v = it->second;
        if (!v || !isStructuredCode(it->first))
            continue;
        const VariableCodeFields f = unpackVariableCode(it->first);
        if (generatedOff && f.balance == 1) {
            const bool instant = f.valueType == 1 && f.phase >= 1 &&
                                 (f.family == FamilyActivePower || f.family == FamilyCapacitivePower ||
                                  f.family == FamilyInductivePower || f.family == FamilyApparentPower ||
                                  f.family == FamilyCosPhi);
            const bool energy =
                f.valueType == 0 && f.phase == kSukusTotalPhase && f.tariff <= lastTariff &&
                ((f.family >= FamilyActiveEnergy && f.family <= FamilyCapacitiveEnergy && f.sample <= 2) ||
                 (f.family >= FamilyPartialActiveEnergy && f.family <= FamilyPartialCapacitiveEnergy &&
                  f.sample == 0));
            if (instant || energy)
                v->setEnabled(false);
        }
        // Counters and digital inputs exclude each other: input type 0 enables the inputs,
        // anything else the counters. Both are set either way, so a changed type swaps them at the
        // next identification.
        if (hasTariffs()) {
            if (f.family == FamilyCounter)
                v->setEnabled(inputType != 0);
            else if (f.family == FamilyDigitalInput)
                v->setEnabled(inputType == 0);
        } else if ((sukusIsEnergyFamily(f.family) && f.phase == kSukusTotalPhase && f.tariff >= 1) ||
                   f.family == FamilyCounter || f.family == FamilyDigitalInput ||
                   f.family == FamilyDigitalInputMode) {
            // Without tariffs there is no read at 256, 288 or 384, so these variables would never
            // receive a value.
            v->setEnabled(false);
        }
    }
    // The next cycle reads the rates again, since the identified meter may hold others than those
    // stored.
    rateRefresh = true;
}

XCWString XCDriverDeviceSUKUS::getModelName(XCDriverConnection* line) {
    XCModBusTransaction t(40, 0);
    // A failed read does not fail the call: the text then starts with "unknown", still followed by
    // the variant name.
    XCWString text = readRegistersWithRetry(t, line, stationNumber, 80, 3, 4, 3) ? sukusVersionText(t, 80)
                                                                                 : XCWString(L"unknown");
    text.append(L" (model ");
    text.append(variantName(variant));
    text.append(L")");
    return text;
}

// ------------------------------------------------- speed and station

const MeterSpeedRegisters& XCDriverDeviceSUKUS::speedRegisters() const {
    // 9600, 19200 and 38400 bit/s are the values 0, 1 and 2 of 1001.
    static const MeterSpeedRegisters registers = {1001, 1000, 4, false, 13, 0, 3, false};
    return registers;
}

// Changes the station number, the speed or both. A `newStation` below 1 keeps the station and a
// `speedCode` of 0 keeps the speed. Returns 1 when the write succeeded or nothing had to change,
// otherwise 0.
int XCDriverDeviceSUKUS::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    const int mapped = speedCode != 0 ? deviceSpeed(speedCode) : 0;
    if (mapped < 0 || !line)
        return 0;
    XCModBusTransaction current(40, 0);
    // The present setting is read first because all three registers are written together, so a
    // speed that is to stay has to be sent back.
    if (!readRegistersWithRetry(current, line, stationNumber, 1000, 3, 4, 3))
        return 0;
    const int value = current.getRegister(1001);
    int target = speedCode != 0 ? mapped : value;
    if (newStation < 1 && target == value)
        return 1;
    // Only 0 to 2 are valid speeds here; anything higher becomes 1, which is 19200 bit/s.
    if (target > 2)
        target = 1;
    const int station = newStation >= 1 ? newStation : (stationNumber & 0xFF);
    // Each register goes high byte first. Station 5 at speed 2 gives 0, 5, 0, 2, 0, 0; the third
    // register, 1002, is written as zero.
    const uint8_t data[6] = {static_cast<uint8_t>(station >> 8),
                             static_cast<uint8_t>(station),
                             static_cast<uint8_t>(target >> 8),
                             static_cast<uint8_t>(target),
                             0,
                             0};
    XCModBusTransaction t(40, 0);
    return writeRegistersWithRetry(t, line, stationNumber, 1000, 3, data, 16, 3) ? 1 : 0;
}

// ------------------------------------------------------------- requests

namespace {

// Gives null when the document, its root or the `setup` element is missing, so callers need a
// single test. The name of the root is not checked.
const XmlNode* sukusSetupElement(const XmlDocument* document) {
    const XmlNode* root = document ? document->getRoot() : nullptr;
    return root ? root->findNode(L"setup") : nullptr;
}

} // namespace

int XCDriverDeviceSUKUS::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    if ((type == 1 || type == 2) && line && line->isOpen()) {
        // A type 2 request without a `setup` element ends here, before the pause and before
        // anything is sent.
        if (type == 2 && !sukusSetupElement(document))
            return REQUEST_NO_ANSWER;
        sleepMs(kSukusPauseMs);
    }
    return XCDriverDeviceModbusMeter::deviceRequest(line, type, progress, document);
}

// Writes a count of thousandths as a decimal text without trailing zeros, using integers only so
// that no digit is lost: 1250 gives "1.25", 2000 gives "2" and 0 gives "0".
XCWString XCDriverDeviceSUKUS::thousandthsText(uint32_t value) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%u.%03u", value / 1000u, value % 1000u);
    size_t end = std::wcslen(text);
    // The point stops this loop, so zeros of the whole part survive: "10.000" shrinks to "10." and
    // then to "10".
    while (text[end - 1] == L'0')
        --end;
    if (text[end - 1] == L'.')
        --end;
    text[end] = 0;
    return XCWString(text);
}

// Collects the whole setup from the meter into `info`. The `read` helper throws on a failed read,
// so the steps need no checks of their own and the first failure ends the collection, leaving
// `info` partly filled.
void XCDriverDeviceSUKUS::readSetupInfo(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                        SSetupInfo& info) {
    auto read = [&](XCModBusTransaction& t, int station, int first, int count, const char* failure) {
        if (!readRegistersWithRetry(t, line, station, first, count, 4, 3))
            throw Domain::CoreExceptionNS::CoreException(0, failure);
    };
    auto done = [&](double percent) {
        if (progress)
            progress->setPercentDone(percent);
    };
    XCModBusTransaction serial(40, 0);
    read(serial, stationNumber, 10000, 2, "Error reading serial number!");
    info.serialNumber = analyserU32(serial, 10000);
    done(0);
    XCModBusTransaction firmware(40, 0);
    read(firmware, stationNumber, 80, 3, "Error reading firmware version!");
    info.firmware = sukusVersionText(firmware, 80);
    done(12.5);
    if (variant <= 2 && tcp) {
        // The Ethernet module answers at station 255 with its version as
        // eight characters, a zero byte ending it.
        XCModBusTransaction module(40, 0);
        read(module, 255, 11000, 4, "Error reading TCP comm module firmware version!");
        for (int i = 0; i < 8; ++i) {
            const int c = sukusDataByte(module, 11000, i);
            if (c == 0)
                break;
            const wchar_t one[2] = {static_cast<wchar_t>(c), 0};
            info.firmwareComm.append(one);
        }
    } else if (variant <= 2) {
        XCModBusTransaction module(40, 0);
        // This read may fail without ending the collection; only if it does is the version at
        // register 80 read instead, and a failure there throws.
        if (readRegistersWithRetry(module, line, stationNumber, 1400, 3, 4, 3))
            info.firmwareComm = sukusVersionText(module, 1400);
        else {
            read(module, stationNumber, 80, 3, "Error reading RS comm module firmware version!");
            info.firmwareComm = sukusVersionText(module, 80);
        }
    }
    done(25);
    XCModBusTransaction pulse(40, 0);
    read(pulse, stationNumber, 128, 2, "Error reading pulse information!");
    wchar_t number[16];
    std::swprintf(number, 16, L"%d", pulse.getRegister(128));
    info.outputType = XCWString(number);
    std::swprintf(number, 16, L"%d", pulse.getRegister(129));
    info.outputWeight = XCWString(number);
    done(37.5);
    XCModBusTransaction cost(40, 0);
    read(cost, stationNumber, 176, 4, "Error reading cost information!");
    // Kept as raw thousandths; `readSetup` turns them into text.
    info.cost = analyserU32(cost, 176);
    info.kgCO2 = analyserU32(cost, 178);
    done(50);
    XCModBusTransaction model(40, 0);
    read(model, stationNumber, kSukusModelCode, kSukusModelRegisters, "Error reading complete model info!");
    // First and last character of each field, both inclusive. The order must match `modelNames` in
    // `readSetup`, which pairs the two lists by position.
    static const int fields[10][2] = {{0, 0}, {1, 2}, {3, 3}, {4, 5},   {6, 6},
                                      {7, 7}, {8, 8}, {9, 9}, {10, 10}, {11, 11}};
    info.modelCode.clear();
    for (const auto& field : fields)
        info.modelCode.push_back(sukusModelField(model, field[0], field[1]));
    done(62.5);
    double percent = 62.5;
    if (variant == 2 || variant == 4) {
        XCModBusTransaction ratios(40, 0);
        read(ratios, stationNumber, 1100, 8, "Error reading complete transformation info!");
        info.transformerRatios.clear();
        for (int i = 0; i < 4; ++i) {
            wchar_t text[32];
            // The four ratios are held in tenths, two registers each: a raw 1000 is shown as
            // "100.0".
            std::swprintf(text, 32, L"%.1f", analyserU32(ratios, 1100 + 2 * i) * 0.1);
            info.transformerRatios.push_back(XCWString(text));
        }
        percent = 75;
        done(percent);
    }
    if (hasTariffs()) {
        XCModBusTransaction display(40, 0);
        read(display, stationNumber, 180, 1, "Error reading setup info!");
        XCModBusTransaction input(40, 0);
        read(input, stationNumber, kSukusInputType, 1, "Error reading setup info!");
        info.display = static_cast<uint32_t>(display.getRegister(180));
        info.inputType = static_cast<uint32_t>(input.getRegister(kSukusInputType));
        // Continues from wherever the variant has got to: 75 without transformer ratios, 87.5 with
        // them.
        done(percent + 12.5);
    }
}

int XCDriverDeviceSUKUS::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                   XmlDocument* document) {
    if (!document)
        return REQUEST_NO_ANSWER;
    SSetupInfo info;
    try {
        // All reading is done before the document is cleared, so after a failed read it still has
        // the content it came with.
        readSetupInfo(line, progress, info);
    } catch (const Domain::CoreExceptionNS::CoreException&) {
        logMessage(LogErr, L"Exception occured when accessing device modbus data. Returning TIMEOUT...");
        return REQUEST_NO_ANSWER;
    }
    document->clear();
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* information = root->addChild(L"information");
    information->setChildUnsigned(L"serial", info.serialNumber);
    information->setChildText(L"firmware", info.firmware);
    // Variants 3 and 4 have no communication module version read, and the element is then left
    // out.
    if (info.firmwareComm.length() > 0)
        information->setChildText(L"firmwareComm", info.firmwareComm);
    XmlNode* model = information->addChild(L"model");
    static const wchar_t* const modelNames[10] = {L"conn", L"pre", L"volt", L"curr", L"freq",
                                                  L"comm", L"exp", L"box",  L"quad", L"car"};
    for (size_t i = 0; i < 10 && i < info.modelCode.size(); ++i)
        model->setChildText(modelNames[i], info.modelCode[i]);
    if (variant == 2 || variant == 4) {
        XmlNode* trans = information->addChild(L"trans");
        static const wchar_t* const ratioNames[4] = {L"VP", L"VS", L"CP", L"CS"};
        for (size_t i = 0; i < 4 && i < info.transformerRatios.size(); ++i)
            trans->setChildText(ratioNames[i], info.transformerRatios[i]);
    }
    XmlNode* setup = root->addChild(L"setup");
    setup->setChildText(L"outputType", info.outputType);
    setup->setChildText(L"outputWeight", info.outputWeight);
    // In thousandths, so that a document written back unchanged writes the
    // rates the meter holds.
    setup->setChildText(L"cost", thousandthsText(info.cost));
    setup->setChildText(L"kgCO2", thousandthsText(info.kgCO2));
    if (hasTariffs()) {
        setup->setChildUnsigned(L"display", info.display);
        setup->setChildUnsigned(L"inputType", info.inputType);
    }
    return REQUEST_DONE;
}

// Builds the complete list of register writes before sending anything, so a rate that cannot be
// encoded ends the request with the meter unchanged.
int XCDriverDeviceSUKUS::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                    XmlDocument* document) {
    const XmlNode* setup = sukusSetupElement(document);
    if (!setup)
        return REQUEST_NO_ANSWER;
    // One block of consecutive registers. Eight bytes are enough for the largest, the four
    // registers of the rates; only `count` registers are sent.
    struct Write {
        int first;
        int count;
        uint8_t data[8];
    };
    auto word = [](const XmlNode* node, const wchar_t* path, int first) {
        // An element that is missing is written as 0. Only the low 16 bits of the number are used,
        // high byte first.
        const int value = node->getChildInt(path, 0);
        return Write{first, 1, {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}};
    };
    std::vector<Write> writes = {word(setup, L"outputType", 128), word(setup, L"outputWeight", 129)};
    // The rates in thousandths, rounded: a decimal text such as "1.001"
    // lies just below its value in binary and would lose a thousandth if it
    // were cut.
    Write rates = {176, 4, {}};
    int registers = 0;
    if (!encodeScaledRegisters(setup->getChildDouble(L"cost", 0.0), 0.001, 2, rates.data, registers) ||
        !encodeScaledRegisters(setup->getChildDouble(L"kgCO2", 0.0), 0.001, 2, rates.data + 4, registers))
        return REQUEST_NO_ANSWER;
    writes.push_back(rates);
    if (hasTariffs()) {
        writes.push_back(word(setup, L"display", 180));
        writes.push_back(word(setup, L"inputType", kSukusInputType));
    }
    int taken = 0;
    // After a failed write the next attempt starts again from the first block, so blocks already
    // accepted are sent once more with the same values. Success needs one attempt in which every
    // block is taken.
    for (int attempt = 0; attempt < maxErrors; ++attempt) {
        size_t i = 0;
        for (; i < writes.size(); ++i) {
            XCModBusTransaction t(40, 0);
            if (!writeRegistersWithRetry(t, line, stationNumber, writes[i].first, writes[i].count,
                                         writes[i].data, 16, 1))
                break;
            if (progress)
                progress->setPercentDone(taken * 100.0 / 6);
            ++taken;
        }
        if (i < writes.size())
            continue;
        // The new input type takes effect at the next identification.
        if (hasTariffs())
            identifyFirst = true;
        // Without this the next cycle would skip the rates, and their variables would keep the
        // values from before the write.
        rateRefresh = true;
        return REQUEST_DONE;
    }
    return REQUEST_NO_ANSWER;
}
