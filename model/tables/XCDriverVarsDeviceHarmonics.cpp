// The harmonic variables of analysers: the harmonic set per phase and the
// individual harmonic orders of currents and voltages.
#include "model/tables/XCDriverVarsDevice.h"

#include <algorithm>

#include "model/tables/BuilderParts.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

// Phase index of the neutral. The loops run from 1 to 5 and skip 4, so only 1, 2, 3 and 5 can
// yield variables.
const int32_t kNeutral = 5;
// The harmonics flag of the variable-information answers.
const int32_t kFlagHarmonics = 7;
// The highest harmonic order a table holds.
const int32_t kMaxOrder = 63;

} // namespace

// What differs between the current and the voltage harmonics, so that both share the same two
// builder methods. The set fields feed addHarmonicSet; the order fields and code bases feed
// addHarmonicOrders.
struct XCDriverVarsDevice::HarmonicFamily {
    wchar_t letter; // 'A' currents, 'V' voltages
    int32_t setFamily;
    int32_t setTextId;
    int32_t neutralSetTextId;
    int32_t orderFamily;
    // Applies to order 1 only; higher orders and the sets are added with unit 9.
    int32_t fundamentalUnit;
    int32_t orderTextIds[2];        // order 1, other orders
    int32_t neutralOrderTextIds[2]; // order 1, other orders
    int32_t stdCodeBase;            // orders 1 to 50: base + 50 (p - 1) + (o - 1)
    // The order offset still counts from 1 here, so the base lies 50 below the first code used:
    // with 3050, phase 1 order 51 gets 3100.
    int32_t highStdCodeBase;        // orders 51 to 63: base + 13 (p - 1) + (o - 1)
    // The neutral is a single series, so its two bases take only the order offset and no phase
    // stride.
    int32_t neutralStdCodeBase;
    int32_t neutralHighStdCodeBase;
};

// Adds one variable per selected phase that stands for the whole harmonic set, named for example
// ARMA1 for currents of phase 1 or ARMVN for the neutral voltage. The order slot of its packed
// code stays 0, and no standard code is passed.
void XCDriverVarsDevice::addHarmonicSet(const HarmonicFamily& f, int32_t phaseFlags, int32_t decimals) {
    for (int32_t p = 1; p <= kNeutral; ++p) {
        // Index 4 is passed over even when phaseFlags selects it.
        if (p == 4 || !isSelected(phaseFlags, p))
            continue;
        TextDescription description;
        if (p == kNeutral)
            description.id(f.neutralSetTextId);
        else
            description.id(f.setTextId).text(" ").text(phaseSuffix(p));
        XCVSVariable* variable = addBuiltVariable(
            packStructuredCode(0, p, 0, 0, 0, 0, 0, f.setFamily),
            p == kNeutral ? VariableName(L"ARM%lcN", f.letter) : VariableName(L"ARM%lc%d", f.letter, p),
            description.c_str(), XCVSValue::TypeDOUBLE, AggregationSamples, 9, 0, decimals);
        // The flag can only be set on a variable that was really added, hence the null check.
        if (variable)
            setFlagList(*variable, {kFlagHarmonics});
    }
}

// Adds one variable per selected phase and harmonic order, phase by phase with orders ascending.
// Order 1 takes its own text, unit and decimals; the others share a second group. An orderCount of
// 0 or less adds nothing.
void XCDriverVarsDevice::addHarmonicOrders(const HarmonicFamily& f, int32_t phaseFlags, int32_t orderCount,
                                           int32_t fundamentalDecimals, int32_t orderDecimals, bool store) {
    // The cap also protects the standard codes: orders 51 to 63 fill exactly the 13 codes reserved
    // per phase, so order 64 of phase 1 would get the code of order 51 of phase 2.
    const int32_t orders = std::min(orderCount, kMaxOrder);
    for (int32_t p = 1; p <= kNeutral; ++p) {
        if (p == 4 || !isSelected(phaseFlags, p))
            continue;
        const bool neutral = p == kNeutral;
        for (int32_t o = 1; o <= orders; ++o) {
            const int32_t* textIds = neutral ? f.neutralOrderTextIds : f.orderTextIds;
            TextDescription description;
            description.param(textIds[o == 1 ? 0 : 1], o);
            if (!neutral)
                description.text(" ").text(phaseSuffix(p));
            // Two code ranges are needed because the first has room for just 50 orders per phase.
            // For currents of phase 2, order 5 gives 650 + 50 + 4 = 704, while order 55 gives 3050
            // + 13 + 54 = 3117.
            int32_t stdCode;
            if (neutral)
                stdCode = o <= 50 ? f.neutralStdCodeBase + (o - 1) : f.neutralHighStdCodeBase + (o - 1);
            else
                stdCode = o <= 50 ? f.stdCodeBase + 50 * (p - 1) + (o - 1)
                                  : f.highStdCodeBase + 13 * (p - 1) + (o - 1);
            // The order is part of the packed code, which keeps the orders of one phase apart. The
            // name carries it too: order 5 of phase 2 is ARM5A2 for currents, and on the neutral
            // ARM5AN.
            addStandardVariable(packStructuredCode(0, p, 0, 0, 0, 0, o, f.orderFamily),
                                neutral ? VariableName(L"ARM%d%lcN", o, f.letter)
                                        : VariableName(L"ARM%d%lc%d", o, f.letter, p),
                                description.c_str(), XCVSValue::TypeDOUBLE, AggregationAverage,
                                o == 1 ? f.fundamentalUnit : 9, 0,
                                o == 1 ? fundamentalDecimals : orderDecimals, store, StoreQuality, stdCode);
        }
    }
}

// The table is built once, on the first call, and lives until the program ends, so the returned
// reference stays valid.
const XCDriverVarsDevice::HarmonicFamily& XCDriverVarsDevice::currentHarmonics() {
    static const HarmonicFamily f = {L'A',
                                     FamilyCurrentHarmonicSet,
                                     809,
                                     33927,
                                     FamilyCurrentHarmonic,
                                     2,
                                     {819, 814},
                                     {33924, 33926},
                                     650,
                                     3050,
                                     1950,
                                     3183};
    return f;
}

// With these bases the phase voltages use codes 500 to 649, ending right before the currents at
// 650; a changed base must not run into a neighbouring range.
const XCDriverVarsDevice::HarmonicFamily& XCDriverVarsDevice::voltageHarmonics() {
    static const HarmonicFamily f = {L'V',
                                     FamilyVoltageHarmonicSet,
                                     808,
                                     33928,
                                     FamilyVoltageHarmonic,
                                     1,
                                     {818, 813},
                                     {33923, 33925},
                                     500,
                                     3810,
                                     1900,
                                     3120};
    return f;
}

// Covers the current sets only; the voltage sets need a separate call to
// addVoltageHarmonicVariables.
void XCDriverVarsDevice::addHarmonicVariables(int32_t phaseFlags, int32_t decimals) {
    addHarmonicSet(currentHarmonics(), phaseFlags, decimals);
}

void XCDriverVarsDevice::addVoltageHarmonicVariables(int32_t phaseFlags, int32_t decimals) {
    addHarmonicSet(voltageHarmonics(), phaseFlags, decimals);
}

void XCDriverVarsDevice::addCurrentHarmonicPhaseVariables(int32_t phaseFlags, int32_t orderCount,
                                                          int32_t fundamentalDecimals, int32_t orderDecimals,
                                                          bool store) {
    addHarmonicOrders(currentHarmonics(), phaseFlags, orderCount, fundamentalDecimals, orderDecimals, store);
}

void XCDriverVarsDevice::addVoltageHarmonicPhaseVariables(int32_t phaseFlags, int32_t orderCount,
                                                          int32_t fundamentalDecimals, int32_t orderDecimals,
                                                          bool store) {
    addHarmonicOrders(voltageHarmonics(), phaseFlags, orderCount, fundamentalDecimals, orderDecimals, store);
}
