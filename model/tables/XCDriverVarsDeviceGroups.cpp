// The structured groups of device tables: quality factors per value type and
// phase, digital and analog I/O, counters, reset commands, quadrants and the
// maximum demand of powers.
#include "model/tables/XCDriverVarsDevice.h"

#include <algorithm>

#include "model/tables/BuilderParts.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

// ---- per value type and phase ----

struct XCDriverVarsDevice::KindPhaseGroup {
    const wchar_t* prefix;
    int32_t family;
    int32_t textIds[3];   // by value type 1 to 3
    int32_t secondTextId; // 0: none; otherwise " - " and this text before the phase
    int32_t unit;
    // When true, all three value types are averaged; when false, each takes the aggregation that
    // belongs to its value type.
    bool averageForEveryKind;
    // Gets a kind and a phase that both lie in 1 to 3, which is what lets the functions below
    // index three-entry arrays with kind - 1.
    int32_t (*stdCode)(int32_t kind, int32_t phase);
};

// Adds one quality variable per selected value type and phase, all kept under StoreQuality. The
// group supplies words, texts and codes, so a new factor needs only a table like the ones below.
void XCDriverVarsDevice::addKindPhaseGroup(const KindPhaseGroup& g, int32_t kinds, int32_t phases,
                                           int32_t decimals, bool store) {
    for (int32_t kind = 1; kind <= 3; ++kind) {
        if (!isSelected(kinds, kind))
            continue;
        // Stops at phase 3, so a phase 4 bit is ignored here, unlike in the demand groups.
        for (int32_t phase = 1; phase <= 3; ++phase) {
            if (!isSelected(phases, phase))
                continue;
            TextDescription description;
            description.id(g.textIds[kind - 1]);
            if (g.secondTextId != 0)
                description.text(" - ").id(g.secondTextId);
            description.text(" ").text(phaseSuffix(phase));
            // The phase is printed as a plain number, so kind 1 and phase 2 of CFA gives the
            // prefix, the value type suffix and then 2. The record code is passed even when store
            // is false.
            addStandardVariable(packStructuredCode(kind, phase, 0, 0, 0, 0, 0, g.family),
                                VariableName(L"%ls%ls%d", g.prefix, valueTypeSuffix(kind), phase),
                                description.c_str(), XCVSValue::TypeDOUBLE,
                                g.averageForEveryKind ? AggregationAverage : valueTypeAggregation(kind),
                                g.unit, 0, decimals, store, StoreQuality, g.stdCode(kind, phase));
        }
    }
}

void XCDriverVarsDevice::addCfaVariables(int32_t kinds, int32_t phases, int32_t decimals, bool store) {
    static const KindPhaseGroup g = {
        L"CFA", 67, {34330, 34331, 34332}, 24510, 0, false, [](int32_t k, int32_t p) {
            // Kinds lie 100 apart and phases 1 apart: kind 2 and phase 3 gives 1083 + 100 + 2 =
            // 1185.
            return 1083 + 100 * (k - 1) + (p - 1);
        }};
    addKindPhaseGroup(g, kinds, phases, decimals, store);
}

void XCDriverVarsDevice::addCfvVariables(int32_t kinds, int32_t phases, int32_t decimals, bool store) {
    static const KindPhaseGroup g = {
        L"CFV", 66, {34330, 34331, 34332}, 24560, 0, false, [](int32_t k, int32_t p) {
            // Same spacing as for CFA from a lower start: kind 1 gives 1061 to 1063, kind 2 gives
            // 1161 to 1163.
            return 1061 + 100 * (k - 1) + (p - 1);
        }};
    addKindPhaseGroup(g, kinds, phases, decimals, store);
}

void XCDriverVarsDevice::addKfaVariables(int32_t kinds, int32_t phases, int32_t decimals, bool store) {
    static const KindPhaseGroup g = {
        L"KFA", 65, {34327, 34328, 34329}, 0, 0, false, [](int32_t k, int32_t p) {
            // Here the steps are the other way round: the phase moves the code by 100 and the kind
            // picks the base. Kind 3 and phase 2 gives 1065 + 100 = 1165.
            static const int32_t base[] = {1029, 1064, 1065};
            return base[k - 1] + 100 * (p - 1);
        }};
    addKindPhaseGroup(g, kinds, phases, decimals, store);
}

void XCDriverVarsDevice::addPstVariables(int32_t kinds, int32_t phases, int32_t decimals, bool store) {
    static const KindPhaseGroup g = {L"PST", 69, {34335, 39804, 39805}, 0, 9, true, [](int32_t k, int32_t p) {
                                         // The kinds have no even spacing, hence the array. Each
                                         // base starts three consecutive codes, one per phase: 63
                                         // to 65, 2385 to 2387 and 2388 to 2390.
                                         static const int32_t base[] = {63, 2385, 2388};
                                         return base[k - 1] + (p - 1);
                                     }};
    addKindPhaseGroup(g, kinds, phases, decimals, store);
}

void XCDriverVarsDevice::addFwaVariables(int32_t kinds, int32_t phases, int32_t decimals, bool store) {
    // Averaged for every kind, as PST is. Kind 3 and phase 1 gives the code 182 + 200 = 382.
    static const KindPhaseGroup g = {
        L"FWA", 71, {34333, 35199, 35200}, 0, 17, true, [](int32_t k, int32_t p) {
            return 182 + 100 * (k - 1) + (p - 1);
        }};
    addKindPhaseGroup(g, kinds, phases, decimals, store);
}

// ---- per value type only ----

struct XCDriverVarsDevice::KindGroup {
    const wchar_t* prefix;
    int32_t family;
    int32_t textIds[3];
    // Code of kind 1; kinds 2 and 3 add 100 and 200.
    int32_t stdCodeBase;
};

// The variant without phases: at most three variables, with the phase field of the code left at 0
// and the values kept under StoreSpecial.
void XCDriverVarsDevice::addKindGroup(const KindGroup& g, int32_t kinds, int32_t decimals, bool store) {
    for (int32_t kind = 1; kind <= 3; ++kind) {
        if (!isSelected(kinds, kind))
            continue;
        // The temporary TextDescription lives until the end of this full expression, so its
        // c_str() stays valid during the call. Splitting the expression would need a named
        // description.
        addStandardVariable(packStructuredCode(kind, 0, 0, 0, 0, 0, 0, g.family),
                            VariableName(L"%ls%ls", g.prefix, valueTypeSuffix(kind)),
                            TextDescription().id(g.textIds[kind - 1]).c_str(), XCVSValue::TypeDOUBLE,
                            valueTypeAggregation(kind), 0, 0, decimals, store, StoreSpecial,
                            g.stdCodeBase + 100 * (kind - 1));
    }
}

void XCDriverVarsDevice::addKaaVariables(int32_t kinds, int32_t decimals, bool store) {
    // The four groups have neighbouring bases, 1041 to 1044, and the step of 100 per kind keeps
    // them from meeting: KAA ends at 1244.
    addKindGroup({L"KAA", 58, {33907, 33919, 33920}, 1044}, kinds, decimals, store);
}

void XCDriverVarsDevice::addKdaVariables(int32_t kinds, int32_t decimals, bool store) {
    addKindGroup({L"KDA", 57, {33907, 33919, 33920}, 1043}, kinds, decimals, store);
}

void XCDriverVarsDevice::addKavVariables(int32_t kinds, int32_t decimals, bool store) {
    addKindGroup({L"KAV", 56, {33906, 33917, 33918}, 1042}, kinds, decimals, store);
}

void XCDriverVarsDevice::addKdvVariables(int32_t kinds, int32_t decimals, bool store) {
    addKindGroup({L"KDV", 55, {33905, 33915, 33916}, 1041}, kinds, decimals, store);
}

// ---- indexed inputs and outputs ----

// Name: prefix, value-type word, index, tail. The value types walked are
// the caller's kinds for the analog groups and one fixed value type (bit of
// kinds) for the others.
struct XCDriverVarsDevice::IndexedGroup {
    const wchar_t* prefix;
    // Set for the mode and state groups, where it keeps their names apart from the plain input or
    // output with the same prefix and index.
    const wchar_t* tail;
    int32_t family;
    int32_t maxIndex;       // 0: not clamped
    // Groups with a single value type fill only the first entry, which serves both value type 0
    // and value type 1.
    int32_t textIds[3];     // by value type 1 to 3; [0] for value type 0
    int32_t trailingTextId; // 0: none; otherwise " - " and this text
    int32_t type;
    // Because 0 is the marker, a fixed aggregation must be a nonzero value to be recognised.
    int32_t aggregation; // 0: by value type
    int32_t unit;        // -1: the caller's
    int32_t unitsFactor;
    // When false, the variables get 0 decimals, whatever decimals the caller passes.
    bool callerDecimals;
    // Must be true together with the caller's store for a variable to be stored; only the analog
    // input table sets it.
    bool analogInputStore;
};

// Shared by digital and analog I/O. It walks the value types 0 to 3 and, within each, the
// inclusive index range from first to last. A range with first above last adds nothing.
void XCDriverVarsDevice::addIndexedGroup(const IndexedGroup& g, int32_t kinds, int32_t first, int32_t last,
                                         int32_t decimals, bool store, int32_t unit, bool forceable) {
    // Caps both ends, so with a limit of 24 the range 20 to 30 becomes 20 to 24, and 30 to 40
    // becomes 24 alone. Groups with maxIndex 0 keep the caller's range, which is why the loop
    // below has its own exit at last.
    if (g.maxIndex > 0) {
        first = std::min(first, g.maxIndex);
        last = std::min(last, g.maxIndex);
    }
    for (int32_t kind = 0; kind <= 3; ++kind) {
        if (!isSelected(kinds, kind))
            continue;
        // Value types 0 and 1 read the same entry; the test avoids index -1 for value type 0.
        const int32_t textId = g.textIds[kind == 0 ? 0 : kind - 1];
        for (int32_t n = first; n <= last; ++n) {
            TextDescription description;
            // The index goes into the text as a parameter, so the text itself decides where the
            // number stands.
            description.param(textId, n);
            if (g.trailingTextId != 0)
                description.text(" - ").id(g.trailingTextId);
            const bool stored = g.analogInputStore && store;
            // For kind 1, indexes 1 to 8 give 1774 to 1781. From 9 on the codes count downwards: 9
            // gives 1773 + 777 = 2550, 10 gives 2549, and 24 gives 2535. Each further kind adds
            // 50. Groups that are not stored pass the number along unused by this function.
            const int32_t stdCode = 1773 + 50 * (kind - 1) + (n <= 8 ? n : 786 - n);
            addStandardVariable(packStructuredCode(kind, 0, 0, 0, 0, 0, n, g.family),
                                VariableName(L"%ls%ls%d%ls", g.prefix, valueTypeSuffix(kind), n, g.tail),
                                description.c_str(), g.type,
                                g.aggregation != 0 ? g.aggregation : valueTypeAggregation(kind),
                                g.unit < 0 ? unit : g.unit, g.unitsFactor, g.callerDecimals ? decimals : 0,
                                stored, StoreIO, stdCode, forceable);
            if (n == last) // n + 1 would pass the largest int
                break;
        }
    }
}

namespace {

const int32_t kByte = XCVSValue::TypeBYTE;
const int32_t kGroupDouble = XCVSValue::TypeDOUBLE;
// Masks for the kinds argument: bit 0 selects value type 0 and bit 1 value type 1, matching the
// loop in addIndexedGroup.
const int32_t kValueTypeNone = 1 << 0;
const int32_t kValueTypeInstant = 1 << 1;

} // namespace

void XCDriverVarsDevice::addDigitalInputVariables(int32_t first, int32_t last) {
    // Value type 0 and the limit of 127 make this a plain list of byte variables, DI plus index,
    // taking the last value.
    static const IndexedGroup g = {
        L"DI", L"", FamilyDigitalInput, 127, {572}, 0, kByte, AggregationLast, 0, 0, false, false};
    addIndexedGroup(g, kValueTypeNone, first, last, 0, false, 0, false);
}

void XCDriverVarsDevice::addDigitalOutputVariables(int32_t first, int32_t last, bool forceable) {
    // Same shape as the digital inputs, except that the caller decides whether the outputs are
    // forceable.
    static const IndexedGroup g = {
        L"DO", L"", FamilyDigitalOutput, 127, {573}, 0, kByte, AggregationLast, 0, 0, false, false};
    addIndexedGroup(g, kValueTypeNone, first, last, 0, false, 0, forceable);
}

void XCDriverVarsDevice::addDigitalInputModeVariables(int32_t first, int32_t last, bool forceable) {
    // Shares the prefix DI with the inputs; the tail MODE and a family of its own separate the
    // two. The index range is not capped.
    static const IndexedGroup g = {
        L"DI", L"MODE", FamilyDigitalInputMode, 0, {37269}, 0, kByte, AggregationLast, 0, 0, false, false};
    addIndexedGroup(g, kValueTypeNone, first, last, 0, false, 0, forceable);
}

void XCDriverVarsDevice::addDigitalOutputModeVariables(int32_t first, int32_t last) {
    static const IndexedGroup g = {
        L"DO", L"MODE", FamilyDigitalOutputMode, 0, {38633}, 0, kByte, AggregationLast, 0, 0, false, false};
    addIndexedGroup(g, kValueTypeNone, first, last, 0, false, 0, false);
}

void XCDriverVarsDevice::addAlarmStateVariables(int32_t first, int32_t last) {
    // Uncapped as well, and always added as not forceable.
    static const IndexedGroup g = {
        L"ALARMSTATE", L"",  FamilyDigitalOutputAlarmState, 0, {36731}, 0, kByte, AggregationLast, 0, 0,
        false,         false};
    addIndexedGroup(g, kValueTypeNone, first, last, 0, false, 0, false);
}

void XCDriverVarsDevice::addAnalogInputVariables(int32_t kinds, int32_t first, int32_t last, int32_t decimals,
                                                 bool store, int32_t unit) {
    // The 0 for aggregation and the -1 for unit leave those to the value type and the caller. This
    // is the one indexed group that can be stored.
    static const IndexedGroup g = {
        L"AI", L"", FamilyAnalogInput, 24, {565, 576, 578}, 0, kGroupDouble, 0, -1, 0, true, true};
    // The mask 0xE keeps bits 1 to 3 and drops bit 0. With bit 0 let through, the walk would add
    // another set for value type 0, with the texts of value type 1.
    addIndexedGroup(g, kinds & 0xE, first, last, decimals, store, unit, false);
}

void XCDriverVarsDevice::addAnalogInputStateVariables(int32_t first, int32_t last) {
    static const IndexedGroup g = {
        L"AI", L"ST", FamilyAnalogInputState, 24, {565}, 24557, kByte, AggregationLast, 0, 0, false, false};
    // Runs as value type 1, so the state carries that type's suffix and packed field, and differs
    // from the input value by the tail ST and its family.
    addIndexedGroup(g, kValueTypeInstant, first, last, 0, false, 0, false);
}

void XCDriverVarsDevice::addAnalogOutputValueVariables(int32_t kinds, int32_t first, int32_t last,
                                                       int32_t decimals, bool, int32_t unit) {
    static const IndexedGroup g = {
        L"AO", L"", FamilyAnalogOutput, 24, {661, 37369, 37370}, 0, kGroupDouble, 0, -1, 0, true, false};
    // Uses the same mask as the inputs. Outputs are not stored: both the group's flag and the
    // argument here are false.
    addIndexedGroup(g, kinds & 0xE, first, last, decimals, false, unit, false);
}

void XCDriverVarsDevice::addAnalogOutputVoltageVariables(int32_t first, int32_t last, bool forceable) {
    // Unlike the output values, unit and factor are fixed by the table, the decimals are 0 and the
    // aggregation is an average.
    static const IndexedGroup g = {L"AOV", L"",          FamilyAnalogOutputVoltage, 24, {37413},
                                   0,      kGroupDouble, AggregationAverage,        1,  -3,
                                   false,  false};
    addIndexedGroup(g, kValueTypeInstant, first, last, 0, false, 0, forceable);
}

void XCDriverVarsDevice::addAnalogOutputCurrentVariables(int32_t first, int32_t last, bool forceable) {
    static const IndexedGroup g = {L"AOA", L"",          FamilyAnalogOutputCurrent, 24, {37414},
                                   0,      kGroupDouble, AggregationAverage,        2,  -6,
                                   false,  false};
    addIndexedGroup(g, kValueTypeInstant, first, last, 0, false, 0, forceable);
}

// ---- counters, commands and quadrants ----

void XCDriverVarsDevice::addCounterVariables(int32_t samples, int32_t first, int32_t last, int32_t decimals,
                                             bool store, bool forceable) {
    // Both arrays are indexed by the sample number, so their entries must stay in step.
    static const wchar_t* const kSuffixes[] = {L"", L"B", L"E", L"INC", L"ABS"};
    static const int32_t kAggregations[] = {AggregationDifferential, AggregationFirst, AggregationLast,
                                            AggregationDifferential, AggregationLast};
    // Caps both ends at counter 34, so a range lying wholly above it still yields counter 34.
    first = std::min(first, 34);
    last = std::min(last, 34);
    for (int32_t s = 0; s <= 4; ++s) {
        if (!isSelected(samples, s))
            continue;
        for (int32_t n = first; n <= last; ++n) {
            TextDescription description;
            description.param(32065, n);
            if (s > 0)
                description.text(" ").id(s == 1 ? 34452 : 34453);
            // The sample field has two bits: sample 4 packs like sample 0.
            const uint32_t code = packStructuredCode(0, 0, 0, 0, 0, s, n, FamilyCounter);
            // The name carries the full sample, for instance C5, C5B or C5INC for counter 5.
            const VariableName name(L"C%d%ls", n, kSuffixes[s]);
            if (s == 0) {
                // The counter itself is the only storable sample. Its record codes come in two
                // runs: counters 1 to 24 give 1750 to 1773, and counters 25 to 34 give 2158 to
                // 2167.
                addStandardVariable(code, name, description.c_str(), kGroupDouble, kAggregations[s], 0, 0,
                                    decimals, store, StoreIO, n <= 24 ? 1749 + n : 2133 + n, forceable);
                continue;
            }
            XCVSVariable* variable = addBuiltVariable(code, name, description.c_str(), kGroupDouble,
                                                      kAggregations[s], 0, 0, decimals);
            if (!variable)
                continue;
            // Forceable applies to the report samples too, unlike for the energies, whose samples
            // ignore it.
            if (forceable)
                setFlagList(*variable, {5, 6, kFlagForceable});
            else
                setFlagList(*variable, {5, 6});
        }
    }
}

void XCDriverVarsDevice::addResetCommandVariables(int32_t mask) {
    // Indexed by the bit number. Entry 0 only fills the place of bit 0, which the loop does not
    // read, so a new command must be put at the position of its bit and the loop's upper bound
    // raised.
    static const struct {
        const wchar_t* name;
        int32_t textId;
        int32_t secondTextId; // 0: none; otherwise " - " and this text
    } kResets[] = {
        {nullptr, 0, 0},          {L"RSTENERGY", 38315, 0}, {L"RSTMAXDEMAND", 296, 0},
        {L"RSTTIME", 24544, 666}, {L"RSTMAXMIN", 182, 0},   {L"RSTCAPACITY", 37350, 0},
        {L"RSTWIFI", 37367, 0},   {L"RSTEVQ", 37367, 0},    {L"RSTMAXDEMANDMAX", 37367, 0},
        {L"RSTTOTAL", 37367, 0},
    };
    // Numbers the commands in the order they are added, not by their bit. With bits 1 and 3 set,
    // RSTENERGY gets index 1 and RSTTIME index 2; setting bit 2 as well moves RSTTIME to 3.
    // Changing a mask can therefore change the packed codes of later commands.
    int32_t added = 0;
    for (int32_t bit = 1; bit <= 9; ++bit) {
        if (!isSelected(mask, bit))
            continue;
        TextDescription description;
        description.id(kResets[bit].textId);
        if (kResets[bit].secondTextId != 0)
            description.text(" - ").id(kResets[bit].secondTextId);
        XCVSVariable* variable =
            addBuiltVariable(packStructuredCode(0, 0, 0, 0, 0, 0, added + 1, FamilyReset), kResets[bit].name,
                             description.c_str(), kByte, AggregationLast, 0, 0, 0);
        // A command that was not added does not use up a number: the next one tries the same
        // index.
        if (!variable)
            continue;
        ++added;
        // Forceable is the only flag set here, with no storing and no record code.
        setFlagList(*variable, {kFlagForceable});
    }
}

// Adds one quadrant per selected phase. The phase is always in the packed code, while withPhase
// only controls the description.
void XCDriverVarsDevice::addQuadrantVariables(int32_t mask, bool withPhase) {
    for (int32_t bit = 1; bit <= 4; ++bit) {
        if (!isSelected(mask, bit))
            continue;
        TextDescription description;
        description.id(32962).text(" ");
        if (withPhase)
            description.text(phaseSuffix(bit));
        // Phase 4 has no digit in its name, so it is called QUADRANT like the variable of
        // addQuadrantVariable. The codes still differ: the phase field is 4 here and 0 there.
        addStandardVariable(packStructuredCode(0, bit, 0, 0, 0, 0, 0, FamilyQuadrant),
                            bit == 4 ? VariableName(L"QUADRANT") : VariableName(L"QUADRANT%d", bit),
                            description.c_str(), kByte, AggregationLast, 0, 0, 0, false, 0, -1);
    }
}

void XCDriverVarsDevice::addQuadrantVariable() {
    addStandardVariable(packStructuredCode(0, 0, 0, 0, 0, 0, 0, FamilyQuadrant), L"QUADRANT",
                        TextDescription().id(32962).c_str(), kByte, AggregationLast, 0, 0, 0, false, 0, -1);
}

// ---- maximum demand of powers ----

struct XCDriverVarsDevice::DemandGroup {
    const wchar_t* prefix;
    int32_t family;
    int32_t unit;
    int32_t textId;
    // When false, addDemandGroup sets the contract range to 0 to 0, whatever range was passed.
    bool contracts;
    // Store code of a stored variable: value type, phase, tariff, contract,
    // generated (0 or 1).
    int32_t (*stdCode)(int32_t kind, int32_t p, int32_t t, int32_t c, int32_t g);
};

// Builds the maximum demand of one power, walking kind, phase, balance, contract and tariff,
// nested in that order. Kinds 1 and 2 are stored independently, through storeInstant and
// storeMaximum.
void XCDriverVarsDevice::addDemandGroup(const DemandGroup& group, int32_t kinds, int32_t phases,
                                        int32_t balances, int32_t firstTariff, int32_t lastTariff,
                                        int32_t firstContract, int32_t lastContract, int32_t decimals,
                                        bool storeInstant, bool storeMaximum, const XCVSFlagSet& extraFlags) {
    firstTariff = std::min(firstTariff, 9);
    lastTariff = std::min(lastTariff, 9);
    if (group.contracts) {
        firstContract = std::min(firstContract, 3);
        lastContract = std::min(lastContract, 3);
    } else {
        // Reduces the contract loop to one pass with contract 0, so the record code functions
        // without a named contract parameter receive nothing else.
        firstContract = lastContract = 0;
    }
    for (int32_t kind = 1; kind <= 2; ++kind) {
        if (!isSelected(kinds, kind))
            continue;
        const bool store = kind == 1 ? storeInstant : storeMaximum;
        for (int32_t p = 1; p <= 4; ++p) {
            if (!isSelected(phases, p))
                continue;
            for (int32_t g = 0; g <= 1; ++g) {
                if (!isSelected(balances, g))
                    continue;
                for (int32_t c = firstContract; c <= lastContract; ++c) {
                    for (int32_t t = firstTariff; t <= lastTariff; ++t) {
                        TextDescription description;
                        description.id(group.textId);
                        if (kind == 2)
                            description.text(" ").id(338);
                        description.text(" ").text(phaseSuffix(p));
                        if (g == 1)
                            description.text(" -");
                        description.spaced(contractWord(c)).spaced(tariffWord(t));
                        // Needed before the variable exists, because the claim ties the record
                        // code to this packed code.
                        const uint32_t variableCode =
                            packStructuredCode(kind, p, t, c, g, 0, 0, group.family);
                        // Without store no code is proposed or claimed, so stdCode functions are
                        // asked only about kinds that are to be stored.
                        const int32_t code =
                            store ? claimRecordCode(variableCode, group.stdCode(kind, p, t, c, g)) : -1;
                        // The result of the claim decides about storing: a negative code still
                        // adds the variable, but as not stored.
                        XCVSVariable* variable =
                            addStandardVariable(variableCode,
                                                VariableName(L"%ls%ls%ls%ls%ls%ls", balancePrefix(g),
                                                             group.prefix, valueTypeSuffix(kind),
                                                             phaseDigit(p), contractWordW(c), tariffWordW(t)),
                                                description.c_str(), kGroupDouble,
                                                kind == 1 ? AggregationMaxDemand : AggregationMax, group.unit,
                                                3, decimals, code >= 0, StoreIO, code);
                        if (variable && extraFlags.any())
                            variable->setFlags(extraFlags);
                    }
                }
            }
        }
    }
}

namespace {

// Every stored demand variable has a record code of its own, so a device
// that stores several of these groups keeps each in its own column.
//
// The inductive group keeps the codes of the common scheme: kind 1
// 3940 + 4g + (p - 1) + 8(t - 1), kind 2 3968 - 4g + (p - 1) + 8(t - 1).
int32_t inductiveDemandStdCode(int32_t kind, int32_t p, int32_t t, int32_t, int32_t g) {
    // Kind 1, phase 2, tariff 1, generated gives 3940 + 4 + 1 + 0 = 3945. In kind 2 the generated
    // codes lie below the consumed ones: the same case gives 3968 - 4 + 1 = 3965.
    return kind == 1 ? 3940 + 4 * g + (p - 1) + 8 * (t - 1) : 3968 - 4 * g + (p - 1) + 8 * (t - 1);
}

// The capacitive and reactive groups, which the common scheme put under the
// inductive group's codes, have blocks of their own: one block of 40 codes
// per group and kind, base + 8t + 4g + (p - 1), for the tariffs 0 to 4; a
// variable of a higher tariff is not stored (no model asks for one).
int32_t ownDemandBlockCode(int32_t base, int32_t p, int32_t t, int32_t g) {
    // Eight codes per tariff, consumed in the lower four and generated in the upper four. With
    // base 3996, phase 3, tariff 2, consumed gives 3996 + 16 + 2 = 4014. The largest offset is 32
    // + 4 + 3 = 39.
    return t <= 4 ? base + 8 * t + 4 * g + (p - 1) : -1;
}

int32_t capacitiveDemandStdCode(int32_t kind, int32_t p, int32_t t, int32_t, int32_t g) {
    // The blocks run from 3996 to 4035 for kind 1 and from 2229 to 2268 for kind 2. A new base
    // needs 40 free codes.
    return ownDemandBlockCode(kind == 1 ? 3996 : 2229, p, t, g);
}

int32_t reactiveDemandStdCode(int32_t kind, int32_t p, int32_t t, int32_t, int32_t g) {
    // The blocks run from 2166 to 2205 for kind 1 and from 421 to 460 for kind 2.
    return ownDemandBlockCode(kind == 1 ? 2166 : 421, p, t, g);
}

// Per phase, each phase has its code: the phase's place in the block of
// three the common scheme reserves (it gave all three phases the first).
int32_t apparentDemandStdCode(int32_t, int32_t p, int32_t t, int32_t, int32_t g) {
    // Phase 4 has three separate runs: 970 and 971 for tariff 0, steps of 6 from 2081 for
    // consumed, and steps of 2 from 2135 for generated. Tariff 3 gives 2093 consumed and 2139
    // generated.
    if (p == 4) {
        if (t == 0)
            return 970 + g;
        return g == 0 ? 2081 + 6 * (t - 1) : 2135 + 2 * (t - 1);
    }
    // Tariff 0 gives 3614 to 3616 for consumed and 3617 to 3619 for generated, one code per phase.
    if (t == 0)
        return g == 0 ? 3613 + p : 3617 + (p - 1);
    // Takes the upper six of the twelve codes per tariff; the active power takes the lower six.
    // Phase 2, tariff 2, generated gives 3506 + 12 + 3 + 1 = 3522.
    return 3506 + 12 * (t - 1) + 3 * g + (p - 1);
}

int32_t activeDemandStdCode(int32_t, int32_t p, int32_t t, int32_t c, int32_t g) {
    // Contracts are tested first, so phase 4 and tariff 0 also land here when a contract is given:
    // from 17000 for consumed, from 18000 for generated.
    if (c > 0)
        return 17000 + 1000 * g + 5 * (p - 1) + 3 * (c - 1) + 10 * t;
    // Interleaves with the apparent power: tariff 1 gives 2080 consumed and 2134 generated here,
    // against 2081 and 2135 there.
    if (p == 4) {
        if (t == 0)
            return 968 + g;
        return g == 0 ? 2080 + 6 * (t - 1) : 2132 + 2 * t;
    }
    if (t == 0)
        return g == 0 ? 3607 + p : 3611 + (p - 1);
    // Tariff 9 starts at 3500 + 96 = 3596, so the twelve codes it shares with the apparent power
    // end at 3607, just below the first tariff 0 code, 3608.
    return 3500 + 12 * (t - 1) + 3 * g + (p - 1);
}

} // namespace

void XCDriverVarsDevice::addReactiveDemandVariables(int32_t kinds, int32_t phases, int32_t balances,
                                                    int32_t firstTariff, int32_t lastTariff, int32_t decimals,
                                                    bool storeInstant, bool storeMaximum) {
    // Both kinds can be stored, since reactiveDemandStdCode has a block for each.
    addDemandGroup({L"MDRP", FamilyDemandReactivePower, 18, 37404, false, reactiveDemandStdCode}, kinds,
                   phases, balances, firstTariff, lastTariff, 0, 0, decimals, storeInstant, storeMaximum,
                   XCVSFlagSet());
}

void XCDriverVarsDevice::addCapacitiveDemandVariables(int32_t kinds, int32_t phases, int32_t balances,
                                                      int32_t firstTariff, int32_t lastTariff,
                                                      int32_t decimals, bool storeInstant,
                                                      bool storeMaximum) {
    addDemandGroup({L"MDCP", FamilyDemandCapacitivePower, 6, 39938, false, capacitiveDemandStdCode}, kinds,
                   phases, balances, firstTariff, lastTariff, 0, 0, decimals, storeInstant, storeMaximum,
                   XCVSFlagSet());
}

void XCDriverVarsDevice::addInductiveDemandVariables(int32_t kinds, int32_t phases, int32_t balances,
                                                     int32_t firstTariff, int32_t lastTariff,
                                                     int32_t decimals, bool storeInstant, bool storeMaximum) {
    addDemandGroup({L"MDIP", FamilyDemandInductivePower, 5, 39871, false, inductiveDemandStdCode}, kinds,
                   phases, balances, firstTariff, lastTariff, 0, 0, decimals, storeInstant, storeMaximum,
                   XCVSFlagSet());
}

void XCDriverVarsDevice::addApparentDemandVariables(int32_t kinds, int32_t phases, int32_t balances,
                                                    int32_t firstTariff, int32_t lastTariff, int32_t decimals,
                                                    bool store) {
    // The false after store keeps kind 2 unstored, which is why apparentDemandStdCode can ignore
    // the kind.
    addDemandGroup({L"MDVA", FamilyDemandApparentPower, 3, 33930, false, apparentDemandStdCode}, kinds,
                   phases, balances, firstTariff, lastTariff, 0, 0, decimals, store, false, XCVSFlagSet());
}

void XCDriverVarsDevice::addActiveDemandVariables(int32_t kinds, int32_t phases, int32_t balances,
                                                  int32_t firstTariff, int32_t lastTariff,
                                                  int32_t firstContract, int32_t lastContract,
                                                  int32_t decimals, bool store,
                                                  const XCVSFlagSet& extraFlags) {
    // The only demand group with contracts and extra flags. Kind 2 is never stored here either, so
    // activeDemandStdCode is asked for kind 1 alone.
    addDemandGroup({L"MDAP", FamilyDemandActivePower, 4, 33929, true, activeDemandStdCode}, kinds, phases,
                   balances, firstTariff, lastTariff, firstContract, lastContract, decimals, store, false,
                   extraFlags);
}
