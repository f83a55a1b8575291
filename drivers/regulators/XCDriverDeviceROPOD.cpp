/*
 * Turns the register reads of a power-factor regulator into numbered variable codes and describes
 * those codes to the history and the unit set-up. Two parallel tables drive the cycle: kRopodSteps
 * says what to read, kRopodRoles how decodeStep spreads the answer. identify stores the connection
 * type and the number of capacitor steps; stepVisited, stepCount and decodeStep load them to skip,
 * size and interpret the reads. A store tick or a variable reset merely raises resetMaxMinPending,
 * which sendPendingCommands later turns into a coil command. Measured values of phases 1, 2, 3 and
 * the three-phase block take adjacent codes, repeated 67 and 134 codes further on.
 */
#include "drivers/regulators/XCDriverDeviceROPOD.h"

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/regulators/XCDriverVarsDeviceROPOD.h"
#include "foundation/sys/CSyncLock.h"

namespace {

typedef XCDriverVarsDeviceROPOD RopodV;

// The poll cycle: function 4, first register, count (0: by the step
// count).
const AnalyserReadStep kRopodSteps[XCDriverDeviceROPOD::kReadSteps] = {
    {4, 0, 52, 0, false},    {4, 52, 68, 0, false},   {4, 124, 44, 0, false},  {4, 1026, 20, 0, false},
    {4, 1092, 20, 0, false}, {4, 1024, 2, 0, false},  {4, 1090, 2, 0, false},  {4, 1048, 20, 0, false},
    {4, 1114, 20, 0, false}, {4, 1180, 20, 0, false}, {4, 1246, 20, 0, false}, {4, 1046, 2, 0, false},
    {4, 1112, 2, 0, false},  {4, 1178, 2, 0, false},  {4, 1244, 2, 0, false},  {4, 1070, 20, 0, false},
    {4, 1136, 20, 0, false}, {4, 1202, 20, 0, false}, {4, 1268, 20, 0, false}, {4, 1068, 2, 0, false},
    {4, 1134, 2, 0, false},  {4, 1200, 2, 0, false},  {4, 1266, 2, 0, false},  {4, 512, 52, 0, false},
    {4, 564, 68, 0, false},  {4, 636, 12, 0, false},  {4, 1156, 2, 0, false},  {4, 1222, 2, 0, false},
    {4, 1158, 20, 0, false}, {4, 1224, 20, 0, false}, {4, 768, 52, 0, false},  {4, 820, 68, 0, false},
    {4, 1536, 1, 0, false},  {4, 1541, 2, 0, false},  {4, 4437, 17, 0, false}, {4, 4464, 17, 0, false},
    {4, 1552, 1, 0, false},  {4, 4428, 2, 0, false},  {4, 4368, 0, 0, false},  {4, 1568, 1, 0, false},
    {4, 1573, 0, 0, false}};

// What a step of the cycle decodes beyond its registers.
enum RopodStepKind {
    RopodFirstBlocks,  // phases 1 and 2
    RopodSecondBlocks, // phase 3, the three-phase block and the tail
    RopodDistortions,  // distortions (and, instantaneous, the energies)
    RopodHarmonics,    // orders 2 to 20 from the code + 3
    RopodVoltage1,     // 32-bit x 0.01
    RopodCurrent1,     // 32-bit x 0.001
    RopodOther         // by the step number
};
// Pairs with the AnalyserReadStep of the same index: that one locates the registers, this one says
// where their values go.
struct RopodStepRole {
    RopodStepKind kind;
    uint32_t code; // the blocks' kind offset or the target code
};
// Must stay in the order of kRopodSteps, since both are indexed by the step number. Moving a step
// also touches the numbers written out elsewhere: 7 to 22 in stepVisited, 38 and 40 in stepCount,
// and 32 to 40 in decodeStep.
const RopodStepRole kRopodRoles[XCDriverDeviceROPOD::kReadSteps] = {
    {RopodFirstBlocks, 0},   {RopodSecondBlocks, 0},  {RopodDistortions, 0},   {RopodHarmonics, 207},
    {RopodHarmonics, 267},   {RopodVoltage1, 207},    {RopodCurrent1, 267},    {RopodHarmonics, 208},
    {RopodHarmonics, 268},   {RopodHarmonics, 340},   {RopodHarmonics, 400},   {RopodVoltage1, 208},
    {RopodCurrent1, 268},    {RopodVoltage1, 340},    {RopodCurrent1, 400},    {RopodHarmonics, 209},
    {RopodHarmonics, 269},   {RopodHarmonics, 341},   {RopodHarmonics, 401},   {RopodVoltage1, 209},
    {RopodCurrent1, 269},    {RopodVoltage1, 341},    {RopodCurrent1, 401},    {RopodFirstBlocks, 67},
    {RopodSecondBlocks, 67}, {RopodDistortions, 132}, {RopodVoltage1, 339},    {RopodCurrent1, 399},
    {RopodHarmonics, 339},   {RopodHarmonics, 399},   {RopodFirstBlocks, 134}, {RopodSecondBlocks, 134},
    {RopodOther, 0},         {RopodOther, 0},         {RopodOther, 0},         {RopodOther, 0},
    {RopodOther, 0},         {RopodOther, 0},         {RopodOther, 0},         {RopodOther, 0},
    {RopodOther, 0}};

// Registers of one phase block. Steps 0, 23 and 30 read two of them (52 registers); steps 1, 24
// and 31 read two and the tail after them (68).
const int kRopodBlockSize = 26;
const int kRopodResetCoil = 544;
const int kRopodFirmwareRegister = 4128;
const int kRopodModelRegister = 4144;
const int kRopodConnectionRegister = 4352;

// No identity text or serial: the regulator is checked by its firmware and
// model registers.
const AnalyserIdentity kRopodIdentity = {0, 0, 0, 0, 0};

} // namespace

// Until identify has run, type 0 and the full step count make the cycle visit every step and read
// the largest number of capacitor registers.
XCDriverDeviceROPOD::XCDriverDeviceROPOD()
    : XCDriverDeviceAnalyser(new XCDriverVarsDeviceROPOD()), capacitorSteps(RopodV::kSteps),
      connectionType(0) {}

XCDriverDeviceROPOD::~XCDriverDeviceROPOD() = default;

int XCDriverDeviceROPOD::start() {
    XCDriverDeviceAnalyser::start();
    // No reset is owed at the start: the device keeps its maxima and minima until the first store
    // tick or variable reset.
    resetMaxMinPending = false;
    setSelectionFlagBits(0, 2, 4, 5, 6, 7, -1);
    return 1;
}

void XCDriverDeviceROPOD::onStoreTick(const XCDateTime& time) {
    XCDriverDeviceAnalyser::onStoreTick(time);
    // Only a flag, so the tick itself causes no bus traffic; the command goes out from
    // sendPendingCommands.
    resetMaxMinPending = true;
}

bool XCDriverDeviceROPOD::resetVariable(VariableHandle handle) {
    if (!XCDriverDeviceAnalyser::resetVariable(handle))
        return false;
    // Reached only when the base accepted the handle. The coil carries no variable, so resetting
    // one variable restarts the device's maxima and minima as a whole.
    resetMaxMinPending = true;
    return true;
}

const AnalyserIdentity& XCDriverDeviceROPOD::identity() const {
    return kRopodIdentity;
}

uint32_t XCDriverDeviceROPOD::blockSize() const {
    return RopodV::kMaximaOffset;
}

bool XCDriverDeviceROPOD::identify(XCDriverConnection* line, bool presenceOnly) {
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, kRopodFirmwareRegister, 2, 4, 3))
        return false;
    if (presenceOnly)
        return true;
    if (!readRegistersWithRetry(t, line, stationNumber, kRopodConnectionRegister, 5, 4, 3))
        return false;
    // Registers are fetched from the transaction by their device address, not by their position in
    // the answer.
    const int type = t.getRegister(kRopodConnectionRegister);
    setSelectionFlagBits(0, 2, 4, 5, 6, 7, -1);
    if (!readRegistersWithRetry(t, line, stationNumber, kRopodModelRegister, 4, 4, 3))
        return false;
    const int model = t.getRegister(kRopodModelRegister);
    // Bit 0x200 is tested first and wins: 0x600 gives 6 steps, 0x400 gives 14, and a word with
    // neither bit gives 12.
    const int steps = (model & 0x200) ? 6 : (model & 0x400) ? 14 : 12;
    {
        // Type, step count and the disabled variables change together under the driver's lock. If
        // the lock is not obtained, identification fails with the earlier type and step count
        // still in place.
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return false;
        connectionType = type;
        capacitorSteps = steps;
        disableUnmeasured(type);
    }
    return true;
}

// Called by identify with driverMutex held. Type 0 measures everything, so nothing is disabled for
// it.
void XCDriverDeviceROPOD::disableUnmeasured(int type) {
    if (type == 0)
        return;
    for (uint32_t p = 2; p <= 3; ++p) {
        // The distance from the phase 1 code: 1 for phase 2, 2 for phase 3. For the currents, 7 +
        // q gives codes 8 and 9, then 75, 76, 142 and 143 in the repeats 67 and 134 codes on.
        const uint32_t q = p - 1;
        for (uint32_t code : {7 + q, 74 + q, 141 + q, RopodV::kCodeDAI1 + q, RopodV::kCodeDVMX1 + 3 + q,
                              RopodV::kCodeARMA1 + q, RopodV::kCodeARMA1MX + q})
            enableCode(code, false);
        for (uint32_t n = 1; n <= 20; ++n) {
            // Each order has three adjacent codes, one per phase. Order 2 of phase 2 (n = 2, q =
            // 1) is the first code + 4, the same code decodeHarmonics fills for its first
            // register.
            const uint32_t order = RopodV::kCodeARM1A1 + 3 * (n - 1) + q;
            enableCode(order, false);
            enableCode(order + RopodV::kHarmonicMaximaOffset, false);
        }
        // Any type but 2 keeps its voltage variables and goes on to the next phase here.
        if (type != 2)
            continue;
        for (uint32_t code : {4 + q, 71 + q, 138 + q, RopodV::kCodeDVI1 + q, RopodV::kCodeDVMX1 + q,
                              RopodV::kCodeARMV1 + q, RopodV::kCodeARMV1MX + q})
            enableCode(code, false);
        for (uint32_t n = 1; n <= 20; ++n) {
            const uint32_t order = RopodV::kCodeARM1V1 + 3 * (n - 1) + q;
            enableCode(order, false);
            enableCode(order + RopodV::kHarmonicMaximaOffset, false);
        }
    }
    // The current of the three-phase block, base 3 + 7 = 10, and its repeats at + 67 and + 134. It
    // is disabled for every type but 0.
    for (uint32_t code : {10u, 77u, 144u})
        enableCode(code, false);
}

// Stores nothing: the connection type and step count remain as identify left them.
int XCDriverDeviceROPOD::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    // A device of another kind at the station does not answer these reads:
    // no set-up or command reaches it.
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, kRopodFirmwareRegister, 2, 4, 3) ||
        !readRegistersWithRetry(t, line, stationNumber, kRopodModelRegister, 4, 4, 3))
        return REQUEST_NO_ANSWER;
    return REQUEST_DONE;
}

// ------------------------------------------------------------- poll cycle

const AnalyserReadStep* XCDriverDeviceROPOD::readSteps(int& count) const {
    count = kReadSteps;
    return kRopodSteps;
}

// Steps 7 to 22 hold the harmonics and fundamentals of phases 2 and 3, voltages on odd numbers and
// currents on even ones. Type 0 makes all 41 reads, type 1 leaves out 8 and makes 33, type 2
// leaves out 16 and makes 25.
bool XCDriverDeviceROPOD::stepVisited(int step) const {
    if (step < 7 || step > 22)
        return true;
    const int type = connectionType.load();
    // Type 2 reads no phase 2 or 3 at all; any type but 0 no currents of
    // phases 2 and 3 (the even steps).
    if (type == 2)
        return false;
    return type == 0 || step % 2 == 1;
}

// Steps 38 and 40 have count 0 in the table because their length depends on the capacitor bank:
// one register per step for 38, two for the 32-bit counters of 40. With 14 steps that is 14 and 28
// registers.
int XCDriverDeviceROPOD::stepCount(int step) const {
    if (step == 38)
        return capacitorSteps.load();
    if (step == 40)
        return 2 * capacitorSteps.load();
    return XCDriverDeviceAnalyser::stepCount(step);
}

bool XCDriverDeviceROPOD::sendPendingCommands(XCDriverConnection* line) {
    if (!resetMaxMinPending)
        return true;
    // A failed send leaves the flag raised, so the reset is tried again at the next call.
    if (!sendCommandCoilOnce(line, kRopodResetCoil))
        return false;
    // The reset is sent after every store tick, about once a second, in the
    // middle of a cycle that takes longer: a complete cycle before it still
    // counts for the period's record.
    errorCount = 0;
    resetMaxMinPending = false;
    return true;
}

// Splits signed values into two sets of codes 24 apart, so that stored values are positive for
// each direction of the active power. An active reading of -2500 on phase 1 (b = 0) gives 0 at
// code 15 and 2.5 at code 39. The negation is done on the double, so even the lowest 32-bit value
// cannot overflow.
void XCDriverDeviceROPOD::decodePowerBlock(const XCModBusTransaction& a, int r, uint32_t b) {
    const int32_t active = analyserS32(a, r + 4);
    const bool exported = active < 0;
    sampleCode(b + 15, exported ? 0.0 : active * 0.001);
    sampleCode(b + 39, exported ? -(active * 0.001) : 0.0);
    // Power factor, cos phi, capacitive and inductive power go to the side
    // of the active power; the other side is 0.
    const uint32_t live = exported ? 24 : 0, zero = exported ? 0 : 24;
    // With b = 0 the power factor goes to code 31, or to 55 when the active power is negative.
    sampleCode(b + 31 + live, analyserS32(a, r + 18) * 0.001);
    sampleCode(b + 27 + live, analyserS32(a, r + 20) * 0.001);
    sampleCode(b + 19 + live, analyserS32(a, r + 8) * 0.001);
    sampleCode(b + 23 + live, analyserS32(a, r + 6) * 0.001);
    // The idle side is written as 0 in every cycle; otherwise it would keep its last reading after
    // the power changes direction.
    for (uint32_t code : {b + 31, b + 27, b + 19, b + 23})
        sampleCode(code + zero, 0.0);
    // The apparent power is split by its own sign, not by that of the active power.
    const int32_t apparent = analyserS32(a, r + 12);
    sampleCode(b + 11, apparent >= 0 ? apparent * 0.001 : 0.0);
    sampleCode(b + 35, apparent < 0 ? -(apparent * 0.001) : 0.0);
}

// `b` is the phase's voltage code, 0 to 3 plus the kind's offset, and the current lies 7 codes on.
// Phase 2 of the first kind (b = 1) fills codes 1 and 8.
void XCDriverDeviceROPOD::decodePhaseBlock(const XCModBusTransaction& a, int r, uint32_t b, bool powers) {
    sampleCode(b, analyserU32(a, r) * 0.01);
    sampleCode(b + 7, analyserU32(a, r + 2) * 0.001);
    if (powers)
        decodePowerBlock(a, r, b);
}

void XCDriverDeviceROPOD::decodeTail(const XCModBusTransaction& a, int first, uint32_t kind) {
    // The tail starts after two whole blocks, even when decodeStep skipped them for a single-phase
    // connection. In step 1 that is register 52 + 52 = 104.
    const int r = first + 2 * kRopodBlockSize;
    sampleCode(RopodV::kCodeHZI + kind, analyserU32(a, r) * 0.1);
    for (uint32_t i = 0; i < 3; ++i)
        sampleCode(4 + i + kind, analyserU32(a, r + 2 + 2 * static_cast<int>(i)) * 0.01);
    sampleCode(RopodV::kCodeANI + kind, analyserU32(a, r + 8) * 0.001);
    sampleCode(RopodV::kCodeAELI + kind, analyserU32(a, r + 10) * 0.001);
    sampleCode(RopodV::kCodeAII + kind, analyserS32(a, r + 12) * 0.1);
}

// Spreads consecutive registers over codes three apart, as the phases alternate within an order.
// In step 3 (code 207) register 1026 is order 2 at code 210 and register 1044 is order 20 at code
// 264. Order 1 is absent here; it arrives as a 32-bit value in a step of its own.
void XCDriverDeviceROPOD::decodeHarmonics(const XCModBusTransaction& a, int first, uint32_t code) {
    for (uint32_t j = 0; j < 19; ++j)
        sampleCode(code + 3 + 3 * j, a.getRegister(first + static_cast<int>(j)) * 0.1);
}

// `step` indexes both tables, so it must be below kReadSteps. Steps with a role of their own
// return from the first switch; RopodOther alone falls through to the second.
void XCDriverDeviceROPOD::decodeStep(int step, const XCModBusTransaction& a) {
    const int first = kRopodSteps[step].address;
    const RopodStepRole& role = kRopodRoles[step];
    const int type = connectionType.load();
    const int steps = capacitorSteps.load();
    switch (role.kind) {
    case RopodFirstBlocks: {
        // Phase 1 from the first block, phase 2 from the next (not for a
        // single-phase connection); type 1 has no per-phase powers.
        int i = 0;
        for (uint32_t code = role.code; code < role.code + 2; ++code) {
            if (i > 0 && type == 2)
                continue;
            decodePhaseBlock(a, first + kRopodBlockSize * i, code, type != 1);
            ++i;
        }
        return;
    }
    case RopodSecondBlocks: {
        // Phase 3 and the three-phase block (neither for a single-phase
        // connection); type 1 has the three-phase powers only.
        int i = 0;
        for (uint32_t code = role.code + 2; code < role.code + 4; ++code) {
            // i is not advanced by the continue, so it is still 0 for the three-phase block and a
            // single-phase connection skips that one too.
            if (i == 0 && type == 2)
                continue;
            // Under type 1 only the phase 3 block (i = 0) loses its powers; the three-phase block
            // keeps them.
            decodePhaseBlock(a, first + kRopodBlockSize * i, code, !(i == 0 && type == 1));
            ++i;
        }
        decodeTail(a, first, role.code);
        return;
    }
    case RopodDistortions: {
        // Voltage distortions at 0, 2, 4, current distortions at 6, 8, 10:
        // raw values.
        const uint32_t base = role.code == 0 ? RopodV::kCodeDVI1 : RopodV::kCodeDVMX1;
        for (uint32_t p = 0; p < 3; ++p) {
            // Type 1 still samples the current distortions of phases 2 and 3 here, although
            // disableUnmeasured has disabled those variables.
            if (p > 0 && type == 2)
                continue;
            sampleCode(base + p, analyserU32(a, first + 2 * static_cast<int>(p)));
            sampleCode(base + 3 + p, analyserU32(a, first + 6 + 2 * static_cast<int>(p)));
        }
        // Step 25 reads 12 registers, the distortions alone, so the energies must not be taken
        // from it. Step 2 reads 44: 12 for the distortions and 8 times 4 for the energies.
        if (role.code != 0)
            return;
        // The energies: whole units and thousandths, four registers each,
        // in the order AE, IE, CE, VAE, NAE, NIE, NCE, NVAE.
        for (uint32_t k = 0; k < 8; ++k) {
            const int r = first + 12 + 4 * static_cast<int>(k);
            // Registers holding 1234 and 567 give 1234.567.
            sampleCode(RopodV::kCodeAE + k, analyserU32(a, r) + analyserU32(a, r + 2) * 0.001);
        }
        return;
    }
    case RopodHarmonics:
        decodeHarmonics(a, first, role.code);
        return;
    case RopodVoltage1:
        sampleCode(role.code, analyserU32(a, first) * 0.01);
        return;
    case RopodCurrent1:
        sampleCode(role.code, analyserU32(a, first) * 0.001);
        return;
    case RopodOther:
        break;
    }
    switch (step) {
    case 32: {
        // A step output is the weight of its bit: outputs 1 and 3 on give
        // DO1 = 1 and DO3 = 4.
        const unsigned outputs = static_cast<unsigned>(a.getRegister(first));
        for (int k = 0; k < steps; ++k)
            sampleCode(RopodV::kCodeDO1 + static_cast<uint32_t>(k), outputs & (1u << k));
        return;
    }
    case 33: {
        // One register would not do: the seventeenth alarm is bit 16, worth 65536. As with the
        // outputs, an active alarm is stored as the weight of its bit, not as 1.
        const uint32_t alarms = analyserU32(a, first);
        for (uint32_t j = 0; j < 17; ++j)
            sampleCode(RopodV::kCodeALARM1 + j, alarms & (1u << j));
        return;
    }
    case 34:
    case 35: {
        const uint32_t base = step == 34 ? RopodV::kCodeALARMST1 : RopodV::kCodeALARMOUT1;
        for (uint32_t j = 0; j < 17; ++j)
            sampleCode(base + j, a.getRegister(first + static_cast<int>(j)));
        return;
    }
    case 36: {
        const unsigned word = static_cast<unsigned>(a.getRegister(first));
        // Only bits 8 to 11 count, and only the pattern 0xC there means no alarm: 0x1C05 gives 0,
        // 0x0D00 gives 1.
        sampleCode(RopodV::kCodeALARM, (word & 0x0F00) == 0x0C00 ? 0.0 : 1.0);
        return;
    }
    case 37:
        // The eighteenth alarm has a read of its own, because steps 33 to 35 end at the
        // seventeenth.
        sampleCode(RopodV::kCodeALARM1 + 17, a.getRegister(4429));
        sampleCode(RopodV::kCodeALARMST1 + 17, a.getRegister(4428));
        sampleCode(RopodV::kCodeALARMOUT1 + 17, a.getRegister(4428));
        return;
    case 38:
        // Covers just the steps of the identified bank, matching the number of registers stepCount
        // asked for.
        for (int k = 0; k < steps; ++k)
            sampleCode(RopodV::kCodeCST1 + static_cast<uint32_t>(k), a.getRegister(first + k));
        return;
    case 39:
        sampleCode(RopodV::kCodeSTATE, a.getRegister(first));
        return;
    case 40:
        for (int k = 0; k < steps; ++k)
            sampleCode(RopodV::kCodeNCC1 + static_cast<uint32_t>(k), analyserU32(a, first + 2 * k));
        return;
    default:
        return;
    }
}

// ----------------------------------------------------------- records

void XCDriverDeviceROPOD::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    items.push_back({1, 320, -1.0});
    items.push_back({1, 321, -3.0});
    items.push_back({1, 392, 1.0});
    items.push_back({1, 393, -3.0});
    items.push_back({1, 418, -1.0});
    items.push_back({1, 495, -2.0});
}

const AnalyserHistoryTable* XCDriverDeviceROPOD::historyTable() const {
    // Built once, at the first call, and kept for the life of the program, so the returned pointer
    // stays valid.
    static const AnalyserHistoryTable table = [] {
        AnalyserHistoryTable t;
        t.blockSize = 0;
        // The energies with their beginning and end readings; the step
        // connection counters of all 14 steps as their increase alone.
        for (uint32_t k = 0; k < 8; ++k)
            t.counters.push_back({RopodV::kCodeAE + k, RopodV::kCodeAEB + k, RopodV::kCodeAEE + k});
        // Stands for no code: these counters have no variables for a beginning or end reading.
        const uint32_t none = 0xFFFFFFFFu;
        for (uint32_t k = 0; k < RopodV::kSteps; ++k)
            t.counters.push_back({RopodV::kCodeNCC1 + k, none, none});
        // The harmonic tables of voltage and current with their maxima.
        t.harmonics = {{RopodV::kCodeARMV1, RopodV::kCodeARM1V1, 20},
                       {RopodV::kCodeARMA1, RopodV::kCodeARM1A1, 20},
                       {RopodV::kCodeARMV1MX, RopodV::kCodeARM1V1 + RopodV::kHarmonicMaximaOffset, 20},
                       {RopodV::kCodeARMA1MX, RopodV::kCodeARM1A1 + RopodV::kHarmonicMaximaOffset, 20}};
        t.counterMaximum = 4294967295.0;
        t.rowAtEndIncluded = true;
        return t;
    }();
    return &table;
}

bool XCDriverDeviceROPOD::queryHistory(HistoryRecordSet& records, const XCDateTime& from,
                                       const XCDateTime& to) {
    // Done before the check below, so the period is lowered even when no variable was requested
    // and the query ends with false.
    records.lowerFirstPeriod(storePeriod());
    if (records.requestedVariables(*this).empty())
        return false;
    return XCDriverDeviceAnalyser::queryHistory(records, from, to);
}

// ----------------------------------------------------------- unit set-up

const AnalyserUnitEntry* XCDriverDeviceROPOD::unitEntries(size_t& count) const {
    // Built once and not changed afterwards, which keeps the pointer from data() valid for the
    // callers.
    static const std::vector<AnalyserUnitEntry> entries = [] {
        // Both ends are included.
        auto range = [](std::vector<uint32_t>& out, uint32_t first, uint32_t last) {
            for (uint32_t code = first; code <= last; ++code)
                out.push_back(code);
        };
        // A harmonic code goes with its maximum (+ 132).
        auto harmonic = [&range](std::vector<uint32_t>& out, uint32_t first, uint32_t last) {
            range(out, first, last);
            range(out, first + RopodV::kHarmonicMaximaOffset, last + RopodV::kHarmonicMaximaOffset);
        };
        std::vector<AnalyserUnitEntry> e;
        AnalyserUnitEntry d{L"D", true, {}, {}};
        harmonic(d.plainCodes, RopodV::kCodeDVI1, RopodV::kCodeDAI1 + 2);
        e.push_back(d);
        // Voltages and currents take the entry's factor; their
        // fundamentals only its decimals.
        e.push_back({L"V", false, {0, 4, 1, 5, 2, 6, 3}, {}});
        AnalyserUnitEntry vh{L"V", true, {}, {}};
        harmonic(vh.plainCodes, RopodV::kCodeARM1V1, RopodV::kCodeARM1V1 + 2);
        e.push_back(vh);
        e.push_back({L"A", false, {7, 8, 9, 10, RopodV::kCodeANI, RopodV::kCodeAELI}, {}});
        AnalyserUnitEntry ah{L"A", true, {}, {}};
        harmonic(ah.plainCodes, RopodV::kCodeARM1A1, RopodV::kCodeARM1A1 + 2);
        e.push_back(ah);
        e.push_back({L"HZ", true, {RopodV::kCodeHZI}, {}});
        AnalyserUnitEntry apva{L"AP-VA", false, {}, {}};
        // Apparent power in 11 to 14 and active power in 15 to 18, each for three phases and the
        // three-phase block; 35 to 42 are the same quantities on the negative side, 24 codes on.
        // The CP-IP, COS and PF entries follow the same pattern.
        range(apva.familyCodes, 11, 18);
        range(apva.familyCodes, 35, 42);
        e.push_back(apva);
        AnalyserUnitEntry cpip{L"CP-IP", false, {}, {}};
        range(cpip.familyCodes, 19, 26);
        range(cpip.familyCodes, 43, 50);
        e.push_back(cpip);
        AnalyserUnitEntry arm{L"ARM", true, {}, {}};
        // Orders 2 to 20 of three phases are 19 times 3 = 57 codes, + 3 to + 59. The first three
        // codes are the fundamentals, which belong to the V and A entries above.
        harmonic(arm.plainCodes, RopodV::kCodeARM1V1 + 3, RopodV::kCodeARM1V1 + 59);
        harmonic(arm.plainCodes, RopodV::kCodeARM1A1 + 3, RopodV::kCodeARM1A1 + 59);
        e.push_back(arm);
        AnalyserUnitEntry cos{L"COS", true, {}, {}};
        range(cos.familyCodes, 27, 30);
        range(cos.familyCodes, 51, 54);
        e.push_back(cos);
        // The energy counters alone, not their beginning and end readings.
        e.push_back({L"CE-IE", false, {}, {495, 494, 499, 498}});
        e.push_back({L"AE", false, {}, {493, 496, 497, 500}});
        e.push_back({L"AI", true, {RopodV::kCodeAII}, {}});
        AnalyserUnitEntry pf{L"PF", true, {}, {}};
        range(pf.familyCodes, 31, 34);
        range(pf.familyCodes, 55, 58);
        e.push_back(pf);
        return e;
    }();
    count = entries.size();
    return entries.data();
}
