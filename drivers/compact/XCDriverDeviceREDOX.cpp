/*
 * Polls an electrical analyser over Modbus by giving the shared analyser base class its register
 * maps, unit tables and decoding rules. identify() reads how the device is set up and turns that
 * into flags and enabled codes; stepVisited() uses the flags to choose steps from kRedoxSteps, and
 * decodeStep() turns an answer into scaled values by step index. demandWindowFixed decides whether
 * demand maxima are read from the device or held in the driver until store time. start() puts the
 * defaults back, so identify() has to run after it for the flags to match the device. driverMutex
 * guards the settings and the held demand.
 */
#include "drivers/compact/XCDriverDeviceREDOX.h"

#include <cstdlib>

#include "drivers/compact/XCBaseREDOX.h"
#include "drivers/compact/XCDriverVarsDeviceREDOX.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceREDOX RedoxVars;

// The cycle: electrical blocks (0 instantaneous, 1 maxima, 2 minima),
// distortion blocks (3-5), demand (6 instantaneous, 7 the device's maxima),
// energies (8-10 tariffs 1-3, 11 totals), harmonics of the three phases
// (12-23: fundamental, then orders 2-31, voltage then current), alarm
// states, quadrant, inputs, the CO2 and cost ratios, and the reactive-power
// demand (31 instantaneous, 32 maxima). The extreme blocks carry "no value
// yet" markers and are not decoded while a maxima/minima reset waits.
// clang-format off
const AnalyserReadStep kRedoxSteps[33] = {
    {4, 0, 70, 0, false},     {4, 262, 70, 1, true},   {4, 356, 70, 2, true},
    {4, 70, 12, 0, false},    {4, 332, 12, 1, true},   {4, 426, 12, 2, true},
    {4, 82, 12, 0, false},    {4, 344, 12, 0, false},
    {4, 94, 42, 0, false},    {4, 136, 42, 0, false},  {4, 178, 42, 0, false},  {4, 220, 42, 0, false},
    {4, 2600, 2, 0, false},   {4, 2602, 30, 0, false}, {4, 2632, 2, 0, false},  {4, 2634, 30, 0, false},
    {4, 2664, 2, 0, false},   {4, 2666, 30, 0, false}, {4, 2696, 2, 0, false},  {4, 2698, 30, 0, false},
    {4, 2728, 2, 0, false},   {4, 2730, 30, 0, false}, {4, 2760, 2, 0, false},  {4, 2762, 30, 0, false},
    {4, 20001, 1, 0, false},  {4, 2001, 1, 0, false},  {4, 20000, 1, 0, false},
    {4, 10020, 3, 0, false},  {4, 10024, 3, 0, false}, {4, 10028, 3, 0, false}, {4, 10032, 3, 0, false},
    {4, 512, 4, 0, false},    {4, 516, 4, 0, false},
};
// clang-format on

const AnalyserIdentity kRedoxIdentity = {1400, 1160000000u, 1169999999u, 10000, 96};

// The signed readings of an electrical block: per phase at 16 (p - 1) and
// for the three-phase values at 48; the active power first, as it decides
// the side of the power factor and cos phi.
std::vector<AnalyserSignedRow> redoxSignedRows() {
    std::vector<AnalyserSignedRow> rows;
    for (int p = 0; p < 4; ++p) {
        // The phases leave two values, voltage and current, in front of the signed ones, hence the
        // + 4. Phase 2 (p = 1) gives base 20, so its active power is at 20 and its cos phi at 30,
        // just before phase 3 starts at 32. The three-phase values have no such pair and start
        // directly at 48.
        const int base = p < 3 ? 16 * p + 4 : 48;
        const uint32_t k = static_cast<uint32_t>(p);
        // This row has to stay ahead of the two AnalyserSignOfActive rows of the same p, which
        // take their side from it.
        rows.push_back(
            {base, 0.001, RedoxVars::kCodeAPI1 + k, RedoxVars::kCodeNAPI1 + k, AnalyserSignActive});
        rows.push_back(
            {base + 2, 0.001, RedoxVars::kCodeIPI1 + k, RedoxVars::kCodeNIPI1 + k, AnalyserSignOwn});
        rows.push_back(
            {base + 4, 0.001, RedoxVars::kCodeCPI1 + k, RedoxVars::kCodeNCPI1 + k, AnalyserSignOwn});
        rows.push_back(
            {base + 6, 0.001, RedoxVars::kCodeVAI1 + k, RedoxVars::kCodeNVAI1 + k, AnalyserSignOwn});
        rows.push_back(
            {base + 8, 0.01, RedoxVars::kCodePFI1 + k, RedoxVars::kCodeNPFI1 + k, AnalyserSignOfActive});
        rows.push_back(
            {base + 10, 0.01, RedoxVars::kCodeCOSI1 + k, RedoxVars::kCodeNCOSI1 + k, AnalyserSignOfActive});
    }
    return rows;
}

const std::vector<AnalyserSignedRow>& redoxSigned() {
    // Built on the first call and kept for the life of the program, so the pointer
    // decodeElectrical() takes from it stays valid.
    static const std::vector<AnalyserSignedRow> rows = redoxSignedRows();
    return rows;
}

// The demand rows of steps 6 and 7 (the first six) and of steps 31 and 32
// (the last two), with their held slots.
std::vector<AnalyserDemandRow> redoxDemandRows() {
    // decodeStep() picks rows by position: the first six, then two from index 6, so a new row must
    // not shift that boundary. The last number of a row is its held slot. Rows with a generated
    // code leave the following slot free (0, 2, 8, 10), the others use 4 to 7, so the eight rows
    // fit the 12 slots that start() allocates.
    std::vector<AnalyserDemandRow> rows = {
        {0, 0.001, RedoxVars::kCodeMDAPI, RedoxVars::kCodeNMDAPI, RedoxVars::kCodeMDAPMX,
         RedoxVars::kCodeNMDAPMX, 0},
        {2, 0.001, RedoxVars::kCodeMDVAI, RedoxVars::kCodeNMDVAI, RedoxVars::kCodeMDVAMX,
         RedoxVars::kCodeNMDVAMX, 2},
        {4, 0.001, RedoxVars::kCodeMDAI, 0, RedoxVars::kCodeMDAMX, 0, 7},
        {6, 0.001, RedoxVars::kCodeMDAI1, 0, RedoxVars::kCodeMDAMX1, 0, 4},
        {8, 0.001, RedoxVars::kCodeMDAI1 + 1, 0, RedoxVars::kCodeMDAMX1 + 1, 0, 5},
        {10, 0.001, RedoxVars::kCodeMDAI1 + 2, 0, RedoxVars::kCodeMDAMX1 + 2, 0, 6},
    };
    for (int capacitive = 0; capacitive < 2; ++capacitive) {
        const bool c = capacitive != 0;
        // The register offset here counts from the start of step 31 or 32, not of step 6:
        // inductive is at 0 with slot 8, capacitive at 2 with slot 10.
        rows.push_back({2 * capacitive, 0.001, RedoxVars::reactiveDemandCode(c, false, false),
                        RedoxVars::reactiveDemandCode(c, false, true),
                        RedoxVars::reactiveDemandCode(c, true, false),
                        RedoxVars::reactiveDemandCode(c, true, true), 8 + 2 * capacitive});
    }
    return rows;
}

const std::vector<AnalyserDemandRow>& redoxDemand() {
    static const std::vector<AnalyserDemandRow> rows = redoxDemandRows();
    return rows;
}

// writePendingValues() passes the length of this table and of the two after it as plain numbers,
// so adding or removing a row means changing the count there too.
const AnalyserOutputCoil kRedoxOutputs[] = {{563, 15}, {564, 16}, {565, 17}, {566, 18}};

// The ratios in ten-thousandths: CO2 consumed and generated, then cost.
const AnalyserForcedRegister kRedoxRatios[] = {
    {576, 10020, 0.0001}, {577, 10021, 0.0001}, {578, 10022, 0.0001}, {579, 10024, 0.0001},
    {580, 10025, 0.0001}, {581, 10026, 0.0001}, {570, 10028, 0.0001}, {571, 10029, 0.0001},
    {572, 10030, 0.0001}, {573, 10032, 0.0001}, {574, 10033, 0.0001}, {575, 10034, 0.0001}};

// sendRequestCommand() writes the same three coils by number; a changed address has to be changed
// in both places.
const AnalyserCommandCoil kRedoxCommands[] = {
    {RedoxVars::kCodeRSTENERGY, 2100}, {RedoxVars::kCodeRSTMAXDEMAND, 2105}, {RedoxVars::kCodeRSTTIME, 2109}};

const AnalyserRecordResets kRedoxResets = {2104, 2111};

// The codes of counter `offset` (0-12) of every group and variant.
std::vector<uint32_t> redoxEnergyCodes(std::initializer_list<uint32_t> offsets, bool allVariants = true) {
    // The codes come out by group, then variant, then offset. Offsets {0, 6} with the three
    // variants give 4 x 3 x 2 = 24 codes; without the variants they give 8.
    std::vector<uint32_t> out;
    for (uint32_t t = 0; t < 4; ++t)
        for (uint32_t variant = 0; variant < (allVariants ? 3u : 1u); ++variant)
            for (uint32_t offset : offsets)
                out.push_back(RedoxVars::kCodeAE + RedoxVars::kGroupSize * t +
                              RedoxVars::kVariantSize * variant + offset);
    return out;
}

// Both ends are included, so redoxRange(9, 12) gives four codes; a first above last gives an empty
// list.
std::vector<uint32_t> redoxRange(uint32_t first, uint32_t last) {
    std::vector<uint32_t> out;
    for (uint32_t c = first; c <= last; ++c)
        out.push_back(c);
    return out;
}

std::vector<AnalyserUnitEntry> redoxUnitTable() {
    // Two runs of 90 codes, which is 30 harmonic orders for three phases, first voltage and then
    // current. The three codes just below each run, 367-369 and 460-462, are listed under V and A
    // instead, because fundamentals are decoded as volts and amperes.
    std::vector<uint32_t> harmonics = redoxRange(370, 459);
    const std::vector<uint32_t> currents = redoxRange(463, 552);
    harmonics.insert(harmonics.end(), currents.begin(), currents.end());
    std::vector<uint32_t> powers = redoxRange(9, 12);
    // Adds four codes from each start, for example 33 to 36, so that with 9-12 the AP-VA entry
    // gets 16 block codes.
    for (uint32_t first : {33u, 21u, 45u})
        for (uint32_t c = first; c < first + 4; ++c)
            powers.push_back(c);
    std::vector<uint32_t> reactive = redoxRange(13, 20);
    const std::vector<uint32_t> generatedReactive = redoxRange(37, 44);
    reactive.insert(reactive.end(), generatedReactive.begin(), generatedReactive.end());
    // The helper supplies variant 0 of the time counter for the four groups, and the loop below
    // adds variants 1 and 2, which makes 12 codes.
    std::vector<uint32_t> time = redoxEnergyCodes({12}, false);
    for (uint32_t t = 0; t < 4; ++t)
        for (uint32_t variant = 1; variant < 3; ++variant)
            time.push_back(223 + RedoxVars::kGroupSize * t + RedoxVars::kVariantSize * variant);
    return {
        {L"V", false, redoxRange(0, 5), {367, 368, 369}},
        {L"A", false, {6, 7, 8, 58}, {460, 461, 462, 199, 200, 201, 207, 208, 209, 202, 210}},
        {L"D", true, redoxRange(59, 64), {}},
        {L"HZ", true, {57}, {}},
        {L"AP-VA", false, powers, {195, 196, 197, 198, 203, 204, 205, 206}},
        {L"CP-IP", false, reactive, {}},
        {L"PF", true, redoxRange(25, 32), {}},
        {L"AE", false, {}, redoxEnergyCodes({0, 6})},
        {L"CE-IE", false, {}, redoxEnergyCodes({1, 2, 7, 8})},
        {L"VAE", false, {}, redoxEnergyCodes({3, 9})},
        {L"KGCO2", false, {}, redoxEnergyCodes({4, 10})},
        {L"COST", false, {}, redoxEnergyCodes({5, 11})},
        {L"TIME", false, {}, time},
        {L"ARM", true, {}, harmonics},
    };
}

std::vector<AnalyserCounterRow> redoxCounterRows() {
    std::vector<AnalyserCounterRow> rows;
    for (uint32_t t = 0; t < 4; ++t)
        for (uint32_t i = 0; i < RedoxVars::kVariantSize; ++i) {
            // One row ties the three variants of the same counter together: variant 0, then the
            // codes one and two variant sizes further on. With four groups this gives 4 x
            // kVariantSize rows.
            const uint32_t counter = RedoxVars::kCodeAE + RedoxVars::kGroupSize * t + i;
            rows.push_back(
                {counter, counter + RedoxVars::kVariantSize, counter + 2 * RedoxVars::kVariantSize});
        }
    return rows;
}

} // namespace

XCDriverDeviceREDOX::XCDriverDeviceREDOX() : XCDriverDeviceAnalyser(new XCDriverVarsDeviceREDOX()) {
    // Gives the flags usable values from construction on, before start() or identify() has run.
    setDefaults();
}

XCDriverDeviceREDOX::~XCDriverDeviceREDOX() {}

// Assumes the fullest device: alarms, three tariffs, four quadrants and reactive demand.
// identify() narrows this down. A maxima or minima reset that was still waiting is dropped here as
// well.
void XCDriverDeviceREDOX::setDefaults() {
    thdOnRms = true;
    demandWindowFixed = 1;
    hasAlarms = true;
    tariffCount = 3;
    fourQuadrants = true;
    negativePowerSeen = false;
    hasReactiveDemand = true;
    for (int& nc : alarmContactNC)
        nc = 0;
    resetMaxMinPending = false;
    resetMaxDemandPending = false;
}

// Brings the driver back to its unidentified state and returns 1 whatever the base start()
// answers. Extremes and held demand are cleared, so maxima from an earlier run are not carried on.
int XCDriverDeviceREDOX::start() {
    XCDriverDeviceAnalyser::start();
    clearExtremes();
    // The highest slot in the demand rows is 10 and its generated partner follows it, so 12
    // entries are needed.
    heldDemand.assign(12, 0.0);
    setDefaults();
    // The list of bits ends at -1. Bit 3 goes with hasAlarms, which setDefaults() has just set;
    // identify() sets the list again without it when the device has no outputs.
    setSelectionFlagBits(0, 2, 3, 4, 5, 6, 7, -1);
    return 1;
}

bool XCDriverDeviceREDOX::resetVariable(VariableHandle handle) {
    if (!XCDriverDevice::resetVariable(handle))
        return false;
    const uint32_t code = handleCode(handle);
    // The test is on a range of codes, so it relies on the demand codes lying together between
    // kCodeMDAPI and kCodeMDAMX. A code outside that range asks for the electrical maxima and
    // minima reset instead.
    if (code >= RedoxVars::kCodeMDAPI && code <= RedoxVars::kCodeMDAMX)
        resetMaxDemandPending = true;
    else
        resetMaxMinPending = true;
    return true;
}

int XCDriverDeviceREDOX::writePendingValues(XCDriverConnection* line) {
    // The numbers 4, 12 and 3 are the row counts of the tables before them.
    return writeForcedRows(line, kRedoxOutputs, 4, kRedoxRatios, 12, kRedoxCommands, 3);
}

// ------------------------------------------------------------ identification

const AnalyserIdentity& XCDriverDeviceREDOX::identity() const {
    return kRedoxIdentity;
}

// Reads registers with Modbus function 4 and copies them to out from index 0, while the
// transaction itself is addressed by absolute register number. On failure out keeps its earlier
// content, so callers must check the result before using a block they share between reads.
bool XCDriverDeviceREDOX::readInputs(XCDriverConnection* line, int first, int count,
                                     std::vector<uint16_t>& out, int tries) {
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, first, count, 4, tries))
        return false;
    out.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out[static_cast<size_t>(i)] = static_cast<uint16_t>(t.getRegister(first + i));
    return true;
}

// Every read that fails ends identification unidentified, so that the next
// poll tries again: settings left at their defaults would poll tariffs,
// windows and demand steps the device may not have.
bool XCDriverDeviceREDOX::identify(XCDriverConnection* line, bool presenceOnly) {
    uint32_t serial = 0;
    if (!readSerialNumber(line, kRedoxIdentity.serialAddress, serial, 1))
        return false;
    // A presence check ends once a serial number has been read; the model is not tested and no
    // setting changes.
    if (presenceOnly)
        return true;
    // Integer division keeps the leading digits: 1161234567 / 10000000 = 116. That accepts exactly
    // the range 1160000000 to 1169999999 given in kRedoxIdentity.
    if (serial / 10000000u != 116u) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    XCModBusTransaction bits(40, 0);
    if (!readBitsWithRetry(bits, line, stationNumber, 10000, 96, 1, 1))
        return false;
    // The last 8 of the 96 bits read form a number that must be 1; any other value marks the
    // device as another model, even with a fitting serial number.
    if (bits.getBitsValue(10088, 8) != 1) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    const bool flex = bits.isBitSetMsbFirst(10030);
    bool outputs[4];
    bool anyOutput = false;
    for (int i = 0; i < 4; ++i) {
        // The bits run backwards: output 0 is at 10003 and output 3 at 10000.
        outputs[i] = bits.isBitSetMsbFirst(10003 - i);
        anyOutput = anyOutput || outputs[i];
    }
    std::vector<uint16_t> block;
    int contacts[4] = {0, 0, 0, 0};
    if (anyOutput) {
        // Once one output is present the blocks of all four are read. The contact type is the last
        // of ten registers, so for output 2 it is register 11029.
        for (int i = 0; i < 4; ++i) {
            if (!readInputs(line, 11000 + 10 * i, 10, block, 3))
                return false;
            contacts[i] = block[9];
        }
    }
    if (!readInputs(line, 1500, 2, block, 1))
        return false;
    // The version is four characters in two registers, high byte first, with a closing zero added
    // for strtod. Registers 0x342E and 0x3130 give "4.10", which reads as 4.1; text that does not
    // start with a number gives 0 and counts as older than 4.0.
    const char versionText[5] = {static_cast<char>(block[0] >> 8), static_cast<char>(block[0] & 0xFF),
                                 static_cast<char>(block[1] >> 8), static_cast<char>(block[1] & 0xFF), 0};
    const double version = std::strtod(versionText, nullptr);
    if (version >= 4.0) {
        if (!readInputs(line, 11142, 1, block, 1))
            return false;
        // Writes only when the register is not already zero, so repeated identifications do not
        // write to the device again.
        if (block[0] != 0) {
            const uint8_t zero[2] = {0, 0};
            XCModBusTransaction t(40, 0);
            if (!writeRegistersWithRetry(t, line, stationNumber, 11142, 1, zero, 16, 1))
                return false;
        }
    }
    // These are the last reads. The results stay in local variables until they have all succeeded,
    // so a failure halfway leaves the current flags and enabled codes as they were.
    std::vector<uint16_t> thd, demand, inputs, quadrants;
    if (!readInputs(line, 10100, 1, thd, 1) || !readInputs(line, 10060, 2, demand, 1) ||
        !readInputs(line, 11110, 2, inputs, 1) || !readInputs(line, 11108, 1, quadrants, 1))
        return false;

    // Taken only now that the line traffic is over, so that other users of the mutex do not wait
    // for the device, and the settings below change as one group.
    CSyncLock values(&driverMutex);
    if (!values.lock(0xFFFFFFFFu))
        return false;
    hasAlarms = anyOutput;
    for (int i = 0; i < 4; ++i) {
        enableCode(RedoxVars::kCodeDO1 + static_cast<uint32_t>(i), outputs[i]);
        enableCode(RedoxVars::kCodeALARMSTATE1 + static_cast<uint32_t>(i), outputs[i]);
        if (anyOutput)
            alarmContactNC[i] = contacts[i];
    }
    hasReactiveDemand = XCBaseREDOX::supportsReactiveMaxDemand(version, flex);
    // The three bits of i run through the eight combinations of capacitive, maximum and generated;
    // i = 5 is the capacitive, instantaneous, generated code.
    for (int i = 0; i < 8; ++i)
        enableCode(RedoxVars::reactiveDemandCode((i & 1) != 0, (i & 2) != 0, (i & 4) != 0),
                   hasReactiveDemand);
    thdOnRms = thd[0] == 0;
    demandWindowFixed = demand[1] != 0 ? 1 : 0;
    // A zero register marks an input that leaves room for tariffs: both zero give 3, one zero
    // gives 2, none gives 0. A count of 1 does not occur.
    tariffCount = inputs[0] == 0 && inputs[1] == 0 ? 3 : (inputs[0] == 0 || inputs[1] == 0 ? 2 : 0);
    // Group 0 holds the totals and stays enabled even with tariffCount 0. With a count of 2,
    // groups 1 and 2 are on and group 3 is off.
    for (uint32_t t = 0; t <= 3; ++t)
        for (uint32_t c = 0; c < RedoxVars::kGroupSize; ++c)
            enableCode(RedoxVars::kCodeAE + RedoxVars::kGroupSize * t + c,
                       static_cast<int>(t) <= tariffCount);
    fourQuadrants = quadrants[0] == 0;
    // The generated side: the block rows of every kind, the generated
    // demand, and the generated energies of the groups in use.
    for (uint32_t kind = 0; kind < 3; ++kind)
        for (uint32_t c = RedoxVars::kCodeNAPI1; c <= RedoxVars::kCodeNCOSI1 + 3; ++c)
            enableCode(c + RedoxVars::kBlockSize * kind, fourQuadrants);
    for (uint32_t c :
         {RedoxVars::kCodeNMDAPI, RedoxVars::kCodeNMDVAI, RedoxVars::kCodeNMDAPMX, RedoxVars::kCodeNMDVAMX})
        enableCode(c, fourQuadrants);
    // Has to follow the loops above, which enable whole energy groups and reactive demand codes
    // without regard to the generated side; run earlier, its work would be undone. With four
    // quadrants nothing is needed here, since those loops have already set the codes.
    if (!fourQuadrants) {
        for (uint32_t t = 0; t < 4; ++t)
            for (uint32_t variant = 0; variant < 3; ++variant)
                for (uint32_t i = 6; i <= 11; ++i)
                    enableCode(RedoxVars::kCodeAE + RedoxVars::kGroupSize * t +
                                   RedoxVars::kVariantSize * variant + i,
                               false);
        for (int maximum = 0; maximum < 2; ++maximum)
            for (int capacitive = 0; capacitive < 2; ++capacitive)
                enableCode(RedoxVars::reactiveDemandCode(capacitive != 0, maximum != 0, true), false);
    }
    if (hasAlarms)
        setSelectionFlagBits(0, 2, 3, 4, 5, 6, 7, -1);
    else
        setSelectionFlagBits(0, 2, 4, 5, 6, 7, -1);
    return true;
}

// ------------------------------------------------------------- poll cycle

const AnalyserReadStep* XCDriverDeviceREDOX::readSteps(int& count) const {
    // The count must match the table length. The index of a row is also the step number used in
    // stepVisited() and decodeStep(), so inserting a row shifts the cases in both.
    count = 33;
    return kRedoxSteps;
}

// The device's demand maxima, steps 7 and 32, are skipped with a fixed window, because the driver
// then holds the maxima itself. Tariff steps compare their group with the count: with two tariffs,
// step 9 (group 2) is read and step 10 (group 3) is not.
bool XCDriverDeviceREDOX::stepVisited(int step) const {
    switch (step) {
    case 7:
        return demandWindowFixed == 0;
    case 8:
    case 9:
    case 10:
        return step - 7 <= tariffCount;
    case 24:
        return hasAlarms;
    case 31:
        return hasReactiveDemand;
    case 32:
        return hasReactiveDemand && demandWindowFixed == 0;
    default:
        return true;
    }
}

void XCDriverDeviceREDOX::decodeElectrical(int kind, int base, const XCModBusTransaction& answer) {
    // The three kinds share one register layout and one code layout; only this shift separates
    // instantaneous, maximum and minimum codes.
    const uint32_t offset = RedoxVars::kBlockSize * static_cast<uint32_t>(kind);
    for (int p = 0; p < 3; ++p) {
        const uint32_t k = static_cast<uint32_t>(p);
        // Values take two registers, so the offsets go up in twos. Phase 2 of the maxima block
        // (base 262) has its voltage at 278 and its current at 280; a raw 2301 becomes 230.1.
        sampleCode(RedoxVars::kCodeVI1 + k + offset, analyserU32(answer, base + 16 * p) * 0.1);
        sampleCode(RedoxVars::kCodeAI1 + k + offset, analyserU32(answer, base + 16 * p + 2) * 0.001);
        sampleCode(RedoxVars::kCodeVI12 + k + offset, analyserU32(answer, base + 62 + 2 * p) * 0.1);
    }
    sampleCode(RedoxVars::kCodeHZI + offset, analyserU32(answer, base + 60) * 0.01);
    sampleCode(RedoxVars::kCodeANI + offset, analyserU32(answer, base + 68) * 0.001);
    const std::vector<AnalyserSignedRow>& rows = redoxSigned();
    // The last argument is -1 for the instantaneous block, 0 for maxima and 1 for minima.
    const bool negative = splitSignedRows(answer, base, rows.data(), rows.size(), offset, kind - 1);
    negativePowerSeen = negative && !fourQuadrants;
    // Extremes are resolved on the minima block because the table reads it right after the maxima,
    // so both sides are in by then.
    if (kind == 2)
        resolveExtremes();
}

void XCDriverDeviceREDOX::decodeEnergies(int group, int base, const XCModBusTransaction& answer) {
    const uint32_t first = RedoxVars::kCodeAE + RedoxVars::kGroupSize * static_cast<uint32_t>(group);
    // A counter is split into a whole part and thousandths, two registers each: 1234 and 567 give
    // 1234.567.
    auto counter = [&](int r) {
        return analyserU32(answer, base + r) + analyserU32(answer, base + r + 2) * 0.001;
    };
    // Pairs of register offset and counter offset. The generated counters repeat the consumed ones
    // 20 registers and 6 codes further on; the gaps at 16-19 and 36-39 are the single values in
    // tenths below.
    static const int counters[8][2] = {{0, 0}, {4, 1}, {8, 2}, {12, 3}, {20, 6}, {24, 7}, {28, 8}, {32, 9}};
    for (const auto& c : counters)
        sampleCode(first + static_cast<uint32_t>(c[1]), counter(c[0]));
    static const int tenths[4][2] = {{16, 4}, {18, 5}, {36, 10}, {38, 11}};
    for (const auto& c : tenths)
        sampleCode(first + static_cast<uint32_t>(c[1]), analyserU32(answer, base + c[0]) * 0.1);
    sampleCode(first + 12, analyserU32(answer, base + 40));
}

// The branches test rising upper limits, so each relies on the ones before it having taken the
// lower steps; their order cannot be changed freely.
void XCDriverDeviceREDOX::decodeStep(int step, const XCModBusTransaction& answer) {
    const int base = kRedoxSteps[step].address;
    const std::vector<AnalyserDemandRow>& demand = redoxDemand();
    if (step <= 2) {
        decodeElectrical(step, base, answer);
    } else if (step <= 5) {
        const uint32_t offset = RedoxVars::kBlockSize * static_cast<uint32_t>(step - 3);
        for (int p = 0; p < 3; ++p) {
            sampleCode(RedoxVars::kCodeDVI1 + static_cast<uint32_t>(p) + offset,
                       analyserU32(answer, base + 2 * p) * 0.1);
            sampleCode(RedoxVars::kCodeDAI1 + static_cast<uint32_t>(p) + offset,
                       analyserU32(answer, base + 6 + 2 * p) * 0.1);
        }
    } else if (step <= 7) {
        feedDemandRows(answer, base, demand.data(), 6, step == 7, demandWindowFixed == 1);
    } else if (step <= 11) {
        // The totals are read last but belong to group 0, while steps 8 to 10 go to groups 1 to 3.
        decodeEnergies(step == 11 ? 0 : step - 7, base, answer);
    } else if (step <= 23) {
        const bool current = step >= 18;
        // Two steps per phase, voltage first: step 15 gives (3 % 6) / 2 = 1, phase 2 voltage, and
        // step 21 gives (9 % 6) / 2 = 1, phase 2 current. Even steps carry the fundamental, odd
        // steps the orders above it.
        const int phase = ((step - 12) % 6) / 2;
        const uint32_t first =
            (current ? RedoxVars::kCodeARM1A1 : RedoxVars::kCodeARM1V1) + static_cast<uint32_t>(phase);
        if (step % 2 == 0) {
            sampleCode(first, analyserU32(answer, base) * (current ? 0.001 : 0.1));
        } else {
            // Orders take one register each, and their codes are interleaved by phase, hence the
            // factor 3. Order 2 is at base and goes to first + 3; order 31 is at base + 29 and
            // goes to first + 90.
            for (int n = 2; n <= 31; ++n)
                sampleCode(first + static_cast<uint32_t>(3 * (n - 1)),
                           answer.getRegister(base + n - 2) * 0.1);
        }
    } else if (step == 24) {
        const int states = answer.getRegister(base);
        for (int i = 0; i < 4; ++i) {
            const int on = (states >> i) & 1;
            sampleCode(RedoxVars::kCodeALARMSTATE1 + static_cast<uint32_t>(i), on);
            // A normally closed contact is open while its alarm is on, so the output state is
            // inverted there; the alarm state above is published as read.
            sampleCode(RedoxVars::kCodeDO1 + static_cast<uint32_t>(i), alarmContactNC[i] != 0 ? 1 - on : on);
        }
    } else if (step == 25) {
        int quadrant = 0;
        // The accepted patterns have one bit set in each of the two pairs: 5 is 0101, 10 is 1010,
        // 6 is 0110 and 9 is 1001. Any other pattern is published as quadrant 0.
        switch (answer.getRegister(base) & 0x0F) {
        case 5:
            quadrant = 1;
            break;
        case 10:
            quadrant = 2;
            break;
        case 6:
            quadrant = 3;
            break;
        case 9:
            quadrant = 4;
            break;
        }
        sampleCode(RedoxVars::kCodeQUADRANT, quadrant);
    } else if (step == 26) {
        const int inputs = answer.getRegister(base);
        sampleCode(RedoxVars::kCodeDI1, inputs & 1);
        sampleCode(RedoxVars::kCodeDI1 + 1, (inputs >> 1) & 1);
    } else if (step <= 30) {
        static const uint32_t first[4] = {RedoxVars::kCodeRKGCO2T1, RedoxVars::kCodeNRKGCO2T1,
                                          RedoxVars::kCodeRCOSTT1, RedoxVars::kCodeNRCOSTT1};
        // Reads back the registers that kRedoxRatios writes, with the same scale: a raw 5000 is
        // 0.5. The two scales must stay equal.
        for (int t = 0; t < 3; ++t)
            sampleCode(first[step - 27] + static_cast<uint32_t>(t), answer.getRegister(base + t) * 0.0001);
    } else {
        feedDemandRows(answer, base, demand.data() + 6, 2, step == 32, demandWindowFixed == 1);
    }
}

bool XCDriverDeviceREDOX::sendPendingCommands(XCDriverConnection* line) {
    return sendRecordResets(line, kRedoxResets);
}

// Reading the flag also clears it, so a status of 130 is not repeated unless a later decode sets
// it again.
int XCDriverDeviceREDOX::completedCycleStatus() {
    const int status = negativePowerSeen ? 130 : STATUS_OK;
    negativePowerSeen = false;
    return status;
}

// -------------------------------------------------------------- store tick

void XCDriverDeviceREDOX::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    items.push_back({1, 320, -1.0});
    items.push_back({1, 321, -3.0});
    // The one entry that depends on the device: 0 when thdOnRms is set, otherwise 1.
    items.push_back({1, 307, thdOnRms ? 0.0 : 1.0});
    items.push_back({1, 392, 1.0});
    items.push_back({1, 393, -3.0});
    items.push_back({1, 495, -2.0});
}

// Demand codes are answered from the held slots first; the base class is asked when
// heldDemandValue() has nothing for the code.
bool XCDriverDeviceREDOX::snapshotValue(XCVSVariable* variable, double& value) {
    const std::vector<AnalyserDemandRow>& demand = redoxDemand();
    if (heldDemandValue(demand.data(), demand.size(), variable->getCode(), value))
        return true;
    return XCDriverDeviceAnalyser::snapshotValue(variable, value);
}

void XCDriverDeviceREDOX::beforeStoreTime() {
    // Without a fixed window the maxima have come from the device in steps 7 and 32, and there is
    // nothing held to publish.
    if (demandWindowFixed != 1)
        return;
    const std::vector<AnalyserDemandRow>& demand = redoxDemand();
    CSyncLock values(&driverMutex);
    if (values.lock(0xFFFFFFFFu))
        publishHeldDemand(demand.data(), demand.size());
}

void XCDriverDeviceREDOX::afterStoredPeriod() {
    // The argument is true when the device keeps the demand maxima itself, the same condition that
    // lets steps 7 and 32 be read.
    askRecordResets(demandWindowFixed == 0);
}

// -------------------------------------------------------------- unit set-up

const AnalyserUnitEntry* XCDriverDeviceREDOX::unitEntries(size_t& count) const {
    // Built once and never changed, so the pointer handed out stays valid after the call.
    static const std::vector<AnalyserUnitEntry> entries = redoxUnitTable();
    count = entries.size();
    return entries.data();
}

void XCDriverDeviceREDOX::conditionalUnitCodes(const AnalyserUnitEntry& entry,
                                               std::vector<uint32_t>& codes) const {
    // Adds the eight reactive demand codes to the entry found by its name, so renaming "CP-IP" in
    // redoxUnitTable() would leave them without a unit.
    if (XCWString(entry.name).equals(L"CP-IP"))
        for (int i = 0; i < 8; ++i)
            codes.push_back(RedoxVars::reactiveDemandCode((i & 1) != 0, (i & 2) != 0, (i & 4) != 0));
}

const AnalyserHistoryTable* XCDriverDeviceREDOX::historyTable() const {
    static const AnalyserHistoryTable table = {
        RedoxVars::kBlockSize,
        {},
        redoxCounterRows(),
        {{RedoxVars::kCodeARMV1, RedoxVars::kCodeARM1V1, 31},
         {RedoxVars::kCodeARMA1, RedoxVars::kCodeARM1A1, 31}},
        999999999.0,
        {{999999999.0, 1.0}, {999999.0, 1.0}},
        {{2072, 890}, {2076, 891}, {2073, 892}, {2074, 893}, {2077, 894}, {2078, 895}},
    };
    return &table;
}

// ------------------------------------------------------- speed and station

int XCDriverDeviceREDOX::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    return setCompactBaudRate(line, newStation, speedCode, 14);
}

namespace {

const int kRedoxSerialSpeeds[] = {13, 14};

} // namespace

int XCDriverDeviceREDOX::setupStationFromSerial(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                                XmlDocument* document) {
    // The 2 is the length of kRedoxSerialSpeeds and has to follow that list.
    static const AnalyserSerialStation row = {L"REDOX", kRedoxSerialSpeeds, 2, 3000,
                                              &analyserSerialStationFrame};
    return setupStationBySerial(line, progress, document, row);
}

int XCDriverDeviceREDOX::sendRequestCommand(XCDriverConnection* line, int type) {
    switch (type) {
    case 4:
        return writeCoilCommand(line, 2105);
    case 14:
        return writeCoilCommand(line, 2100);
    // A type other than 4 or 14 writes coil 2109, the one kRedoxCommands ties to kCodeRSTTIME, so
    // a new type needs its own case above.
    default:
        return writeCoilCommand(line, 2109);
    }
}
