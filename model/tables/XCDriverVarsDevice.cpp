/*
 * Builds the measured-value variables of a device from constant family records. Each builder
 * method holds one static record of name word, unit, aggregations, text ids and store code
 * formulas, and hands it with the caller's selection flags to one of two loops. addPhaseFamily
 * checks the flags and adds through addFromDescriptor; addLineFamily packs the structured code
 * itself and calls addStandardVariable. Both walk value types 1 to 3, phases 1 to 4 and balances 0
 * and 1, then add a neutral as phase 5 where the family has one. claimRecordCode settles which of
 * two variables gets a store code that both want.
 */
#include "model/tables/XCDriverVarsDevice.h"

#include <cwchar>

#include "model/config/DriverConfigRecord.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/SelectionFlagChecks.h"
#include "model/tables/StandardVariableDescriptor.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

XCDriverVarsDevice::XCDriverVarsDevice() : m_config(new DriverConfigRecord()) {}

// The table gets a new record copied from config, not a reference to the caller's object.
XCDriverVarsDevice::XCDriverVarsDevice(const DriverConfigRecord& config)
    : m_config(new DriverConfigRecord(config)) {}

XCDriverVarsDevice::~XCDriverVarsDevice() = default;

// Adds nothing to the standard variables; the measured values come from separate calls of the
// builders below.
bool XCDriverVarsDevice::createVariables() {
    return XCDriverVars::createVariables();
}

bool XCDriverVarsDevice::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    return XCDriverVars::getVariableInfoWithRange(code, info);
}

// The partner of a variable lies 80 codes above it, so code 5 is paired with 85. Both are looked
// up before either is touched: when one is absent the result is false and the other keeps its
// format.
bool XCDriverVarsDevice::setPairDisplayFormat(uint32_t code, int32_t unitsFactor, int32_t decimals) {
    XCVSVariable* first = findVariable(code);
    XCVSVariable* second = findVariable(code + 80);
    if (!first || !second)
        return false;
    first->setDisplayFormat(unitsFactor, decimals);
    second->setDisplayFormat(unitsFactor, decimals);
    return true;
}

// ---- record codes ----

namespace {

// The code of its own of a variable that yields its scheme's record code;
// -1 for any other variable. The totals (tariff 0) of CO2, cost and time
// take base - 1, the code of the fourth tariff of the block below: their
// own codes are 3924 + 2 (family - time) + balance. The demand of current
// of tariff t, phase p, takes 2082 + 7 (t - 1) + (p mod 4), which may be
// the code of the three-phase active or apparent demand of a tariff: its
// own codes are 3862 + 4 (t - 1) + (p mod 4).
int32_t ownRecordCode(uint32_t variableCode) {
    // A plain code has no fields to unpack, so it is turned away before unpackVariableCode.
    if (!isStructuredCode(variableCode))
        return -1;
    const VariableCodeFields f = unpackVariableCode(variableCode);
    // The formulas below have no term for sample, cardinal or contract number. A variable with any
    // of them set would get the same code as the one without, so it gets -1 instead.
    const bool counter = f.sample == 0 && f.cardinal == 0 && f.contractNumber == 0;
    // Each family takes two codes, one per balance. A family numbered one above FamilyTime with
    // balance 1 gives 3924 + 2 + 1 = 3927. The result depends on the numeric distance between the
    // family constants, so renumbering them changes the codes of stored data.
    if (counter && f.tariff == 0 && f.valueType == 0 &&
        (f.family == FamilyTime || f.family == FamilyCost || f.family == FamilyKgCO2))
        return 3924 + 2 * (f.family - FamilyTime) + f.balance;
    // Each tariff takes four codes, with phase 4 first: tariff 2, phase 4 gives 3862 + 4 + 0 =
    // 3866 and phase 1 gives 3867. The upper limit on the phase matters because phase 5 would give
    // 5 % 4 = 1, the code of phase 1; tariff 0 would fall below the block.
    if (counter && f.family == FamilyDemandCurrent && f.valueType == 1 && f.tariff >= 1 && f.phase >= 1 &&
        f.phase <= 4)
        return 3862 + 4 * (f.tariff - 1) + f.phase % 4;
    return -1;
}

} // namespace

// Gives the store code to use for variableCode when its numbering scheme proposes schemeCode. The
// new variable itself is not touched, so the caller has to store it under the returned code, but
// the present holder of the code may be moved. The search goes by store code alone, whatever the
// store type.
int32_t XCDriverVarsDevice::claimRecordCode(uint32_t variableCode, int32_t schemeCode) {
    XCVSVariable* holder = schemeCode >= 0 ? findByStdCode(schemeCode) : nullptr;
    // No conflict: the scheme code is negative, nobody holds it, or the holder is this very
    // variable, as when it is claimed a second time. findByStdCode gives null for 313, so that
    // code is never contested.
    if (!holder || holder->getCode() == variableCode)
        return schemeCode;
    // The newcomer gives way first, which leaves the holder's stored code as it was. Example: the
    // demand of current of tariff 1, phase 1 proposes 2083; if another variable holds that, the
    // result is 3863.
    const int32_t own = ownRecordCode(variableCode);
    if (own >= 0)
        return own;
    // The newcomer has no other code, so the holder moves to its own one if it has one, keeping
    // its store type. This frees schemeCode for the newcomer.
    const int32_t holderOwn = ownRecordCode(holder->getCode());
    if (holderOwn >= 0)
        holder->setStoreInfo(holder->getStoreInfo()->getStoreType(), holderOwn);
    // Also reached when neither variable has a code of its own. Both then share schemeCode, and
    // findSharedStorePairs lists them if their store types are equal too.
    return schemeCode;
}

// ---- powers, power factor, frequency, currents and voltages ----

// A family of the first group: one variable per value type, phase and
// (where the family has them) balance, added through a descriptor.
struct XCDriverVarsDevice::PhaseFamily {
    const wchar_t* word;
    const wchar_t* neutralWord; // null: the family has no neutral
    bool balances;
    int32_t family;
    int32_t unit;
    // Power of ten applied to the unit: 3 means the value counts thousands of it.
    int32_t unitsFactor;
    // Indexed by value type minus 1, like textIds and neutralTextIds.
    int32_t aggregations[3]; // by value type 1 to 3
    int32_t textIds[3];
    int32_t neutralTextIds[3];
    int32_t stdType;
    // Store code from value type t (1 to 3), phase p (1 to 4, where 4 is all phases together) and
    // balance s (0 or 1). A family without balances is asked for s = 0 only.
    int32_t (*stdCode)(int32_t t, int32_t p, int32_t s);
    // Called only when neutralWord is set.
    int32_t (*neutralStdCode)(int32_t t);
};

// Adds one variable for each selected combination of value type, phase and balance. One descriptor
// serves them all: the fields common to the family are set once, the rest are rewritten before
// each addFromDescriptor. phaseInDescription affects the description and is passed on in the
// descriptor; the name carries the phase either way.
void XCDriverVarsDevice::addPhaseFamily(const PhaseFamily& f, int32_t typeFlags, int32_t phaseFlags,
                                        int32_t balanceFlags, int32_t decimals, bool store,
                                        bool phaseInDescription) {
    // All flags are checked before the first variable is added. Only a family with a neutral word
    // is checked by the variant that knows the neutral, phase 5.
    checkTypeFlags(typeFlags);
    if (f.neutralWord)
        checkPhaseFlagsWithNeutral(phaseFlags);
    else
        checkPhaseFlags(phaseFlags);
    // The value 1 selects balance 0 alone, so the balance loop runs once per phase. The 0 that the
    // frequency, current and voltage builders pass is therefore never used.
    if (f.balances)
        checkBalanceFlags(balanceFlags);
    else
        balanceFlags = 1; // consumed only

    StandardVariableDescriptor d;
    d.decimals = decimals;
    d.store = store;
    d.phaseInDescription = phaseInDescription;
    d.stdType = f.stdType;
    d.family = f.family;
    d.unit = f.unit;
    d.unitsFactor = f.unitsFactor;
    for (int32_t t = 1; t <= 3; ++t) {
        if (!isSelected(typeFlags, t))
            continue;
        d.valueType = t;
        d.aggregation = f.aggregations[t - 1];
        for (int32_t p = 1; p <= 4; ++p) {
            if (!isSelected(phaseFlags, p))
                continue;
            for (int32_t s = 0; s <= 1; ++s) {
                if (!isSelected(balanceFlags, s))
                    continue;
                TextDescription description;
                description.id(f.textIds[t - 1]).text(" ");
                if (phaseInDescription)
                    description.text(phaseSuffix(p));
                if (s == 1)
                    description.text(" -");
                d.description = description.c_str();
                // Phase 4 has no digit after the word and value type suffix, while phases 1 to 3
                // end in theirs. This keeps the four names apart, as the table refuses a name it
                // already has.
                const VariableName name =
                    p == 4 ? VariableName(L"%ls%ls%ls", balancePrefix(s), f.word, valueTypeSuffix(t))
                           : VariableName(L"%ls%ls%ls%d", balancePrefix(s), f.word, valueTypeSuffix(t), p);
                // wcsncpy fills the rest of the 32 characters with zeros, so no tail of a longer
                // previous name stays in the reused descriptor. A name has to be shorter than 32
                // characters to keep its terminator.
                std::wcsncpy(d.name, name, 32);
                d.phase = p;
                d.balance = s;
                d.stdCode = f.stdCode(t, p, s);
                addFromDescriptor(d);
            }
        }
        // The neutral stands outside the phase and balance loops: it is added once per value type,
        // with balance 0, and has its own word, texts and store code formula.
        if (f.neutralWord && isSelected(phaseFlags, 5)) {
            d.description = TextDescription().id(f.neutralTextIds[t - 1]).c_str();
            std::wcsncpy(d.name, VariableName(L"%ls%ls", f.neutralWord, valueTypeSuffix(t)), 32);
            d.phase = 5;
            d.balance = 0;
            d.stdCode = f.neutralStdCode(t);
            addFromDescriptor(d);
        }
    }
}

namespace {

// Short names for the family records below. Their order there, average, maximum, minimum, has to
// match value types 1, 2 and 3.
const int32_t A = AggregationAverage, MX = AggregationMax, MN = AggregationMin;

// Fills neutralStdCode in records without a neutral word; the loops test that word first, so it is
// not called.
int32_t noNeutral(int32_t) {
    return -1;
}

} // namespace

void XCDriverVarsDevice::addActivePowerVariables(int32_t typeFlags, int32_t phaseFlags, int32_t balanceFlags,
                                                 int32_t decimals, bool store, bool phaseInDescription) {
    // Built once, at the first call; the lambdas capture nothing and so convert to plain function
    // pointers. Store codes run from 12 to 19 for averages, two per phase, and 100 higher for each
    // further value type: maximum of phase 3, balance 0, is 12 + 100 + 4 = 116.
    static const PhaseFamily f = {
        L"AP",
        nullptr,
        true,
        FamilyActivePower,
        4,
        3,
        {A, MX, MN},
        {24501, 149, 150},
        {},
        StoreQuality,
        [](int32_t t, int32_t p, int32_t s) { return 12 + 100 * (t - 1) + 2 * (p - 1) + s; },
        noNeutral};
    addPhaseFamily(f, typeFlags, phaseFlags, balanceFlags, decimals, store, phaseInDescription);
}

void XCDriverVarsDevice::addPowerFactorVariables(int32_t typeFlags, int32_t phaseFlags, int32_t balanceFlags,
                                                 int32_t decimals, bool store, bool phaseInDescription) {
    // Codes 36 to 43, right behind the capacitive power block, plus 100 per value type: minimum of
    // phase 1, balance 1, is 36 + 200 + 0 + 1 = 237. The aggregations are the power factor ones,
    // not the plain average, maximum and minimum.
    static const PhaseFamily f = {
        L"PF",
        nullptr,
        true,
        FamilyPowerFactor,
        128,
        0,
        {AggregationPfAverage, AggregationPfMax, AggregationPfMin},
        {163, 164, 165},
        {},
        StoreQuality,
        [](int32_t t, int32_t p, int32_t s) { return 36 + 100 * (t - 1) + 2 * (p - 1) + s; },
        noNeutral};
    addPhaseFamily(f, typeFlags, phaseFlags, balanceFlags, decimals, store, phaseInDescription);
}

void XCDriverVarsDevice::addApparentPowerVariables(int32_t typeFlags, int32_t phaseFlags,
                                                   int32_t balanceFlags, int32_t decimals, bool store,
                                                   bool phaseInDescription) {
    // The store codes are not one block. For averages, balance 0 has 1009 to 1011 for phases 1 to
    // 3 but 45 for phase 4, and balance 1 has 1019 to 1022. The minimum of phase 2, balance 1, is
    // 200 + 1018 + 2 = 1220.
    static const PhaseFamily f = {L"VA",
                                  nullptr,
                                  true,
                                  FamilyApparentPower,
                                  3,
                                  3,
                                  {A, MX, MN},
                                  {139, 140, 141},
                                  {},
                                  StoreQuality,
                                  [](int32_t t, int32_t p, int32_t s) {
                                      return 100 * (t - 1) + (s == 1 ? 1018 + p : p == 4 ? 45 : 1008 + p);
                                  },
                                  noNeutral};
    addPhaseFamily(f, typeFlags, phaseFlags, balanceFlags, decimals, store, phaseInDescription);
}

void XCDriverVarsDevice::addInductivePowerVariables(int32_t typeFlags, int32_t phaseFlags,
                                                    int32_t balanceFlags, int32_t decimals, bool store,
                                                    bool phaseInDescription) {
    // Codes 20 to 27 for averages, between the active and capacitive blocks; average of phase 3,
    // balance 1, is 20 + 4 + 1 = 25.
    static const PhaseFamily f = {
        L"IP",
        nullptr,
        true,
        FamilyInductivePower,
        5,
        3,
        {A, MX, MN},
        {145, 146, 147},
        {},
        StoreQuality,
        [](int32_t t, int32_t p, int32_t s) { return 20 + 100 * (t - 1) + 2 * (p - 1) + s; },
        noNeutral};
    addPhaseFamily(f, typeFlags, phaseFlags, balanceFlags, decimals, store, phaseInDescription);
}

void XCDriverVarsDevice::addCapacitivePowerVariables(int32_t typeFlags, int32_t phaseFlags,
                                                     int32_t balanceFlags, int32_t decimals, bool store,
                                                     bool phaseInDescription) {
    // Codes 28 to 35 for averages; maximum of phase 4, balance 0, is 28 + 100 + 6 = 134.
    static const PhaseFamily f = {
        L"CP",
        nullptr,
        true,
        FamilyCapacitivePower,
        6,
        3,
        {A, MX, MN},
        {142, 143, 144},
        {},
        StoreQuality,
        [](int32_t t, int32_t p, int32_t s) { return 28 + 100 * (t - 1) + 2 * (p - 1) + s; },
        noNeutral};
    addPhaseFamily(f, typeFlags, phaseFlags, balanceFlags, decimals, store, phaseInDescription);
}

void XCDriverVarsDevice::addFrequencyVariables(int32_t typeFlags, int32_t phaseFlags, int32_t decimals,
                                               bool store, bool phaseInDescription) {
    // Phase 4 is stored under 44, single phases under 1091 to 1093, plus 100 per value type: the
    // minimum is 244 for phase 4 and 1291 for phase 1.
    static const PhaseFamily f = {
        L"HZ",
        nullptr,
        false,
        FamilyFrequency,
        8,
        0,
        {A, MX, MN},
        {135, 151, 152},
        {},
        StoreSpecial,
        [](int32_t t, int32_t p, int32_t) { return 100 * (t - 1) + (p == 4 ? 44 : 1090 + p); },
        noNeutral};
    addPhaseFamily(f, typeFlags, phaseFlags, 0, decimals, store, phaseInDescription);
}

void XCDriverVarsDevice::addCurrentVariables(int32_t typeFlags, int32_t phaseFlags, int32_t decimals,
                                             bool store, bool phaseInDescription) {
    // Phases take 8 to 11 and the neutral 59, plus 100 per value type: the maximum of phase 3 is
    // 110, that of the neutral 159.
    static const PhaseFamily f = {L"A",
                                  L"AN",
                                  false,
                                  FamilyCurrent,
                                  2,
                                  0,
                                  {A, MX, MN},
                                  {160, 161, 162},
                                  {169, 170, 171},
                                  StoreQuality,
                                  [](int32_t t, int32_t p, int32_t) { return 100 * (t - 1) + p + 7; },
                                  [](int32_t t) { return 100 * (t - 1) + 59; }};
    addPhaseFamily(f, typeFlags, phaseFlags, 0, decimals, store, phaseInDescription);
}

void XCDriverVarsDevice::addVoltageVariables(int32_t typeFlags, int32_t phaseFlags, int32_t decimals,
                                             bool store, bool phaseInDescription) {
    // Phases take 4 to 7, directly behind the line voltages at 0 to 3. The neutral is far off at
    // 1015, so its maximum is 1115.
    static const PhaseFamily f = {L"V",
                                  L"VN",
                                  false,
                                  FamilyVoltagePN,
                                  1,
                                  0,
                                  {A, MX, MN},
                                  {157, 158, 159},
                                  {32929, 33909, 33910},
                                  StoreQuality,
                                  [](int32_t t, int32_t p, int32_t) { return 100 * (t - 1) + p + 3; },
                                  [](int32_t t) { return 100 * (t - 1) + 1015; }};
    addPhaseFamily(f, typeFlags, phaseFlags, 0, decimals, store, phaseInDescription);
}

// A family of the second group: unchecked flags, structured codes packed
// directly, phase words always in the description.
struct XCDriverVarsDevice::LineFamily {
    const wchar_t* word;
    const wchar_t* neutralWord; // null: no neutral
    // Has to be false when lineNames is set: line names carry no balance prefix, so both balances
    // would give one name and the table would refuse the second.
    bool balances;
    bool lineNames; // phases name line pairs: "12", "23", "31", "123"
    int32_t family;
    int32_t unit;
    int32_t unitsFactor;
    int32_t aggregations[3];
    int32_t textIds[3];
    int32_t neutralTextIds[3];
    int32_t stdType;
    // Store code from value type i, phase or line pair j and balance k, in the ranges used by
    // PhaseFamily.
    int32_t (*stdCode)(int32_t i, int32_t j, int32_t k);
    int32_t (*neutralStdCode)(int32_t i);
};

// Works like addPhaseFamily but reads the flags as they are: only value types 1 to 3, phases 1 to
// 5 and balances 0 and 1 are asked for, and flags that select none of them add nothing.
void XCDriverVarsDevice::addLineFamily(const LineFamily& f, int32_t typeFlags, int32_t phaseFlags,
                                       int32_t balanceFlags, int32_t decimals, bool store) {
    // Both tables are indexed by j, which starts at 1; entry 0 only fills the gap. Entry 4 stands
    // for all three lines.
    static const wchar_t* const kLineDigits[] = {L"", L"12", L"23", L"31", L"123"};
    static const char* const kLineWords[][3] = {
        {}, {"L1", "L2", ""}, {"L2", "L3", ""}, {"L3", "L1", ""}, {"L1", "L2", "L3"}};
    if (!f.balances)
        balanceFlags = 1;
    for (int32_t i = 1; i <= 3; ++i) {
        if (!isSelected(typeFlags, i))
            continue;
        for (int32_t j = 1; j <= 4; ++j) {
            if (!isSelected(phaseFlags, j))
                continue;
            for (int32_t k = 0; k <= 1; ++k) {
                if (!isSelected(balanceFlags, k))
                    continue;
                TextDescription description;
                description.id(f.textIds[i - 1]).text(" ");
                VariableName name(L"");
                if (f.lineNames) {
                    description.text(kLineWords[j][0]).text(kLineWords[j][1]).text(kLineWords[j][2]);
                    name = VariableName(L"%ls%ls%ls", f.word, valueTypeSuffix(i), kLineDigits[j]);
                } else {
                    description.text(phaseSuffix(j));
                    name = j == 4 ? VariableName(L"%ls%ls%ls", balancePrefix(k), f.word, valueTypeSuffix(i))
                                  : VariableName(L"%ls%ls%ls%d", balancePrefix(k), f.word, valueTypeSuffix(i),
                                                 j);
                }
                if (k == 1)
                    description.text(" -");
                // Value type, phase, balance and family make up the code; the other fields stay 0.
                // The result is ignored, so a variable the table refuses, for instance on a second
                // call with the same flags, does not stop the loop.
                addStandardVariable(packStructuredCode(i, j, 0, 0, k, 0, 0, f.family), name,
                                    description.c_str(), XCVSValue::TypeDOUBLE, f.aggregations[i - 1], f.unit,
                                    f.unitsFactor, decimals, store, f.stdType, f.stdCode(i, j, k));
            }
        }
        if (f.neutralWord && isSelected(phaseFlags, 5))
            addStandardVariable(packStructuredCode(i, 5, 0, 0, 0, 0, 0, f.family),
                                VariableName(L"%ls%ls", f.neutralWord, valueTypeSuffix(i)),
                                TextDescription().id(f.neutralTextIds[i - 1]).c_str(), XCVSValue::TypeDOUBLE,
                                f.aggregations[i - 1], f.unit, f.unitsFactor, decimals, store, f.stdType,
                                f.neutralStdCode(i));
    }
}

void XCDriverVarsDevice::addLineVoltageVariables(int32_t typeFlags, int32_t phaseFlags, int32_t decimals,
                                                 bool store) {
    // Shares the word V and the text ids with addVoltageVariables. The line digits, 12 instead of
    // 1, keep the names distinct, and the family keeps the codes distinct. Store codes are 0 to 3
    // plus 100 per value type: the maximum over all three lines is 103.
    static const LineFamily f = {
        L"V",     nullptr,         false,
        true,     FamilyVoltagePP, 1,
        0,        {A, MX, MN},     {157, 158, 159},
        {},       StoreQuality,    [](int32_t i, int32_t j, int32_t) { return 100 * (i - 1) + (j - 1); },
        noNeutral};
    addLineFamily(f, typeFlags, phaseFlags, 0, decimals, store);
}

void XCDriverVarsDevice::addDistortionVariables(int32_t typeFlags, int32_t phaseFlags, int32_t decimals,
                                                bool store) {
    // Phases take 52 to 55 and the neutral 1039, plus 100 per value type: the minimum of phase 2
    // is 52 + 200 + 1 = 253, that of the neutral 1239.
    static const LineFamily f = {L"DV",
                                 L"DVN",
                                 false,
                                 false,
                                 FamilyDistortionV,
                                 9,
                                 0,
                                 {A, MX, MN},
                                 {923, 925, 927},
                                 {33903, 33911, 33912},
                                 StoreSpecial,
                                 [](int32_t i, int32_t j, int32_t) { return 52 + 100 * (i - 1) + (j - 1); },
                                 [](int32_t i) { return 1039 + 100 * (i - 1); }};
    addLineFamily(f, typeFlags, phaseFlags, 0, decimals, store);
}

void XCDriverVarsDevice::addCurrentDistortionVariables(int32_t typeFlags, int32_t phaseFlags,
                                                       int32_t decimals, bool store) {
    // Phases take 1012 to 1015 and the neutral 1040, plus 100 per value type. Code 1015 is also
    // the neutral average in addVoltageVariables, but that one is stored as StoreQuality, this one
    // as StoreSpecial.
    static const LineFamily f = {L"DA",
                                 L"DAN",
                                 false,
                                 false,
                                 FamilyDistortionA,
                                 9,
                                 0,
                                 {A, MX, MN},
                                 {924, 926, 928},
                                 {33904, 33913, 33914},
                                 StoreSpecial,
                                 [](int32_t i, int32_t j, int32_t) { return 1012 + 100 * (i - 1) + (j - 1); },
                                 [](int32_t i) { return 1040 + 100 * (i - 1); }};
    addLineFamily(f, typeFlags, phaseFlags, 0, decimals, store);
}

void XCDriverVarsDevice::addCosPhiVariables(int32_t typeFlags, int32_t phaseFlags, int32_t balanceFlags,
                                            int32_t decimals, bool store) {
    // Here the balance moves the code by 4, behind all four phases, instead of alternating within
    // each phase: averages take 1030 to 1033 for balance 0 and 1034 to 1037 for balance 1. The
    // maximum of phase 3, balance 1, is 1030 + 100 + 2 + 4 = 1136.
    static const LineFamily f = {
        L"COS",
        nullptr,
        true,
        false,
        FamilyCosPhi,
        128,
        0,
        {AggregationPfAverage, AggregationPfMax, AggregationPfMin},
        {33014, 33012, 33013},
        {},
        0,
        [](int32_t i, int32_t j, int32_t k) { return 1030 + 100 * (i - 1) + (j - 1) + 4 * k; },
        noNeutral};
    addLineFamily(f, typeFlags, phaseFlags, balanceFlags, decimals, store);
}

void XCDriverVarsDevice::addReactivePowerVariables(int32_t typeFlags, int32_t phaseFlags,
                                                   int32_t balanceFlags, int32_t decimals, bool store) {
    // Value types are 50 codes apart here, not 100. The averages take 2570 to 2577, followed by
    // the RPC and RPG blocks of eight, so the three together fill 24 of each 50. The minimum of
    // phase 4, balance 1, is 2570 + 100 + 6 + 1 = 2677.
    static const LineFamily f = {
        L"RP",
        nullptr,
        true,
        false,
        FamilyReactivePower,
        18,
        3,
        {A, MX, MN},
        {38319, 38317, 38318},
        {},
        0,
        [](int32_t i, int32_t j, int32_t k) { return 2570 + 50 * (i - 1) + 2 * (j - 1) + k; },
        noNeutral};
    addLineFamily(f, typeFlags, phaseFlags, balanceFlags, decimals, store);
}

void XCDriverVarsDevice::addRPCVariables(int32_t typeFlags, int32_t phaseFlags, int32_t balanceFlags,
                                         int32_t decimals, bool store) {
    // The second block of eight, 2578 to 2585 for averages; the maximum of phase 1, balance 0, is
    // 2628.
    static const LineFamily f = {
        L"RPC",
        nullptr,
        true,
        false,
        FamilyReactivePowerC,
        18,
        3,
        {A, MX, MN},
        {38322, 38320, 38321},
        {},
        0,
        [](int32_t i, int32_t j, int32_t k) { return 2578 + 50 * (i - 1) + 2 * (j - 1) + k; },
        noNeutral};
    addLineFamily(f, typeFlags, phaseFlags, balanceFlags, decimals, store);
}

void XCDriverVarsDevice::addRPGVariables(int32_t typeFlags, int32_t phaseFlags, int32_t balanceFlags,
                                         int32_t decimals, bool store) {
    // The third block, 2586 to 2593 for averages; the minimum of phase 4, balance 1, is 2693, the
    // highest code of the three builders.
    static const LineFamily f = {
        L"RPG",
        nullptr,
        true,
        false,
        FamilyReactivePowerG,
        18,
        3,
        {A, MX, MN},
        {38325, 38323, 38324},
        {},
        0,
        [](int32_t i, int32_t j, int32_t k) { return 2586 + 50 * (i - 1) + 2 * (j - 1) + k; },
        noNeutral};
    addLineFamily(f, typeFlags, phaseFlags, balanceFlags, decimals, store);
}
