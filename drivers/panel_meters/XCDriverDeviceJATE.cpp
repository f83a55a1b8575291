/*
 * Polls a Modbus energy meter whose two inputs either select a tariff or work as digital inputs.
 * identifyModel asks the meter for that mode and enables or disables variable codes to match;
 * during the poll stepVisited skips blocks by those same codes and decodeStep turns the answers
 * into samples. The enabled codes thus carry the mode from identification to polling, and they are
 * switched here under driverMutex. The decimals of the pulse counts are atomics, filled at
 * identification and used for scaling. The other methods mostly hand out constant tables for
 * set-up, units and history.
 */
#include "drivers/panel_meters/XCDriverDeviceJATE.h"

#include <cmath>

#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/panel_meters/XCDriverVarsDeviceJATE.h"
#include "foundation/sys/CSyncLock.h"

namespace {

// The first codes of the tariff blocks, six apart: 6 to 11, 12 to 17 and 18 to 23. identifyModel,
// decodeStep and historyTable compute codes from this spacing.
const uint32_t kJateAET1 = 6;
const uint32_t kJateAET2 = 12;
const uint32_t kJateAET3 = 18;
const uint32_t kJatePAE = XCDriverVarsDeviceJATE::kCodePartial;
const uint32_t kJateTariff = XCDriverVarsDeviceJATE::kCodeActiveTariff;
const uint32_t kJateDO1 = XCDriverVarsDeviceJATE::kCodeDO1;
const uint32_t kJateDI1 = XCDriverVarsDeviceJATE::kCodeDI1;
const uint32_t kJateC1 = XCDriverVarsDeviceJATE::kCodeC1;

// The totals, the three tariffs, the partial counters, the pulse counts,
// the outputs and the inputs.
const AnalyserReadStep kJateSteps[] = {
    {4, 0, 12, 0, false},  {4, 12, 12, 0, false}, {4, 24, 12, 0, false}, {4, 36, 12, 0, false},
    {4, 48, 12, 0, false}, {4, 60, 4, 0, false},  {1, 0, 8, 0, false},   {1, 20, 2, 0, false},
};
// A step's place in the array is the number that stepVisited and decodeStep switch on, so moving
// or inserting a step means renumbering both.
const int kJateStepCount = sizeof(kJateSteps) / sizeof(kJateSteps[0]);

// A tariff block in the meter's order (A, NA, I, NC, NI, C) onto the codes
// AETn, IETn, CETn, NAETn, NCETn, NIETn.
const uint32_t kJateTariffOrder[6] = {0, 3, 1, 4, 5, 2};

const AnalyserIdentity kJateIdentity = {10000, 1010000000u, 1019999999u, 10000, 96};

const PulseMeterCodeText kJateWorkingMode[] = {{0, L"DIGITALS"}, {1, L"TARIFFS"}};
const PulseMeterCodeText kJateInputMode[] = {{0, L"PULSES"}};
const PulseMeterCodeText kJateDirection[] = {{0, L"UP"}};

// In each block of six codes the active energies stand at offsets 0 and 3, such as 6 and 9 in the
// first tariff; the other four go under CE-IE. Five blocks give 10 and 20 codes.
const AnalyserUnitEntry kJateUnits[] = {
    {L"AE", false, {}, {0, 6, 12, 18, 3, 9, 15, 21, kJatePAE, kJatePAE + 3}},
    {L"CE-IE", false, {}, {1,
                           8,
                           14,
                           20,
                           2,
                           7,
                           13,
                           19,
                           4,
                           10,
                           16,
                           22,
                           5,
                           11,
                           17,
                           23,
                           kJatePAE + 1,
                           kJatePAE + 2,
                           kJatePAE + 4,
                           kJatePAE + 5}},
};

} // namespace

// Zero decimals divide a pulse count by 1 until identifyModel has read the meter's setting.
XCDriverDeviceJATE::XCDriverDeviceJATE()
    : XCDriverDevicePulseMeter(new XCDriverVarsDeviceJATE(), kJatePAE, kJateDO1), input1Decimals(0),
      input2Decimals(0) {}

XCDriverDeviceJATE::~XCDriverDeviceJATE() {}

const AnalyserIdentity& XCDriverDeviceJATE::identity() const {
    return kJateIdentity;
}

// Returns false at the first read or lock that fails; codes switched before that stay switched.
// The lock is taken only around the code changes, so it is not held while waiting for the line.
bool XCDriverDeviceJATE::identifyModel(XCDriverConnection* line) {
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, 1117, 1, 4, 1))
        return false;
    const bool tariffs = t.getRegister(1117) != 0;
    if (tariffs) {
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return false;
        // With the inputs selecting the tariff, neither their states nor their counts are
        // variables. The decimals are not read either, because step 5 is then skipped.
        for (uint32_t code : {kJateDI1, kJateDI1 + 1, kJateC1, kJateC1 + 1})
            enableCode(code, false);
        for (uint32_t code = kJateAET1; code < kJateAET3 + 6; ++code)
            enableCode(code, true);
        enableCode(kJateTariff, true);
        return true;
    }
    // Both modes are read before any code changes, so a failure here leaves the earlier selection
    // whole.
    unsigned modes[2] = {0, 0};
    for (int n = 0; n < 2; ++n) {
        // Each input owns four registers, 1118 to 1121 and 1122 to 1125, with the mode first and
        // the decimals last.
        const int address = 1118 + 4 * n;
        if (!readRegistersWithRetry(t, line, stationNumber, address, 1, 4, 1))
            return false;
        modes[n] = static_cast<unsigned>(t.getRegister(address));
    }
    {
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return false;
        // Disabling these codes also makes the poll skip steps 1 to 3 and decode the inputs as
        // states.
        for (uint32_t code = kJateAET1; code < kJateAET3 + 6; ++code)
            enableCode(code, false);
        enableCode(kJateTariff, false);
    }
    for (int n = 0; n < 2; ++n) {
        const bool counting = modes[n] == 0;
        if (counting) {
            // The decimals are stored before the count's code is enabled, so that no count is
            // sampled with an outdated divisor.
            const int address = 1121 + 4 * n;
            if (!readRegistersWithRetry(t, line, stationNumber, address, 1, 4, 1))
                return false;
            (n == 0 ? input1Decimals : input2Decimals) = t.getRegister(address);
        }
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return false;
        // An input has exactly one of its two codes enabled: the count for mode 0, the state for
        // any other mode.
        enableCode(kJateDI1 + static_cast<uint32_t>(n), !counting);
        enableCode(kJateC1 + static_cast<uint32_t>(n), counting);
    }
    return true;
}

// ------------------------------------------------------------------ poll

const AnalyserReadStep* XCDriverDeviceJATE::readSteps(int& count) const {
    count = kJateStepCount;
    return kJateSteps;
}

// The first code of a tariff block stands for the whole block, since identifyModel switches all
// tariff codes together.
bool XCDriverDeviceJATE::stepVisited(int step) const {
    switch (step) {
    case 1:
        return codeEnabled(kJateAET1);
    case 2:
        return codeEnabled(kJateAET2);
    case 3:
        return codeEnabled(kJateAET3);
    case 4:
        return codeEnabled(kJatePAE);
    case 5:
        // One read brings both counts, so it is needed as soon as either input counts; decodeStep
        // then checks each code by itself.
        return codeEnabled(kJateC1) || codeEnabled(kJateC1 + 1);
    case 6:
        return outputCount.load() > 0;
    // Steps 0 and 7, the totals and the inputs, are read in both modes.
    default:
        return true;
    }
}

void XCDriverDeviceJATE::decodeStep(int step, const XCModBusTransaction& a) {
    switch (step) {
    case 0:
        decodeEnergyBlock(a, {0, 0, kTotalsOrder});
        break;
    case 1:
    case 2:
    case 3:
        // Register and code both follow from the step: step 2 starts at register 24 and code 12,
        // step 3 at register 36 and code 18.
        decodeEnergyBlock(a, {12 * step, kJateAET1 + 6 * static_cast<uint32_t>(step - 1), kJateTariffOrder});
        break;
    case 4:
        decodeEnergyBlock(a, {48, kJatePAE, kTotalsOrder});
        break;
    case 5:
        // A raw count of 12345 with 2 decimals becomes 123.45.
        for (uint32_t n = 0; n < 2; ++n)
            if (codeEnabled(kJateC1 + n))
                sampleCode(kJateC1 + n,
                           analyserU32(a, 60 + 2 * static_cast<int>(n)) /
                               std::pow(10.0, (n == 0 ? input1Decimals : input2Decimals).load()));
        break;
    case 6:
        decodeOutputs(a);
        break;
    case 7: {
        // An input that is off reads active.
        const double first = a.getBit(20) ? 0.0 : 1.0;
        const double second = a.getBit(21) ? 0.0 : 1.0;
        // The enabled tariff codes tell that the inputs form a two-bit number, the first input
        // being the high bit. Bit 20 clear and bit 21 set give 1 and 0, so the tariff value is 2.
        if (codeEnabled(kJateAET1)) {
            sampleCode(kJateTariff, 2.0 * first + second);
            break;
        }
        if (codeEnabled(kJateDI1))
            sampleCode(kJateDI1, first);
        if (codeEnabled(kJateDI1 + 1))
            sampleCode(kJateDI1 + 1, second);
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------- set-up

const std::vector<PulseMeterSetupItem>& XCDriverDeviceJATE::setupItems() const {
    // Built once, on the first call, and then shared; callers get a reference to the same list,
    // with the shared items ahead of the meter's own.
    static const std::vector<PulseMeterSetupItem> items = [] {
        std::vector<PulseMeterSetupItem> all = sharedSetupItems();
        const std::vector<PulseMeterSetupItem> inputs = {
            {1117, 1, L"inputs", L"workingMode", kJateWorkingMode, 2, L"TARIFFS", 0, false},
            {1118, 1, L"inputs/input1", L"mode", kJateInputMode, 1, L"STATUS", 1, false},
            {1119, 2, L"inputs/input1", L"numPulses", nullptr, 0, nullptr, 0, true},
            {1121, 1, L"inputs/input1", L"decimals", nullptr, 0, nullptr, 0, false},
            {1122, 1, L"inputs/input2", L"mode", kJateInputMode, 1, L"STATUS", 1, false},
            {1123, 2, L"inputs/input2", L"numPulses", nullptr, 0, nullptr, 0, true},
            {1125, 1, L"inputs/input2", L"decimals", nullptr, 0, nullptr, 0, false},
            {1126, 1, L"information", L"currentDirection", kJateDirection, 1, L"DOWN", 1, false},
        };
        all.insert(all.end(), inputs.begin(), inputs.end());
        return all;
    }();
    return items;
}

void XCDriverDeviceJATE::fixedSetupWrites(std::vector<PulseMeterWrite>& writes) const {
    // Address, register count and value: the four entries cover 1100 to 1105 without a gap.
    writes.push_back({1100, 2, 1});
    writes.push_back({1102, 1, 1});
    writes.push_back({1103, 2, 1});
    writes.push_back({1105, 1, 5});
}

// ------------------------------------------------------- records and units

const AnalyserUnitEntry* XCDriverDeviceJATE::unitEntries(size_t& count) const {
    count = sizeof(kJateUnits) / sizeof(kJateUnits[0]);
    return kJateUnits;
}

const AnalyserHistoryTable* XCDriverDeviceJATE::historyTable() const {
    static const AnalyserHistoryTable table = [] {
        // The counters wrap after 9,999,999: one that went down from
        // above 98 % of it rolled over.
        AnalyserHistoryTable t = {0, {}, {}, {}, 9999999.0};
        // Per energy (A, C, I, NA, NC, NI): the total and the three
        // tariffs, with their readings at the start (from 24) and the end
        // (from 48) of the period in groups of four.
        const uint32_t totals[6] = {0, 1, 2, 3, 4, 5};
        const uint32_t firstTariff[6] = {6, 8, 7, 9, 10, 11};
        for (uint32_t e = 0; e < 6; ++e)
            for (uint32_t t4 = 0; t4 < 4; ++t4) {
                // For energy C (e = 1) in the second tariff (t4 = 2) the counter is 8 + 6 = 14,
                // its start reading 24 + 4 + 2 = 30 and its end reading 54. The starts fill codes
                // 24 to 47 and the ends 48 to 71.
                const uint32_t counter = t4 == 0 ? totals[e] : firstTariff[e] + 6 * (t4 - 1);
                t.counters.push_back({counter, 24 + 4 * e + t4, 48 + 4 * e + t4});
            }
        // The pulse counts follow the same pattern in pairs: two counters, two start readings, two
        // end readings.
        for (uint32_t n = 0; n < 2; ++n)
            t.counters.push_back({kJateC1 + n, kJateC1 + 2 + n, kJateC1 + 4 + n});
        return t;
    }();
    return &table;
}
