// Energies, partial energies, cost, CO2 and time per tariff, their ratios,
// battery capacity and the maximum demand of current of device tables.
#include "model/tables/XCDriverVarsDevice.h"

#include <algorithm>

#include "model/tables/BuilderParts.h"
#include "model/tables/SelectionFlagChecks.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

namespace {

const int32_t kDouble = XCVSValue::TypeDOUBLE;

// The samples of a counter: the counter itself, its value at the beginning
// and at the end of the period, its increment and its absolute value.
const wchar_t* const kSampleWords[] = {L"", L"B", L"E", L"INC", L"ABS"};
// Runs parallel to kSampleWords: entry i is the aggregation of the sample whose name suffix is
// entry i there, so both arrays must keep the same order and length.
const int32_t kSampleAggregations[] = {AggregationDifferential, AggregationFirst, AggregationLast,
                                       AggregationDifferential, AggregationLast};

// The description part of a sample: nothing for the counter itself.
void addSamplePart(TextDescription& description, int32_t sample) {
    // Samples 2 to 4 share one text, so only the name suffix E, INC or ABS tells those three from
    // each other.
    if (sample > 0)
        description.text(" ").id(sample == 1 ? 34452 : 34453);
}

// Texts of the balance in cost, CO2 and time descriptions.
int32_t balanceTextId(int32_t balance) {
    // The loops here pass 0 for consumed and 1 for generated; anything but 1 gets the second text.
    return balance == 1 ? 35075 : 35076;
}

// The flags of a counter sample: samples other than the counter itself are
// report columns only, never stored.
void setSampleFlags(XCVSVariable& variable, int32_t sample, bool store, int32_t stdCode, bool forceable) {
    // For samples 1 to 4 the store, stdCode and forceable arguments are ignored, so callers may
    // pass them without testing the sample first.
    if (sample != 0)
        setFlagList(variable, {5, 6});
    else
        setBuiltFlags(variable, store, StoreEnergy, stdCode, forceable);
}

} // namespace

// ---- energies ----

struct XCDriverVarsDevice::EnergyFamily {
    // Stands in the name between the balance prefix and the phase digit.
    const wchar_t* word;
    // Last argument of the packed code; it keeps families apart where phase, tariff, contract and
    // balance are equal.
    int32_t family;
    int32_t unit;
    int32_t textIds[2]; // consumed, generated
    bool checked;       // phase and balance flags are checked; contracts, extra flags and forceable apply
    // Proposes the record code. It is a plain function pointer, so a lambda put here cannot
    // capture anything. It is called for every sample, but the result counts only for sample 0.
    int32_t (*stdCode)(int32_t p, int32_t tariff, int32_t contract, int32_t balance);
};

// Walks sample, balance, phase, contract and tariff, nested in that order, and asks for one
// variable per selected combination; the nesting fixes the order of creation. Ranges are
// inclusive, and one whose first value exceeds its last adds nothing. Samples 0 and 1, one
// balance, one phase, contract 0 and tariffs 0 to 3 make 2 x 4 = 8 variables.
void XCDriverVarsDevice::addEnergyFamily(const EnergyFamily& f, int32_t phaseFlags, int32_t balanceFlags,
                                         int32_t sampleFlags, int32_t firstTariff, int32_t lastTariff,
                                         int32_t firstContract, int32_t lastContract, int32_t decimals,
                                         bool store, const XCVSFlagSet& extraFlags, bool phaseInDescription,
                                         bool forceable) {
    // The checks come before the first variable is added. The apparent and reactive families skip
    // them.
    if (f.checked) {
        checkPhaseFlags(phaseFlags);
        checkBalanceFlags(balanceFlags);
    }
    // Both ends are capped, not just the last: tariffs 0 to 12 become 0 to 9, while 11 to 12
    // become 9 to 9 and still add tariff 9.
    firstTariff = std::min(firstTariff, 9);
    lastTariff = std::min(lastTariff, 9);
    firstContract = std::min(firstContract, 3);
    lastContract = std::min(lastContract, 3);
    for (int32_t i = 0; i <= 4; ++i) {
        if (!isSelected(sampleFlags, i))
            continue;
        for (int32_t s = 0; s <= 1; ++s) {
            if (!isSelected(balanceFlags, s))
                continue;
            // Phases count from 1, so bit 0 of the phase flags has no effect. The record code
            // functions treat phase 4 apart from 1 to 3.
            for (int32_t p = 1; p <= 4; ++p) {
                if (!isSelected(phaseFlags, p))
                    continue;
                for (int32_t k = firstContract; k <= lastContract; ++k) {
                    for (int32_t l = firstTariff; l <= lastTariff; ++l) {
                        TextDescription description;
                        description.id(f.textIds[s]);
                        if (phaseInDescription)
                            description.spaced(phaseSuffix(p));
                        description.spaced(contractWord(k)).spaced(tariffWord(l));
                        addSamplePart(description, i);
                        // The sample field has two bits: the absolute sample
                        // packs like the counter itself.
                        XCVSVariable* variable = addBuiltVariable(
                            packVariableCode(1, 0, p, l, k, s, i, 0, f.family),
                            VariableName(L"%ls%ls%ls%ls%ls%ls", balancePrefix(s), f.word, phaseDigit(p),
                                         contractWordW(k), tariffWordW(l), kSampleWords[i]),
                            description.c_str(), kDouble, kSampleAggregations[i], f.unit, 3, decimals);
                        // Without a variable there is nothing to flag, and the walk goes on with
                        // the next combination.
                        if (!variable)
                            continue;
                        setSampleFlags(*variable, i, store, f.stdCode(p, l, k, s), forceable);
                        // Extra flags go to every sample, not only to the counter, and are applied
                        // after the sample's own flags.
                        if (extraFlags.any())
                            variable->setFlags(extraFlags);
                    }
                }
            }
        }
    }
}

namespace {

// Store codes of active (0), inductive (1) and capacitive (2) energies.
int32_t meterStdCode(int32_t index, int32_t p, int32_t l, int32_t k, int32_t s) {
    // A contract above 0 is tested first, so it also decides for phase 4. The ranges start at
    // 10000 for active, 12000 for inductive and 14000 for capacitive, with 1000 more for
    // generated.
    if (k > 0)
        return 10000 + 2000 * index + 1000 * s + 5 * (p - 1) + 3 * (k - 1) + 10 * l;
    // Phase 4 takes eight codes per tariff: slots 0 to 2 consumed, 4 to 6 generated. Tariff 9
    // starts at 2000 + 64 = 2064, and tariff 0 follows all of them at 2072. Slots 3 and 7 are left
    // to apparentStdCode.
    if (p == 4)
        return l == 0 ? 2072 + index + 4 * s : 2000 + index + 4 * s + 8 * (l - 1);
    // Each phase has 100 codes, ten per tariff, with tariff 0 in the last ten. Generated inductive
    // energy of phase 2 and tariff 3 gives 3200 + 1 + 5 + 20 + 100 = 3326.
    return l == 0 ? 3290 + index + 5 * s + 100 * (p - 1)
                  : 3200 + index + 5 * s + 10 * (l - 1) + 100 * (p - 1);
}

// The contract parameter has no name because addApparentEnergyVariables fixes the contract range
// at 0 to 0.
int32_t apparentStdCode(int32_t p, int32_t l, int32_t, int32_t s) {
    // Fills slots 3 and 7 of the eight codes per tariff that meterStdCode uses: tariff 1 gives
    // 2003 consumed and 2007 generated.
    if (p == 4)
        return l == 0 ? 2075 + 4 * s : 2003 + 4 * s + 8 * (l - 1);
    // Uses the fifth slot of each group of five, next to the meter energies in slots 0 to 2 and
    // the reactive energy in slot 3.
    return l == 0 ? 3294 + 5 * s + 100 * (p - 1) : 3204 + 5 * s + 10 * (l - 1) + 100 * (p - 1);
}

int32_t reactiveStdCode(int32_t p, int32_t l, int32_t, int32_t s) {
    // Phase 4 does not share the 2000 block: its codes run in pairs from 3150 for tariff 1 to 3167
    // for tariff 9, and tariff 0 closes the run with 3168 and 3169.
    if (p == 4)
        return l == 0 ? 3168 + s : 3150 + s + 2 * (l - 1);
    // Single phases do join the meter scheme, in slot 3 of five: generated energy of phase 1 and
    // tariff 2 gives 3203 + 5 + 10 = 3218.
    return l == 0 ? 3293 + 5 * s + 100 * (p - 1) : 3203 + 5 * s + 10 * (l - 1) + 100 * (p - 1);
}

} // namespace

void XCDriverVarsDevice::addActiveEnergyVariables(int32_t phaseFlags, int32_t balanceFlags,
                                                  int32_t sampleFlags, int32_t firstTariff,
                                                  int32_t lastTariff, int32_t firstContract,
                                                  int32_t lastContract, int32_t decimals, bool store,
                                                  const XCVSFlagSet& extraFlags, bool phaseInDescription,
                                                  bool forceable) {
    // Built on the first call and reused afterwards. The lambda fixes the index that selects
    // active energy in meterStdCode; the other two meter energies differ from this table in word,
    // family, unit, texts and that index.
    static const EnergyFamily f = {
        L"AE", FamilyActiveEnergy,
        10,    {24500, 207},
        true,  [](int32_t p, int32_t l, int32_t k, int32_t s) { return meterStdCode(0, p, l, k, s); }};
    addEnergyFamily(f, phaseFlags, balanceFlags, sampleFlags, firstTariff, lastTariff, firstContract,
                    lastContract, decimals, store, extraFlags, phaseInDescription, forceable);
}

void XCDriverVarsDevice::addInductiveEnergyVariables(int32_t phaseFlags, int32_t balanceFlags,
                                                     int32_t sampleFlags, int32_t firstTariff,
                                                     int32_t lastTariff, int32_t firstContract,
                                                     int32_t lastContract, int32_t decimals, bool store,
                                                     const XCVSFlagSet& extraFlags, bool phaseInDescription,
                                                     bool forceable) {
    // Index 1 shifts each phase and tariff code one above the active energy's.
    static const EnergyFamily f = {
        L"IE", FamilyInductiveEnergy,
        11,    {167, 210},
        true,  [](int32_t p, int32_t l, int32_t k, int32_t s) { return meterStdCode(1, p, l, k, s); }};
    addEnergyFamily(f, phaseFlags, balanceFlags, sampleFlags, firstTariff, lastTariff, firstContract,
                    lastContract, decimals, store, extraFlags, phaseInDescription, forceable);
}

void XCDriverVarsDevice::addCapacitiveEnergyVariables(int32_t phaseFlags, int32_t balanceFlags,
                                                      int32_t sampleFlags, int32_t firstTariff,
                                                      int32_t lastTariff, int32_t firstContract,
                                                      int32_t lastContract, int32_t decimals, bool store,
                                                      const XCVSFlagSet& extraFlags, bool phaseInDescription,
                                                      bool forceable) {
    // Index 2 is the last one meterStdCode has room for, since the next slot belongs to other
    // families.
    static const EnergyFamily f = {
        L"CE", FamilyCapacitiveEnergy,
        12,    {168, 213},
        true,  [](int32_t p, int32_t l, int32_t k, int32_t s) { return meterStdCode(2, p, l, k, s); }};
    addEnergyFamily(f, phaseFlags, balanceFlags, sampleFlags, firstTariff, lastTariff, firstContract,
                    lastContract, decimals, store, extraFlags, phaseInDescription, forceable);
}

void XCDriverVarsDevice::addApparentEnergyVariables(int32_t phaseFlags, int32_t balanceFlags,
                                                    int32_t sampleFlags, int32_t firstTariff,
                                                    int32_t lastTariff, int32_t decimals, bool store,
                                                    bool phaseInDescription) {
    // With checked false no flag checks run; the call below also fixes contract 0, no extra flags
    // and not forceable.
    static const EnergyFamily f = {L"VAE", FamilyApparentEnergy, 15, {32234, 32245}, false, apparentStdCode};
    addEnergyFamily(f, phaseFlags, balanceFlags, sampleFlags, firstTariff, lastTariff, 0, 0, decimals, store,
                    XCVSFlagSet(), phaseInDescription, false);
}

void XCDriverVarsDevice::addReactiveEnergyVariables(int32_t phaseFlags, int32_t balanceFlags,
                                                    int32_t sampleFlags, int32_t firstTariff,
                                                    int32_t lastTariff, int32_t decimals, bool store,
                                                    bool phaseInDescription) {
    // The same limits hold as for apparent energy, and reactiveStdCode relies on them by ignoring
    // the contract.
    static const EnergyFamily f = {L"RE", FamilyReactiveEnergy, 19, {35509, 38326}, false, reactiveStdCode};
    addEnergyFamily(f, phaseFlags, balanceFlags, sampleFlags, firstTariff, lastTariff, 0, 0, decimals, store,
                    XCVSFlagSet(), phaseInDescription, false);
}

// ---- partial energies ----

struct XCDriverVarsDevice::PartialFamily {
    // Follows the letter P and the balance prefix in the name.
    const wchar_t* word;
    int32_t family;
    int32_t unit;
    int32_t textIds[2];
};

// Adds one variable per balance, phase and tariff, with no contracts and no samples. Unlike the
// full energies, the phase text is part of each description, and nothing is stored.
void XCDriverVarsDevice::addPartialFamily(const PartialFamily& f, int32_t phaseFlags, int32_t balanceFlags,
                                          int32_t firstTariff, int32_t lastTariff, int32_t decimals) {
    firstTariff = std::min(firstTariff, 9);
    lastTariff = std::min(lastTariff, 9);
    for (int32_t i = 0; i <= 1; ++i) {
        if (!isSelected(balanceFlags, i))
            continue;
        for (int32_t j = 1; j <= 4; ++j) {
            if (!isSelected(phaseFlags, j))
                continue;
            for (int32_t k = firstTariff; k <= lastTariff; ++k) {
                TextDescription description;
                description.id(f.textIds[i]).text(" ").text(phaseSuffix(j)).spaced(tariffWord(k));
                // packStructuredCode takes value type, phase, tariff, contract, balance, sample,
                // index and family, in that order. All arguments are integers, so a swapped pair
                // would compile and give another code. The final false, 0 and -1 mean not stored,
                // without a record code.
                addStandardVariable(
                    packStructuredCode(0, j, k, 0, i, 0, 0, f.family),
                    VariableName(L"P%ls%ls%ls%ls", balancePrefix(i), f.word, phaseDigit(j), tariffWordW(k)),
                    description.c_str(), kDouble, AggregationDifferential, f.unit, 3, decimals, false, 0, -1);
            }
        }
    }
}

void XCDriverVarsDevice::addPartialEnergyVariables(int32_t phaseFlags, int32_t balanceFlags,
                                                   int32_t firstTariff, int32_t lastTariff,
                                                   int32_t decimals) {
    // The four partial groups differ only in this table; the temporary lives until the call
    // returns, which is as long as addPartialFamily needs it.
    addPartialFamily({L"AE", FamilyPartialActiveEnergy, 10, {24525, 33864}}, phaseFlags, balanceFlags,
                     firstTariff, lastTariff, decimals);
}

void XCDriverVarsDevice::addPartialInductiveEnergyVariables(int32_t phaseFlags, int32_t balanceFlags,
                                                            int32_t firstTariff, int32_t lastTariff,
                                                            int32_t decimals) {
    addPartialFamily({L"IE", FamilyPartialInductiveEnergy, 11, {33863, 33866}}, phaseFlags, balanceFlags,
                     firstTariff, lastTariff, decimals);
}

void XCDriverVarsDevice::addPartialCapacitiveEnergyVariables(int32_t phaseFlags, int32_t balanceFlags,
                                                             int32_t firstTariff, int32_t lastTariff,
                                                             int32_t decimals) {
    addPartialFamily({L"CE", FamilyPartialCapacitiveEnergy, 12, {33861, 33865}}, phaseFlags, balanceFlags,
                     firstTariff, lastTariff, decimals);
}

void XCDriverVarsDevice::addPartialReactiveEnergyVariables(int32_t phaseFlags, int32_t balanceFlags,
                                                           int32_t firstTariff, int32_t lastTariff,
                                                           int32_t decimals) {
    addPartialFamily({L"RE", FamilyPartialReactiveEnergy, 19, {35516, 38330}}, phaseFlags, balanceFlags,
                     firstTariff, lastTariff, decimals);
}

// ---- CO2, cost and time per tariff ----

namespace {

// Both markers are negative to stay apart from the unit codes in the tables below.
const int32_t kUnitKgCO2 = -2; // the user unit "KgCO2", set after creation
const int32_t kUnitOfCaller = -1;

} // namespace

struct XCDriverVarsDevice::TariffFamily {
    const wchar_t* word;
    int32_t family;
    int32_t textId;
    int32_t unit; // kUnitKgCO2, kUnitOfCaller or a unit code
    int32_t unitsFactor;
    // For CO2 and cost the generated codes lie below the consumed ones; for time they lie above.
    int32_t stdCodeBase[2]; // consumed, generated; tariff k adds k - 1
};

// Same walk as the energies but without phase and contract: sample, then balance, then tariff.
// Only sample 0 can be stored.
void XCDriverVarsDevice::addTariffFamily(const TariffFamily& f, int32_t balanceFlags, int32_t sampleFlags,
                                         int32_t firstTariff, int32_t lastTariff, int32_t decimals,
                                         bool store, int32_t unit) {
    firstTariff = std::min(firstTariff, 9);
    lastTariff = std::min(lastTariff, 9);
    // Turns the markers into a unit usable at creation: the caller's for time, a plain 0 for CO2
    // until the user unit replaces it, and the family's own code otherwise.
    const int32_t createUnit = f.unit == kUnitOfCaller ? unit : f.unit == kUnitKgCO2 ? 0 : f.unit;
    for (int32_t i = 0; i <= 4; ++i) {
        if (!isSelected(sampleFlags, i))
            continue;
        for (int32_t j = 0; j <= 1; ++j) {
            if (!isSelected(balanceFlags, j))
                continue;
            for (int32_t k = firstTariff; k <= lastTariff; ++k) {
                TextDescription description;
                description.id(f.textId).text(" - ").id(balanceTextId(j)).spaced(tariffWord(k));
                addSamplePart(description, i);
                XCVSVariable* variable = addBuiltVariable(
                    packStructuredCode(0, 0, k, 0, j, i, 0, f.family),
                    VariableName(L"%ls%ls%ls%ls", balancePrefix(j), f.word, tariffWordW(k), kSampleWords[i]),
                    description.c_str(), kDouble, kSampleAggregations[i], createUnit, f.unitsFactor,
                    decimals);
                if (!variable)
                    continue;
                // Overrides the 0 given at creation. Without this step the CO2 variables would
                // keep unit 0.
                if (f.unit == kUnitKgCO2)
                    variable->setUnits(getUserUnitCode(XCWString(L"KgCO2")));
                // A record code is claimed only for a stored counter; otherwise -1 is passed and
                // nothing is claimed. For consumed cost in tariff 2 the code asked for is 3912 + 2
                // - 1 = 3913.
                if (i != 0)
                    setFlagList(*variable, {5, 6});
                else
                    setBuiltFlags(*variable, store, StoreIO,
                                  store ? claimRecordCode(variable->getCode(), f.stdCodeBase[j] + k - 1)
                                        : -1);
            }
        }
    }
}

void XCDriverVarsDevice::addTariffVariables(int32_t balanceFlags, int32_t sampleFlags, int32_t firstTariff,
                                            int32_t lastTariff, int32_t decimals, bool store) {
    // The trailing 0 is the caller's unit, which has no effect here because the family's unit is
    // not kUnitOfCaller.
    addTariffFamily({L"KGCO2", FamilyKgCO2, 38133, kUnitKgCO2, 3, {3904, 3900}}, balanceFlags, sampleFlags,
                    firstTariff, lastTariff, decimals, store, 0);
}

void XCDriverVarsDevice::addCostVariables(int32_t balanceFlags, int32_t sampleFlags, int32_t firstTariff,
                                          int32_t lastTariff, int32_t decimals, bool store) {
    addTariffFamily({L"COST", FamilyCost, 25010, 14, 0, {3912, 3908}}, balanceFlags, sampleFlags, firstTariff,
                    lastTariff, decimals, store, 0);
}

void XCDriverVarsDevice::addTimeVariables(int32_t balanceFlags, int32_t sampleFlags, int32_t firstTariff,
                                          int32_t lastTariff, int32_t decimals, bool store, int32_t unit) {
    // The one tariff family that takes its unit from the caller, so the unit argument matters
    // here.
    addTariffFamily({L"TIME", FamilyTime, 666, kUnitOfCaller, 0, {3916, 3920}}, balanceFlags, sampleFlags,
                    firstTariff, lastTariff, decimals, store, unit);
}

// Builds the CO2 or the cost ratios, chosen by kgCO2, one per balance and tariff. They take the
// last value as aggregation and are never stored.
void XCDriverVarsDevice::addRatioFamily(bool kgCO2, int32_t balanceFlags, int32_t firstTariff,
                                        int32_t lastTariff, int32_t decimals, bool forceable) {
    firstTariff = std::min(firstTariff, 9);
    lastTariff = std::min(lastTariff, 9);
    // Looked up once before the loops and handed to the creation call directly, unlike
    // addTariffFamily, which sets the user unit on each finished variable.
    const int32_t unit = kgCO2 ? getUserUnitCode(XCWString(L"KgCO2")) : 14;
    for (int32_t j = 0; j <= 1; ++j) {
        if (!isSelected(balanceFlags, j))
            continue;
        for (int32_t k = firstTariff; k <= lastTariff; ++k) {
            TextDescription description;
            description.id(kgCO2 ? 38250 : 38251).text(" - ").id(balanceTextId(j)).spaced(tariffWord(k));
            addStandardVariable(
                packStructuredCode(0, 0, k, 0, j, 0, 0, kgCO2 ? FamilyRatioKgCO2 : FamilyRatioCost),
                VariableName(L"%ls%ls%ls", balancePrefix(j), kgCO2 ? L"RKGCO2" : L"RCOST", tariffWordW(k)),
                description.c_str(), kDouble, AggregationLast, unit, kgCO2 ? 3 : 0, decimals, false, 0, -1,
                forceable);
        }
    }
}

void XCDriverVarsDevice::addRatioKgCO2Variables(int32_t balanceFlags, int32_t firstTariff, int32_t lastTariff,
                                                int32_t decimals, bool forceable) {
    addRatioFamily(true, balanceFlags, firstTariff, lastTariff, decimals, forceable);
}

void XCDriverVarsDevice::addRatioCostVariables(int32_t balanceFlags, int32_t firstTariff, int32_t lastTariff,
                                               int32_t decimals, bool forceable) {
    addRatioFamily(false, balanceFlags, firstTariff, lastTariff, decimals, forceable);
}

// ---- battery capacity and maximum demand of current ----

void XCDriverVarsDevice::addCapacityVariables(int32_t balanceFlags, int32_t decimals, bool store) {
    // At most two variables result, one per balance, with no phase or tariff in name or code.
    for (int32_t s = 0; s <= 1; ++s) {
        if (!isSelected(balanceFlags, s))
            continue;
        TextDescription description;
        description.id(38680).text(" - ").id(s == 1 ? 38115 : 35651);
        // The record codes are 3988 for consumed and 3989 for generated, and are passed whether or
        // not store is set.
        addStandardVariable(packStructuredCode(0, 0, 0, 0, s, 0, 0, FamilyCapacity),
                            VariableName(L"%lsCAPACITY", balancePrefix(s)), description.c_str(), kDouble,
                            AggregationLast, 22, 0, decimals, store, StoreEnergy, 3988 + s);
    }
}

// Adds the demand of current for value types 1 and 2, per phase, contract and tariff. Type 2 gets
// an extra text and the plain maximum as aggregation. There is no balance, so that field of the
// code stays 0.
void XCDriverVarsDevice::addMaxDemandVariables(int32_t typeFlags, int32_t phaseFlags, int32_t firstTariff,
                                               int32_t lastTariff, int32_t firstContract,
                                               int32_t lastContract, int32_t decimals, bool store) {
    firstTariff = std::min(firstTariff, 9);
    lastTariff = std::min(lastTariff, 9);
    firstContract = std::min(firstContract, 3);
    lastContract = std::min(lastContract, 3);
    for (int32_t i = 1; i <= 2; ++i) {
        if (!isSelected(typeFlags, i))
            continue;
        for (int32_t j = 1; j <= 4; ++j) {
            if (!isSelected(phaseFlags, j))
                continue;
            for (int32_t k = firstContract; k <= lastContract; ++k) {
                for (int32_t l = firstTariff; l <= lastTariff; ++l) {
                    TextDescription description;
                    description.id(33931);
                    if (i == 2)
                        description.text(" ").id(338);
                    description.text(" ").text(phaseSuffix(j)).spaced(contractWord(k)).spaced(tariffWord(l));
                    // Computed ahead of the creation call because claiming a record code needs the
                    // variable's code as well.
                    const uint32_t code = packStructuredCode(i, j, l, k, 0, 0, 0, FamilyDemandCurrent);
                    // A contract decides first, then tariff 0, then the other tariffs. Tariff 0
                    // gives 972 to 975 for phases 1 to 4. In tariff 1 phase 4 comes first with
                    // 2082, and phases 1 to 3 follow with 2083 to 2085.
                    int32_t stdCode;
                    if (k > 0)
                        stdCode = 16000 + 5 * (j - 1) + 3 * (k - 1) + 10 * l;
                    else if (l == 0)
                        stdCode = 971 + j;
                    else
                        stdCode = 2082 + 7 * (l - 1) + (j <= 3 ? j : 0);
                    // Only the instantaneous value goes into the data file.
                    const bool stored = store && i == 1;
                    // A variable that is not stored still passes its proposed code, but claims
                    // nothing with it.
                    addStandardVariable(code,
                                        VariableName(L"MDA%ls%ls%ls%ls", valueTypeSuffix(i), phaseDigit(j),
                                                     contractWordW(k), tariffWordW(l)),
                                        description.c_str(), kDouble,
                                        i == 1 ? AggregationMaxDemand : AggregationMax, 2, 0, decimals,
                                        stored, StoreIO, stored ? claimRecordCode(code, stdCode) : stdCode);
                }
            }
        }
    }
}
