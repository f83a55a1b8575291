/*
 * Drives an electricity analyser over Modbus: it identifies the device, reads its registers in a
 * fixed cycle, turns them into variable values and writes back resets, forced values and a new
 * station. newMap() chooses between two register maps, and a step number indexes the read table,
 * the group table and decodeStep alike. identify comes first, as firmwareNumber, demandEnabled and
 * hasAlarms decide which variables are enabled and which steps are visited. Signed powers are
 * split into a consumed and a generated variable, and their maxima and minima are held until both
 * have been read.
 */
#include "drivers/compact/XCDriverDeviceBATOL.h"

#include <cmath>

#include "datafiles/DataFileRules.h"
#include "datafiles/XCStdFile.h"
#include "drivers/compact/XCDriverVarsDeviceBATOL.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/packVariableCode.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceBATOL BatolVars;

// Kinds of a measurement block: the value type of the packed codes less 1.
enum { BatolInstant = 0, BatolMaximum = 1, BatolMinimum = 2 };

// One kind further in the value-type field of a packed code.
const uint32_t kBatolKindStep = 1u << 29;

// A measured quantity of kind 0 (instantaneous), phase 1-3, 4 three-phase
// or 5 neutral, consumed or generated.
uint32_t batolMeasure(int32_t family, int phase, bool generated = false) {
    // The leading 1 is the value type of kind 0. Adding kBatolKindStep once gives the code of the
    // maximum and twice that of the minimum, which is why callers write + k.
    return packStructuredCode(1, phase, 0, 0, generated ? 1 : 0, 0, 0, family);
}
// A three-phase counter of a tariff (0 the total) and sample (0 the
// period's quantity, 1 its beginning, 2 its end reading).
uint32_t batolEnergy(int32_t family, int tariff, bool generated, int sample = 0) {
    // Value type 0 keeps the counters apart from the measurements, whose types are 1 to 3.
    return packStructuredCode(0, 4, tariff, 0, generated ? 1 : 0, sample, 0, family);
}
// A tariff's time, cost, CO2 or ratio.
uint32_t batolTariff(int32_t family, int tariff, int sample = 0) {
    // Phase 0 as well as value type 0: these values belong to a tariff, not to a phase.
    return packStructuredCode(0, 0, tariff, 0, 0, sample, 0, family);
}

// The cycle of the new map, one read per row. Groups: the instantaneous,
// maxima and minima measurement blocks (A, B, C each), the energies, the
// current demand, the device's demand maximum, the cost block, the ratios,
// the output, the active tariff and the per-phase apparent powers.
// clang-format off
const AnalyserReadStep kBatolNewSteps[] = {
    {4, 0, 40, 0, false},    {4, 40, 34, 0, false},   {4, 82, 8, 0, false},
    {4, 132, 40, 1, false},  {4, 172, 34, 0, false},  {4, 214, 8, 0, false},
    {4, 256, 40, 2, false},  {4, 296, 34, 0, false},  {4, 338, 8, 0, false},
    {4, 60, 6, 0, false},    {4, 94, 30, 0, false},
    {4, 68, 2, 0, false},
    {4, 200, 2, 0, false},
    {4, 104, 28, 0, false},
    {4, 5010, 4, 0, false},
    {1, 0, 5, 0, false},
    {4, 5000, 1, 0, false},
    {4, 392, 6, 0, false},   {4, 410, 6, 0, false},   {4, 428, 6, 0, false},
};
// The first row of each group of the new map, and one past the last.
const int kBatolNewGroups[] = {0, 3, 6, 9, 11, 12, 13, 14, 15, 16, 17, 20};

// The old map: one block per kind, the energies of tariffs 1 and 2, the
// current demand, the demand maximum, the cost block, the output and the
// active tariff.
const AnalyserReadStep kBatolOldSteps[] = {
    {4, 30000, 28, 0, false}, {4, 30072, 28, 1, false}, {4, 30100, 26, 2, false},
    {4, 30028, 22, 0, false}, {4, 30050, 22, 0, false},
    {4, 30026, 2, 0, false},
    {4, 30098, 2, 0, false},
    {4, 30044, 28, 0, false},
    {1, 0, 5, 0, false},
    {4, 5000, 1, 0, false},
};
// Each group of the old map is a single step, except the energies, which are steps 3 and 4.
const int kBatolOldGroups[] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10};
// clang-format on

enum BatolNewStep {
    // Each value is a row index in kBatolNewSteps, so a row added or moved there shifts these
    // numbers and kBatolNewGroups with it. Steps 0 to 8 have no names of their own, as decodeStep
    // finds their part and kind by division.
    BatolNewMeasures = 0,
    BatolNewEnergies1 = 9,
    BatolNewEnergies2 = 10,
    BatolNewDemand = 11,
    BatolNewDemandMax = 12,
    BatolNewCost = 13,
    BatolNewRatios = 14,
    BatolNewOutput = 15,
    BatolNewTariff = 16,
    BatolNewApparent = 17,
    // One past the last row. readSteps hands it out as the length, so it must equal the number of
    // rows.
    BatolNewStepCount = 20
};
enum BatolOldStep {
    // Steps 0 to 2 are the kinds themselves; decodeStep passes the step on as the kind.
    BatolOldMeasures = 0,
    BatolOldEnergies1 = 3,
    BatolOldEnergies2 = 4,
    BatolOldDemand = 5,
    BatolOldDemandMax = 6,
    BatolOldCost = 7,
    BatolOldOutput = 8,
    BatolOldTariff = 9,
    BatolOldStepCount = 10
};

// The bounds 1170000000 and 1179999999 enclose the serial numbers for which serial / 10000000
// gives 117, the test made in identify.
const AnalyserIdentity kBatolIdentity = {10000, 1170000000u, 1179999999u, 10000, 96};

// The demand: consumed to MDI, generated to NMDI, the device's maxima to
// MDMX and NMDMX; held in slots 0 (consumed) and 1 (generated).
const AnalyserDemandRow kBatolDemand[] = {
    {0, 0.001, BatolVars::kCodeMDI, BatolVars::kCodeNMDI, BatolVars::kCodeMDMX, BatolVars::kCodeNMDMX, 0}};

const AnalyserRecordResets kBatolResets = {2102, 2104};

// The four electrical energies in the order of the device's blocks.
const int32_t kBatolEnergyFamilies[4] = {FamilyActiveEnergy, FamilyInductiveEnergy, FamilyCapacitiveEnergy,
                                         FamilyApparentEnergy};

// The cost block: TIME (whole seconds), COST and KGCO2 (hundred-
// thousandths) of tariffs 1 and 2, at their offsets in each map.
struct BatolCostCell {
    int32_t family;
    int tariff;
    // Added to the start address of the step: COST of tariff 2 lies at 104 + 22 = 126 in the new
    // map and at 30044 + 24 = 30068 in the old one.
    int newOffset;
    int oldOffset;
    double scale;
};
const BatolCostCell kBatolCostCells[] = {
    {FamilyTime, 1, 24, 4, 1.0},  {FamilyCost, 1, 2, 2, 0.00001},   {FamilyKgCO2, 1, 0, 0, 0.00001},
    {FamilyTime, 2, 26, 26, 1.0}, {FamilyCost, 2, 22, 24, 0.00001}, {FamilyKgCO2, 2, 20, 22, 0.00001},
};

// The ratios in registers 5010-5013: CO2 of tariff 1, cost of tariff 1,
// CO2 of tariff 2, cost of tariff 2, in thousandths.
const int32_t kBatolRatioFamilies[4] = {FamilyRatioKgCO2, FamilyRatioCost, FamilyRatioKgCO2, FamilyRatioCost};
// Goes side by side with kBatolRatioFamilies: index 2 is the CO2 ratio of tariff 2, in register
// 5012. Decoding, forcing and the disabling in identify share this order.
const int kBatolRatioTariffs[4] = {1, 1, 2, 2};

// Gives the first step of the group that holds the step. In the new map step 4 lies between 3 and
// 6, so the answer is 3; a step outside the table comes back as it is.
int batolGroupStart(const int* groups, size_t count, int step) {
    for (size_t i = count - 1; i > 0; --i)
        if (step >= groups[i - 1] && step < groups[i])
            return groups[i - 1];
    return step;
}

// Lists the kind 0 codes of a quantity: phases 1 to 3, then 4 for the three-phase value and 5 for
// the neutral if asked for, and the same again for the generated side with bothSides. Current
// gives 5 codes this way, active power 8.
std::vector<uint32_t> batolPhaseCodes(int32_t family, bool total, bool neutral, bool bothSides) {
    std::vector<uint32_t> out;
    for (int side = 0; side < (bothSides ? 2 : 1); ++side) {
        for (int p = 1; p <= 3; ++p)
            out.push_back(batolMeasure(family, p, side != 0));
        if (total)
            out.push_back(batolMeasure(family, 4, side != 0));
        if (neutral)
            out.push_back(batolMeasure(family, 5, side != 0));
    }
    return out;
}

// Each family adds 2 sides x 3 tariffs x 3 samples = 18 codes, so the beginning and end readings
// go along with the quantity.
std::vector<uint32_t> batolEnergyCodes(std::initializer_list<int32_t> families) {
    std::vector<uint32_t> out;
    for (int32_t family : families)
        for (int side = 0; side < 2; ++side)
            for (int tariff = 0; tariff <= 2; ++tariff)
                for (int sample = 0; sample <= 2; ++sample)
                    out.push_back(batolEnergy(family, tariff, side != 0, sample));
    return out;
}

// Gathers under one name the codes that share a unit. Measurements stand in the first list as kind
// 0, with blockSize() as the distance to their maxima and minima; counters stand in the second
// list with their samples written out. conditionalUnitCodes looks for the names A and AP-VA, so
// these two must keep their spelling.
std::vector<AnalyserUnitEntry> batolUnitTable() {
    std::vector<uint32_t> voltages = batolPhaseCodes(FamilyVoltagePN, true, false, false);
    const std::vector<uint32_t> lines = batolPhaseCodes(FamilyVoltagePP, true, false, false);
    voltages.insert(voltages.end(), lines.begin(), lines.end());
    std::vector<uint32_t> powers = batolPhaseCodes(FamilyActivePower, true, false, true);
    const std::vector<uint32_t> apparent = batolPhaseCodes(FamilyApparentPower, true, false, true);
    powers.insert(powers.end(), apparent.begin(), apparent.end());
    std::vector<uint32_t> reactive = batolPhaseCodes(FamilyCapacitivePower, true, false, true);
    const std::vector<uint32_t> inductive = batolPhaseCodes(FamilyInductivePower, true, false, true);
    reactive.insert(reactive.end(), inductive.begin(), inductive.end());
    std::vector<uint32_t> distortion = batolPhaseCodes(FamilyDistortionV, false, true, false);
    const std::vector<uint32_t> currentDistortion = batolPhaseCodes(FamilyDistortionA, false, true, false);
    distortion.insert(distortion.end(), currentDistortion.begin(), currentDistortion.end());
    return {
        {L"V", false, voltages, {}},
        {L"A", false, batolPhaseCodes(FamilyCurrent, true, true, false), {}},
        {L"D", true, distortion, {}},
        {L"HZ", true, {batolMeasure(FamilyFrequency, 4)}, {}},
        {L"AP-VA", false, powers, {}},
        {L"CP-IP", false, reactive, {}},
        {L"AE", false, {}, batolEnergyCodes({FamilyActiveEnergy})},
        {L"CE-IE", false, {}, batolEnergyCodes({FamilyCapacitiveEnergy, FamilyInductiveEnergy})},
        {L"VAE", false, {}, batolEnergyCodes({FamilyApparentEnergy})},
    };
}

// Makes one row of three codes for each counter: the quantity, its beginning and its end. The
// energies give 4 x 2 x 3 = 24 rows, tariff 0 being the total; time, cost and CO2 give 3 x 2 = 6,
// with no total and no generated side.
std::vector<AnalyserCounterRow> batolCounterRows() {
    std::vector<AnalyserCounterRow> rows;
    for (int32_t family : kBatolEnergyFamilies)
        for (int side = 0; side < 2; ++side)
            for (int tariff = 0; tariff <= 2; ++tariff)
                rows.push_back({batolEnergy(family, tariff, side != 0),
                                batolEnergy(family, tariff, side != 0, 1),
                                batolEnergy(family, tariff, side != 0, 2)});
    for (int32_t family : {FamilyTime, FamilyCost, FamilyKgCO2})
        for (int tariff = 1; tariff <= 2; ++tariff)
            rows.push_back({batolTariff(family, tariff), batolTariff(family, tariff, 1),
                            batolTariff(family, tariff, 2)});
    return rows;
}

} // namespace

XCDriverDeviceBATOL::XCDriverDeviceBATOL()
    : XCDriverDeviceAnalyser(new XCDriverVarsDeviceBATOL()), demandWindowFixed(1), demandEnabled(false),
      demandKind(12), firmwareNumber(0), hasAlarms(true) {
    for (bool& g : phaseGenerated)
        g = false;
    // One slot for each side of the single row in kBatolDemand; a second row there would need more
    // slots.
    heldDemand.assign(2, 0.0);
}

XCDriverDeviceBATOL::~XCDriverDeviceBATOL() {
    // Done here, while this class's own members are still whole and before the base destructor
    // runs.
    clearExtremes();
}

// ------------------------------------------------------------ configuration

int XCDriverDeviceBATOL::loadConfig(const XmlNode* element) {
    const int result = XCDriverDeviceAnalyser::loadConfig(element);
    XCWString window;
    if (element)
        element->getChildText(window, L"mdWindow", L"Fixed");
    // No element, or no mdWindow in it, counts as Fixed. Any other text, not just Slicing, gives
    // 0.
    demandWindowFixed = !element || window.equals(L"Fixed") ? 1 : 0;
    return result;
}

int XCDriverDeviceBATOL::saveConfig(XmlNode* element) const {
    const int result = XCDriverDeviceAnalyser::saveConfig(element);
    // The words must match the test in loadConfig: Fixed comes back as 1 and Slicing as 0.
    if (element)
        element->setChildText(L"mdWindow", demandWindowFixed == 1 ? L"Fixed" : L"Slicing");
    return result;
}

int XCDriverDeviceBATOL::start() {
    XCDriverDeviceAnalyser::start();
    // Reset requests left from an earlier run are dropped, and the alarm output counts as present
    // until identify has read whether it is.
    resetMaxMinPending = false;
    resetMaxDemandPending = false;
    hasAlarms = true;
    setSelectionFlagBits(0, 2, 3, 4, 5, 6, -1);
    return 1;
}

// Sends nothing itself but raises a flag on which sendPendingCommands acts later. A code above
// NMDMX asks for the reset of the maxima and minima; a lower one asks for the demand reset, and
// without a demand it asks for nothing, though the result is still true.
bool XCDriverDeviceBATOL::resetVariable(VariableHandle handle) {
    if (!XCDriverDevice::resetVariable(handle))
        return false;
    if (handleCode(handle) > BatolVars::kCodeNMDMX)
        resetMaxMinPending = true;
    else if (demandEnabled)
        resetMaxDemandPending = true;
    return true;
}

// ------------------------------------------------------------ identification

const AnalyserIdentity& XCDriverDeviceBATOL::identity() const {
    return kBatolIdentity;
}

// Joins the digits among the first five version characters, two characters to a register with the
// high byte first. "1.04" and a blank give 104, the form in which the limits 104, 199 and 200 are
// compared. Text without a digit gives 0, which counts as the oldest firmware. A failed read
// leaves the former number in place.
bool XCDriverDeviceBATOL::readFirmwareNumber(XCDriverConnection* line) {
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, 1400, 3, 4, 1))
        return false;
    const int bytes[5] = {t.getRegister(1400) >> 8, t.getRegister(1400) & 0xFF, t.getRegister(1401) >> 8,
                          t.getRegister(1401) & 0xFF, t.getRegister(1402) >> 8};
    int number = 0;
    for (int b : bytes)
        if (b >= '0' && b <= '9' && number < 100000000)
            number = 10 * number + (b - '0');
    firmwareNumber = number;
    return true;
}

// Reads the same three registers as text. The seventh place holds the end zero, and a zero byte
// among the six characters ends the text early.
bool XCDriverDeviceBATOL::readVersionText(XCDriverConnection* line, XCString& text) {
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, 1400, 3, 4, 3))
        return false;
    char chars[7];
    for (int i = 0; i < 3; ++i) {
        chars[2 * i] = static_cast<char>(t.getRegister(1400 + i) >> 8);
        chars[2 * i + 1] = static_cast<char>(t.getRegister(1400 + i) & 0xFF);
    }
    chars[6] = 0;
    text.assign(chars);
    return true;
}

// Joins the version text and the number, as in "1.04 (104)". An error text takes the place of a
// part that could not be read, so the name is never empty.
XCWString XCDriverDeviceBATOL::getModelName(XCDriverConnection* line) {
    XCString version;
    if (!readVersionText(line, version))
        return XCWString(L"error_in_sw_version");
    XCWString name;
    // The step through unsigned char keeps bytes from 0x80 up positive: 0xE9 becomes 233, where a
    // signed char would turn it into a negative number.
    for (int i = 0; i < version.length(); ++i)
        name.appendChar(static_cast<wchar_t>(static_cast<unsigned char>(version.data()[i])));
    if (readFirmwareNumber(line)) {
        wchar_t number[24];
        swprintf(number, 24, L" (%d)", firmwareNumber);
        name.append(number);
    } else {
        name.append(L" + error_in_fw_version");
    }
    return name;
}

// Sets what the demand measures, from the device's register in identify or from a document in
// applyDemandSetup. 16 is three-phase active power, 34 apparent power and 36 current. Any other
// number means no demand, and demandKind then keeps its former value. Both callers hold
// driverMutex.
void XCDriverDeviceBATOL::takeDemandSource(unsigned source) {
    uint32_t sourceCode = 0;
    bool enabled = true;
    switch (source) {
    case 16:
        demandKind = 12;
        sourceCode = batolMeasure(FamilyActivePower, 4);
        break;
    case 34:
        demandKind = 45;
        sourceCode = batolMeasure(FamilyApparentPower, 4);
        break;
    case 36:
        demandKind = 11;
        sourceCode = batolMeasure(FamilyCurrent, 4);
        break;
    default:
        enabled = false;
        break;
    }
    demandEnabled = enabled;
    // Counts through the codes, so those of the demand must stay consecutive, with MDI first and
    // NMDMX last.
    for (uint32_t code = BatolVars::kCodeMDI; code <= BatolVars::kCodeNMDMX; ++code)
        enableCode(code, enabled);
    if (enabled)
        takeMaxDemandFormat(sourceCode, BatolVars::kCodeMDI, BatolVars::kCodeNMDMX);
}

// Reads the serial number, the firmware, the type bits and the demand source in that order. With
// presenceOnly an answered serial read is enough, whatever the number. A wrong serial or type sets
// STATUS_OTHER_MODEL, while a failed read returns false without setting it here. hasAlarms and the
// demand are changed after the last read, so a failure on the way leaves both as they were.
bool XCDriverDeviceBATOL::identify(XCDriverConnection* line, bool presenceOnly) {
    uint32_t serial = 0;
    if (!readSerialNumber(line, 10000, serial, 1))
        return false;
    if (presenceOnly)
        return true;
    // Integer division keeps the three leading digits: 1174250000 / 10000000 = 117.
    if (serial / 10000000u != 117u) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    if (!readFirmwareNumber(line))
        return false;
    {
        // Let go at the end of this block, so that the mutex is not held during the reads that
        // follow.
        CSyncLock values(&driverMutex);
        if (!values.lock(0xFFFFFFFFu))
            return false;
        // Each quantity is disabled in its instantaneous, maximum and minimum form, k moving the
        // code one kind further per round.
        for (int kind = 0; kind < 3; ++kind) {
            const uint32_t k = kBatolKindStep * static_cast<uint32_t>(kind);
            // Up to 199 the distortions and the per-phase apparent powers go; up to 104 the
            // per-phase voltages, the other per-phase powers and power factors, the neutral
            // current and the ratios go as well. Firmware 104 thus loses both sets, 150 the first
            // and 200 neither.
            if (firmwareNumber <= 199) {
                for (int p : {1, 2, 3, 5}) {
                    enableCode(batolMeasure(FamilyDistortionA, p) + k, false);
                    enableCode(batolMeasure(FamilyDistortionV, p) + k, false);
                }
                for (int p = 1; p <= 3; ++p)
                    for (bool generated : {false, true})
                        enableCode(batolMeasure(FamilyApparentPower, p, generated) + k, false);
            }
            if (firmwareNumber <= 104) {
                for (int p = 1; p <= 3; ++p) {
                    enableCode(batolMeasure(FamilyVoltagePN, p) + k, false);
                    enableCode(batolMeasure(FamilyVoltagePP, p) + k, false);
                    for (int32_t family :
                         {FamilyActivePower, FamilyInductivePower, FamilyCapacitivePower, FamilyPowerFactor})
                        for (bool generated : {false, true})
                            enableCode(batolMeasure(family, p, generated) + k, false);
                }
                enableCode(batolMeasure(FamilyCurrent, 5) + k, false);
            }
        }
        if (firmwareNumber <= 104)
            for (int i = 0; i < 4; ++i)
                enableCode(batolTariff(kBatolRatioFamilies[i], kBatolRatioTariffs[i]), false);
    }
    XCModBusTransaction bits(40, 0);
    if (!readBitsWithRetry(bits, line, stationNumber, 10000, 96, 1, 1))
        return false;
    // Bits 10088 to 10095 are the last eight of the 96 read from 10000, so a shorter read would
    // not cover them.
    if (bits.getBitsValue(10088, 8) != 2) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    const bool alarmOutput = bits.isBitSetMsbFirst(10003);
    XCModBusTransaction demand(40, 0);
    if (!readRegistersWithRetry(demand, line, stationNumber, 1250, 2, 4, 1))
        return false;
    CSyncLock values(&driverMutex);
    if (!values.lock(0xFFFFFFFFu))
        return false;
    hasAlarms = alarmOutput;
    if (XCVSVariable* output = findVariable(L"DO1"))
        output->setEnabled(hasAlarms);
    takeDemandSource(static_cast<unsigned>(demand.getRegister(1250)));
    // The two lists differ in bit 3, which is left out when the device has no alarm output.
    if (hasAlarms)
        setSelectionFlagBits(0, 2, 3, 4, 5, 6, -1);
    else
        setSelectionFlagBits(0, 2, 4, 5, 6, -1);
    return true;
}

// ------------------------------------------------------------- poll cycle

const AnalyserReadStep* XCDriverDeviceBATOL::readSteps(int& count) const {
    if (newMap()) {
        count = BatolNewStepCount;
        return kBatolNewSteps;
    }
    count = BatolOldStepCount;
    return kBatolOldSteps;
}

// The device's own demand maximum is skipped with the fixed window, for which the driver publishes
// its held demand instead. The three blocks of per-phase apparent power, steps 17 to 19, need
// firmware 200.
bool XCDriverDeviceBATOL::stepVisited(int step) const {
    if (newMap()) {
        if (step == BatolNewDemandMax)
            return demandWindowFixed != 1;
        if (step >= BatolNewApparent)
            return firmwareNumber >= 200;
        return true;
    }
    return step != BatolOldDemandMax || demandWindowFixed != 1;
}

// Goes back to the start of the group. A measurement block has to be taken again from part 0,
// because that part leaves in phaseGenerated the sign that part 1 uses: step 4 leads back to 3.
int XCDriverDeviceBATOL::retryStep(int step) const {
    if (newMap())
        return batolGroupStart(kBatolNewGroups, sizeof kBatolNewGroups / sizeof kBatolNewGroups[0], step);
    return batolGroupStart(kBatolOldGroups, sizeof kBatolOldGroups / sizeof kBatolOldGroups[0], step);
}

int XCDriverDeviceBATOL::stepAfterNoExtreme(int step) const {
    // The rest of the block group is not read; the cycle goes on with the
    // next group.
    return newMap() ? step + 3 : step + 1;
}

// Logs a failed cost block, which is step 13 in the new map and 7 in the old one; for other steps
// nothing is done here.
void XCDriverDeviceBATOL::stepFailed(int step, int status) {
    if (step != (newMap() ? int{BatolNewCost} : int{BatolOldCost}))
        return;
    XCWString name = getName();
    logMessage(LogAlert, L"@ driver '%ls': error reading modbus COST block (returned %d)!", name.data(),
               status);
}

void XCDriverDeviceBATOL::splitBySign(uint32_t consumedCode, uint32_t generatedCode, double magnitude,
                                      bool generated, int kind) {
    // Both sides get a value each time, so the side not in use falls back to 0 and keeps no old
    // reading: a power of -3.2 gives consumed 0 and generated 3.2.
    const double consumed = generated ? 0.0 : magnitude;
    const double negative = generated ? magnitude : 0.0;
    if (kind == BatolInstant) {
        sampleCode(consumedCode, consumed);
        sampleCode(generatedCode, negative);
    } else {
        // The codes come in and go on as kind 0, unlike those given to sampleCode with + k. The
        // index is 0 for a maximum and 1 for a minimum; resolveExtremes takes up the held values
        // once both are there.
        holdExtreme(consumedCode, kind - 1, consumed);
        holdExtreme(generatedCode, kind - 1, negative);
    }
}

void XCDriverDeviceBATOL::decodeMeasureBlock(int part, int kind, int base,
                                             const XCModBusTransaction& answer) {
    // Goes into the codes for sampleCode. splitBySign gets the plain code and the kind instead, so
    // adding k there too would shift the code twice.
    const uint32_t k = kBatolKindStep * static_cast<uint32_t>(kind);
    auto u32 = [&](int offset) { return static_cast<double>(analyserU32(answer, base + offset)); };
    auto s32 = [&](int offset) { return static_cast<double>(analyserS32(answer, base + offset)); };
    // A ratio to the side of its phase's active power, the other side 0.
    auto ratio = [&](int32_t family, int phase, double value, bool generated) {
        sampleCode(batolMeasure(family, phase, false) + k, generated ? 0.0 : value);
        sampleCode(batolMeasure(family, phase, true) + k, generated ? value : 0.0);
    };
    if (part == 0) {
        for (int p = 1; p <= 3; ++p) {
            // Ten registers to a phase, two to a value: phase 2 has its voltage at 10, current at
            // 12, active power at 14, reactive power at 16 and power factor at 18.
            const int o = 10 * (p - 1);
            sampleCode(batolMeasure(FamilyVoltagePN, p) + k, u32(o) * 0.1);
            sampleCode(batolMeasure(FamilyCurrent, p) + k, u32(o + 2) * 0.001);
            const double power = s32(o + 4) * 0.001;
            const bool generated = power < 0.0;
            phaseGenerated[p - 1] = generated;
            const double reactive = s32(o + 6) * 0.001;
            // The side follows the sign of the active power for the reactive powers too. With P =
            // -2.0 and Q = -0.5 the phase gets 2.0 generated active and 0.5 generated capacitive,
            // and the other four values are 0.
            splitBySign(batolMeasure(FamilyActivePower, p), batolMeasure(FamilyActivePower, p, true),
                        std::fabs(power), generated, kind);
            // Q at or above 0 is inductive, below 0 capacitive.
            splitBySign(batolMeasure(FamilyInductivePower, p), batolMeasure(FamilyInductivePower, p, true),
                        reactive >= 0.0 ? reactive : 0.0, generated, kind);
            splitBySign(batolMeasure(FamilyCapacitivePower, p), batolMeasure(FamilyCapacitivePower, p, true),
                        reactive < 0.0 ? -reactive : 0.0, generated, kind);
            ratio(FamilyPowerFactor, p, s32(o + 8) * 0.01, generated);
        }
        // The totals have separate registers for inductive and capacitive power, so no sign
        // chooses between them and the magnitude is taken of each.
        const double power = s32(30) * 0.001;
        const bool generated = power < 0.0;
        // Index 3 is the three-phase total. Part 1 of the same kind takes the side of the apparent
        // power from it, so part 0 has to be decoded first.
        phaseGenerated[3] = generated;
        splitBySign(batolMeasure(FamilyActivePower, 4), batolMeasure(FamilyActivePower, 4, true),
                    std::fabs(power), generated, kind);
        splitBySign(batolMeasure(FamilyInductivePower, 4), batolMeasure(FamilyInductivePower, 4, true),
                    std::fabs(s32(32) * 0.001), generated, kind);
        splitBySign(batolMeasure(FamilyCapacitivePower, 4), batolMeasure(FamilyCapacitivePower, 4, true),
                    std::fabs(s32(34) * 0.001), generated, kind);
        ratio(FamilyCosPhi, 4, s32(36) * 0.01, generated);
        ratio(FamilyPowerFactor, 4, s32(38) * 0.01, generated);
    } else if (part == 1) {
        sampleCode(batolMeasure(FamilyFrequency, 4) + k, u32(0) * 0.1);
        for (int p = 1; p <= 3; ++p)
            sampleCode(batolMeasure(FamilyVoltagePP, p) + k, u32(2 * p) * 0.1);
        // The voltage distortions lie at offsets 8, 10 and 12, those of the current at 14, 16 and
        // 18. identify has disabled their variables on lower firmware.
        if (firmwareNumber >= 200)
            for (int p = 1; p <= 3; ++p) {
                sampleCode(batolMeasure(FamilyDistortionV, p) + k, u32(6 + 2 * p) * 0.1);
                sampleCode(batolMeasure(FamilyDistortionA, p) + k, u32(12 + 2 * p) * 0.1);
            }
        // Offsets 20 to 25 and 28 are passed over: in the instantaneous block they are registers
        // 40 + 20 = 60 to 65 and 68, the energies and the demand, which steps 9 and 11 read by
        // themselves.
        splitBySign(batolMeasure(FamilyApparentPower, 4), batolMeasure(FamilyApparentPower, 4, true),
                    std::fabs(s32(26) * 0.001), phaseGenerated[3], kind);
        sampleCode(batolMeasure(FamilyCurrent, 4) + k, u32(30) * 0.001);
        sampleCode(batolMeasure(FamilyCurrent, 5) + k, u32(32) * 0.001);
        // By now the maxima and the first two minimum parts have been decoded, so the held pairs
        // are complete. Part 2 carries voltages alone, which are never split.
        if (kind == BatolMinimum)
            resolveExtremes();
    } else {
        sampleCode(batolMeasure(FamilyVoltagePN, 4) + k, u32(4) * 0.1);
        sampleCode(batolMeasure(FamilyVoltagePP, 4) + k, u32(6) * 0.1);
    }
}

// The old map gives three-phase values and, for the current, the three phases as well. The last
// value starts at offset 24 and ends at 25, so the 26 registers read for the minimum are just
// enough.
void XCDriverDeviceBATOL::decodeLegacyBlock(int kind, int base, const XCModBusTransaction& answer) {
    const uint32_t k = kBatolKindStep * static_cast<uint32_t>(kind);
    auto u32 = [&](int offset) { return static_cast<double>(analyserU32(answer, base + offset)); };
    auto s32 = [&](int offset) { return static_cast<double>(analyserS32(answer, base + offset)); };
    sampleCode(batolMeasure(FamilyVoltagePN, 4) + k, u32(0) * 0.1);
    sampleCode(batolMeasure(FamilyVoltagePP, 4) + k, u32(2) * 0.1);
    sampleCode(batolMeasure(FamilyCurrent, 4) + k, u32(4) * 0.001);
    for (int p = 1; p <= 3; ++p)
        sampleCode(batolMeasure(FamilyCurrent, p) + k, u32(4 + 2 * p) * 0.001);
    sampleCode(batolMeasure(FamilyFrequency, 4) + k, u32(12) * 0.1);
    const double power = s32(14) * 0.001;
    const bool generated = power < 0.0;
    const int32_t families[4] = {FamilyActivePower, FamilyInductivePower, FamilyCapacitivePower,
                                 FamilyApparentPower};
    // Reads offsets 14, 16, 18 and 20. The sign of the first, the active power, sets the side for
    // the four of them.
    for (int i = 0; i < 4; ++i)
        splitBySign(batolMeasure(families[i], 4), batolMeasure(families[i], 4, true),
                    std::fabs(s32(14 + 2 * i) * 0.001), generated, kind);
    const double cosPhi = s32(22) * 0.01, factor = s32(24) * 0.01;
    sampleCode(batolMeasure(FamilyCosPhi, 4) + k, generated ? 0.0 : cosPhi);
    sampleCode(batolMeasure(FamilyCosPhi, 4, true) + k, generated ? cosPhi : 0.0);
    sampleCode(batolMeasure(FamilyPowerFactor, 4) + k, generated ? 0.0 : factor);
    sampleCode(batolMeasure(FamilyPowerFactor, 4, true) + k, generated ? factor : 0.0);
    if (kind == BatolMinimum)
        resolveExtremes();
}

// Makes tariff 0 the sum of tariffs 1 and 2 for each energy and side. It is called after tariff 2
// has been sampled; earlier, the sum would mix readings of two cycles. A variable that is not
// found counts as 0.
void XCDriverDeviceBATOL::sumTariffEnergies() {
    for (int32_t family : kBatolEnergyFamilies)
        for (bool generated : {false, true}) {
            double total = 0.0;
            for (int tariff = 1; tariff <= 2; ++tariff) {
                double value = 0.0;
                if (XCVSVariable* v = findVariableByCode(batolEnergy(family, tariff, generated)))
                    v->getValueDouble(value);
                total += value;
            }
            sampleCode(batolEnergy(family, 0, generated), total);
        }
}

void XCDriverDeviceBATOL::decodeStep(int step, const XCModBusTransaction& answer) {
    const bool current = newMap();
    // The address comes from the row that was read, so the answer must belong to this step and the
    // map must not have changed in between.
    const int base = (current ? kBatolNewSteps : kBatolOldSteps)[step].address;
    auto u32 = [&](int reg) { return static_cast<double>(analyserU32(answer, reg)); };
    if (!current) {
        switch (step) {
        case BatolOldEnergies1:
        case BatolOldEnergies2: {
            // Step 3 is tariff 1 and step 4 tariff 2. For tariff 2, i = 5 is the generated
            // inductive energy in register 30050 + 10 = 30060.
            const int tariff = step - BatolOldEnergies1 + 1;
            for (int i = 0; i < 8; ++i)
                sampleCode(batolEnergy(kBatolEnergyFamilies[i % 4], tariff, i >= 4),
                           u32(base + 2 * i) * 0.001);
            if (tariff == 2)
                sumTariffEnergies();
            return;
        }
        case BatolOldDemand:
        case BatolOldDemandMax:
            // The registers are read even without a demand; nothing is then taken from them.
            if (demandEnabled)
                feedDemandRows(answer, base, kBatolDemand, 1, step == BatolOldDemandMax,
                               demandWindowFixed == 1);
            return;
        case BatolOldCost:
            for (const BatolCostCell& c : kBatolCostCells)
                sampleCode(batolTariff(c.family, c.tariff), u32(base + c.oldOffset) * c.scale);
            return;
        case BatolOldOutput:
            // DO1 is the first of the five bits read.
            if (XCVSVariable* v = findVariable(L"DO1"))
                v->setValueDoubleAlias(answer.getBitsValueModbusOrder(0, 1));
            return;
        case BatolOldTariff:
            sampleCode(BatolVars::kCodeACTIVETARIFF, answer.getRegister(5000));
            return;
        default:
            // Steps 0 to 2 are left, where the step is also the kind.
            decodeLegacyBlock(step, base, answer);
            return;
        }
    }
    if (step < BatolNewEnergies1) {
        // Three parts to a kind: step 7 gives part 1 of kind 2, the second block of the minima.
        decodeMeasureBlock(step % 3, step / 3, base, answer);
        return;
    }
    switch (step) {
    case BatolNewEnergies1:
        // Registers 60, 62 and 64 hold three of the four energies of tariff 1. The apparent energy
        // follows at 94 in the next step.
        for (int i = 0; i < 3; ++i)
            sampleCode(batolEnergy(kBatolEnergyFamilies[i], 1, false), u32(60 + 2 * i) * 0.001);
        return;
    case BatolNewEnergies2:
        sampleCode(batolEnergy(FamilyApparentEnergy, 1, false), u32(94) * 0.001);
        for (int i = 0; i < 4; ++i)
            sampleCode(batolEnergy(kBatolEnergyFamilies[i], 1, true), u32(96 + 2 * i) * 0.001);
        // For i = 6 the family is 6 % 4 = 2, capacitive, on the generated side, in register 108 +
        // 12 = 120.
        for (int i = 0; i < 8; ++i)
            sampleCode(batolEnergy(kBatolEnergyFamilies[i % 4], 2, i >= 4), u32(108 + 2 * i) * 0.001);
        sumTariffEnergies();
        return;
    case BatolNewDemand:
    case BatolNewDemandMax:
        if (demandEnabled)
            feedDemandRows(answer, base, kBatolDemand, 1, step == BatolNewDemandMax, demandWindowFixed == 1);
        return;
    case BatolNewCost:
        for (const BatolCostCell& c : kBatolCostCells)
            sampleCode(batolTariff(c.family, c.tariff), u32(base + c.newOffset) * c.scale);
        return;
    case BatolNewRatios:
        for (int i = 0; i < 4; ++i)
            sampleCode(batolTariff(kBatolRatioFamilies[i], kBatolRatioTariffs[i]),
                       answer.getRegister(5010 + i) * 0.001);
        return;
    case BatolNewOutput:
        if (XCVSVariable* v = findVariable(L"DO1"))
            v->setValueDoubleAlias(answer.getBitsValueModbusOrder(0, 1));
        return;
    case BatolNewTariff:
        sampleCode(BatolVars::kCodeACTIVETARIFF, answer.getRegister(5000));
        return;
    default: {
        // The per-phase apparent powers of one kind, consumed side only.
        const uint32_t k = kBatolKindStep * static_cast<uint32_t>(step - BatolNewApparent);
        // In step 18, the maxima, phase 3 lies at 410 + 4 = 414. The value goes in with its sign,
        // as no side is chosen here.
        for (int p = 1; p <= 3; ++p)
            sampleCode(batolMeasure(FamilyApparentPower, p) + k,
                       analyserS32(answer, base + 2 * (p - 1)) * 0.001);
        return;
    }
    }
}

bool XCDriverDeviceBATOL::sendPendingCommands(XCDriverConnection* line) {
    if (demandEnabled)
        return sendRecordResets(line, kBatolResets);
    // Without a demand the device has no demand to reset: a demand reset
    // asked for waits until it has one again.
    const bool demandWaits = resetMaxDemandPending.exchange(false);
    const bool sent = sendRecordResets(line, kBatolResets);
    // The flag is put back if it was up before but never cleared here, so a request that arrives
    // during the sending is kept.
    if (demandWaits)
        resetMaxDemandPending = true;
    return sent;
}

// ----------------------------------------------------------- forced values

bool XCDriverDeviceBATOL::writeForcedRatios(XCDriverConnection* line) {
    XCVSVariable* ratios[4] = {};
    bool forced[4] = {};
    double values[4] = {};
    bool any = false;
    {
        // The forced values are gathered under the mutex, which is let go before the line is used.
        CSyncLock lock(&driverMutex);
        if (!lock.lock(0xFFFFFFFFu))
            return false;
        for (int i = 0; i < 4; ++i) {
            ratios[i] = findVariableByCode(batolTariff(kBatolRatioFamilies[i], kBatolRatioTariffs[i]));
            if (!ratios[i] || !ratios[i]->hasForcedValue())
                continue;
            // A ratio that identify has disabled cannot be written; dropping its forced value
            // keeps it from being tried again each time.
            if (!ratios[i]->getEnabled()) {
                ratios[i]->clearForcedValue();
                continue;
            }
            ratios[i]->getForcedDouble(values[i]);
            forced[i] = any = true;
        }
    }
    // Nothing to write counts as success, so writePendingValues does not ask for another try.
    if (!any)
        return true;
    std::vector<uint16_t> block;
    XCModBusTransaction t(40, 0);
    // The four ratios are written back as one block, so their present words are read first and
    // those not forced go back unchanged.
    if (!readRegistersWithRetry(t, line, stationNumber, 5010, 4, 4, 1))
        return false;
    for (int i = 0; i < 4; ++i) {
        uint16_t word = static_cast<uint16_t>(t.getRegister(5010 + i));
        if (forced[i]) {
            // Thousandths, rounded: 0.7 is 700, where a truncation of the
            // binary 0.7 / 0.001 gives 699.
            const double scaled = std::round(values[i] / 0.001);
            // Held to what a register can carry: 70.0 scales to 70000 and is written as 65535, and
            // a negative value as 0.
            word = static_cast<uint16_t>(scaled < 0.0 ? 0.0 : (scaled > 65535.0 ? 65535.0 : scaled));
        }
        block.push_back(word);
    }
    // On failure the forced values stay set, so the next try finds them again.
    if (!writeSetupRegisters(line, 5010, block))
        return false;
    CSyncLock lock(&driverMutex);
    if (lock.lock(0xFFFFFFFFu))
        for (int i = 0; i < 4; ++i)
            if (forced[i])
                ratios[i]->clearForcedValue();
    return true;
}

int XCDriverDeviceBATOL::writePendingValues(XCDriverConnection* line) {
    const bool ratios = writeForcedRatios(line);
    XCVSVariable* output = findVariable(L"DO1");
    // Without DO1 the row holds code 0, but the count given to writeForcedRows is then 0 and the
    // row is not used.
    const AnalyserOutputCoil outputs[1] = {{output ? output->getCode() : 0u, 0}};
    const AnalyserForcedRegister tariff[1] = {{BatolVars::kCodeACTIVETARIFF, 5000, 1.0}};
    const int others = writeForcedRows(line, outputs, output ? 1 : 0, tariff, 1, nullptr, 0);
    // A failed ratio write raises the pending flag again and gives 0, even where the other values
    // have gone out, so that the ratios get another try.
    if (ratios)
        return others;
    setPendingWrites(true);
    return 0;
}

// -------------------------------------------------------------- store tick

void XCDriverDeviceBATOL::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    items.push_back({1, 320, -1.0});
    items.push_back({1, 321, -3.0});
    items.push_back({1, 392, 1.0});
    items.push_back({1, 393, -3.0});
    // This item is in the header only with a demand, so switching the demand on or off changes the
    // header. applyDemandSetup backs up the current file for that reason.
    if (demandEnabled)
        items.push_back({0, 391, static_cast<double>(demandKind.load())});
    items.push_back({1, 495, -2.0});
}

bool XCDriverDeviceBATOL::snapshotValue(XCVSVariable* variable, double& value) {
    const uint32_t code = variable->getCode();
    // MDI and NMDI are taken from the demand the driver holds, not from the variable. Without a
    // demand there is no value to give, hence false.
    if (code == BatolVars::kCodeMDI || code == BatolVars::kCodeNMDI) {
        if (!demandEnabled)
            return false;
        return heldDemandValue(kBatolDemand, 1, code, value);
    }
    return XCDriverDeviceAnalyser::snapshotValue(variable, value);
}

void XCDriverDeviceBATOL::beforeStoreTime() {
    // The fixed window alone needs the held demand published before the record. With the other
    // window this does nothing, and afterStoredPeriod asks for a reset instead.
    if (!demandEnabled || demandWindowFixed != 1)
        return;
    CSyncLock values(&driverMutex);
    if (values.lock(0xFFFFFFFFu))
        publishHeldDemand(kBatolDemand, 1);
}

void XCDriverDeviceBATOL::afterStoredPeriod() {
    // True just with a demand and the window that is not fixed: there the device's own maximum is
    // read, and it has to start afresh once a period is stored.
    askRecordResets(demandEnabled && demandWindowFixed == 0);
}

// Gives -1 both when the code has no variable and when the variable has no store information.
int XCDriverDeviceBATOL::getStoreCode(uint32_t code) const {
    XCVSVariable* v = findVariableByCode(code);
    XCVSStoreInfo* store = v ? v->getStoreInfo() : nullptr;
    return store ? store->getStoreCode() : -1;
}

// Goes through the variables one by one and gives the first whose store code matches. The wide
// result leaves room for -1 beside the full range of unsigned 32-bit codes.
int64_t XCDriverDeviceBATOL::findCodeByStoreCode(int recordCode) {
    for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it) {
        XCVSStoreInfo* store = it->second ? it->second->getStoreInfo() : nullptr;
        if (store && store->getStoreCode() == recordCode)
            return it->first;
    }
    return -1;
}

// -------------------------------------------------------------- unit set-up

uint32_t XCDriverDeviceBATOL::blockSize() const {
    return kBatolKindStep;
}

const AnalyserUnitEntry* XCDriverDeviceBATOL::unitEntries(size_t& count) const {
    // Built at the first call and kept until the program ends, so the pointer handed out stays
    // valid.
    static const std::vector<AnalyserUnitEntry> entries = batolUnitTable();
    count = entries.size();
    return entries.data();
}

void XCDriverDeviceBATOL::conditionalUnitCodes(const AnalyserUnitEntry& entry,
                                               std::vector<uint32_t>& codes) const {
    if (!demandEnabled)
        return;
    const XCWString name(entry.name);
    const int kind = demandKind;
    // The demand codes belong to the unit of what is measured: kind 11 puts them with the
    // currents, kinds 12 and 45 with the powers. A new kind in takeDemandSource needs its place
    // here as well.
    if ((name.equals(L"A") && kind == 11) || (name.equals(L"AP-VA") && (kind == 12 || kind == 45)))
        for (uint32_t code = BatolVars::kCodeMDI; code <= BatolVars::kCodeNMDMX; ++code)
            codes.push_back(code);
}

const AnalyserHistoryTable* XCDriverDeviceBATOL::historyTable() const {
    // Built once, like the unit table. It takes the same kind step and the same code makers as the
    // decoding, so both use the same codes.
    static const AnalyserHistoryTable table = {
        kBatolKindStep, {}, batolCounterRows(), {}, 999999999.0, {{999999999.0, 1.0}},
    };
    return &table;
}

// ------------------------------------------------------- speed and station

int XCDriverDeviceBATOL::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    return setAnalyserBaudRate(line, newStation, speedCode);
}

namespace {

// The broadcast that gives a new station: the serial (two registers), then
// the station in the high byte and 1 for 19200 bauds in the low byte.
void batolSerialFrame(uint32_t serial, int station, int speedCode, std::vector<uint8_t>& bytes) {
    // Serial 1170000000 with station 5 and speed code 14 gives the bytes 45 BC C8 80 05 01 in
    // hexadecimal.
    bytes = {static_cast<uint8_t>(serial >> 24), static_cast<uint8_t>(serial >> 16),
             static_cast<uint8_t>(serial >> 8),  static_cast<uint8_t>(serial),
             static_cast<uint8_t>(station),      static_cast<uint8_t>(speedCode == 14 ? 1 : 0)};
}

// The speed codes offered: 14 sets the last byte of the frame to 1, 13 leaves it 0. The 2 in
// setupStationFromSerial is the length of this list.
const int kBatolSerialSpeeds[] = {13, 14};

} // namespace

int XCDriverDeviceBATOL::setupStationFromSerial(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                                XmlDocument* document) {
    static const AnalyserSerialStation row = {L"BATOL", kBatolSerialSpeeds, 2, 3000, &batolSerialFrame};
    return setupStationBySerial(line, progress, document, row);
}

int XCDriverDeviceBATOL::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    // Type 31 goes straight to XCDriverDevice, past the analyser class. The station is set by
    // serial number only if that answers REQUEST_UNSUPPORTED; any other result is passed on.
    if (type != 31)
        return XCDriverDeviceAnalyser::deviceRequest(line, type, progress, document);
    const int base = XCDriverDevice::deviceRequest(line, type, progress, document);
    if (base != REQUEST_UNSUPPORTED)
        return base;
    return setupStationFromSerial(line, progress, document);
}

// ------------------------------------------------- demand set-up and files

bool XCDriverDeviceBATOL::backupCurrentStdFile() {
    // False means that nothing is stored or that no path could be made. A file that does not exist
    // yet gives true, as there is nothing to put aside.
    if (!storeEnabled)
        return false;
    wchar_t path[1024];
    // Emptied first, so that a buffer left untouched by getDataFilePath is seen as no path.
    path[0] = 0;
    XCDateTime now;
    now.setToNowUtc();
    getDataFilePath(path, 1024, now, kStdKind);
    if (!path[0])
        return false;
    const XCWString file(path);
    // Whether or not a record waits: the file's header no longer matches
    // what the next record will hold.
    if (!dataFileExists(file))
        return true;
    return XCStdFile::backupFile(file);
}

void XCDriverDeviceBATOL::applyDemandSetup(const XmlDocument* document) {
    // Before identification there is nothing to adapt, since identify reads the source from the
    // device itself.
    if (needsIdentification() || !document || !document->getRoot())
        return;
    // Starts at 0, which takeDemandSource takes as no demand, in case the parse puts nothing in.
    unsigned source = 0;
    parseSetupNumber(document->getRoot(), L"setup/maxDemand/varCode", AnalyserU16, 0, source);
    bool changed = false;
    {
        CSyncLock values(&driverMutex);
        if (!values.lock(0xFFFFFFFFu))
            return;
        const bool before = demandEnabled;
        takeDemandSource(source);
        changed = before != demandEnabled;
    }
    // The mutex taken above has been let go by now, so the file work does not hold up others that
    // wait for the values.
    if (changed)
        backupCurrentStdFile();
}
