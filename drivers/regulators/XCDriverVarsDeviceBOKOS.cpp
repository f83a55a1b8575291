/*
 * Builds the variable table of the BOKOS regulator from fixed rows: a block of network values with
 * its maxima, then minima, energies, harmonics, alarms and capacitor steps. createVariables runs
 * the base class first and then the add functions, which put variables into the table under fixed
 * numeric codes. The code ties everything together: setFlags and setDisplay run after the adding
 * is done and find the variables again by code range. A row moved to another code therefore needs
 * the ranges in those two functions changed with it. Record codes are a second numbering, used for
 * stored values and independent of the variable codes.
 */
#include "drivers/regulators/XCDriverVarsDeviceBOKOS.h"

#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceBOKOS BokosVars;

// Unit codes handed to addVariable. UnitNone is 0, so the calls that pass a literal 0 as the unit
// mean no unit. Some alarm values start without one and get a text unit in setDisplay.
enum BokosUnit : int32_t {
    UnitNone = 0,
    UnitVolt = 1,
    UnitAmpere = 2,
    UnitVoltAmpere = 3,
    UnitWatt = 4,
    UnitVarInductive = 5,
    UnitVarCapacitive = 6,
    UnitPowerFactor = 7,
    UnitHertz = 8,
    UnitPercent = 9,
    UnitWattHour = 10,
    UnitVarInductiveHour = 11,
    UnitVarCapacitiveHour = 12,
    UnitDateTime = 13
};

const int32_t kNotStored = XCDriverVars::kNotStored;
const int32_t kDouble = XCVSValue::TypeDOUBLE;
const int32_t kByte = XCVSValue::TypeBYTE;

// How the variables of a row are numbered and described.
enum RowShape {
    ShapePhases4, // phases 1 to 3 and the three-phase value
    ShapePairs,   // the voltages 1-2, 2-3, 3-1 and the three-phase value
    ShapePhases3, // phases 1 to 3
    ShapeSingle   // one value, described by its text id alone
};

// One quantity of the instantaneous block and of its maxima (code + 80).
struct BlockRow {
    uint32_t code;
    const wchar_t* stem; // name: stem + "I" or "MX" + phase
    RowShape shape;
    int32_t unit;
    // Power of ten of the held value against the unit: -3 with UnitAmpere means milliamperes, 3
    // with a power or energy unit means kilo-units. The factor shown to the user is set apart from
    // this, in setDisplay.
    int32_t unitsFactor;
    int32_t decimals;
    // Decimals of the maximum, which may differ from the instantaneous value: the voltages have 2
    // decimals but 1 for their maxima.
    int32_t maxDecimals;
    bool powerFactor; // PFAVERAGE and PFMAX
    // Storage kind and record code by position in the row. A row with fewer than four values
    // leaves the rest at 0, and those entries are never read because rowCount bounds the loop.
    int32_t stdType[4];
    int32_t stdCode[4];
    // Added only to record codes of 0 or more. VA of phase 1 is recorded at 1009 and its maximum
    // at 1109; the rows from code 72 on use 50, so 1791 becomes 1841.
    int32_t maxStdDelta; // record code of the maximum: instantaneous + delta
    int32_t text;
    int32_t maxText;
    bool exported; // the exported direction: " -" after the phase
};

// Short names that keep the rows below narrow. N goes with the record code -1, as in the ACP row.
const int32_t Q = StoreQuality, S = StoreSpecial, N = kNotStored;

// The rows fill codes 0 to 79 without a gap: each starts where the one before ends, by the count
// of its shape. The maxima are the same rows 80 higher, so a code of 80 or more here would collide
// with them. Record codes do not follow this order: the phase voltages at codes 0 to 3 are
// recorded at 4 to 7, the voltages between phases at codes 4 to 7 are recorded at 0 to 3. Consumed
// and exported powers alternate, 12, 14, 16, 18 against 13, 15, 17, 19.
const BlockRow kBlockRows[] = {
    {0, L"V", ShapePhases4, UnitVolt, 0, 2, 1, false, {Q, Q, Q, Q}, {4, 5, 6, 7}, 100, 157, 158, false},
    {4, L"V", ShapePairs, UnitVolt, 0, 2, 1, false, {Q, Q, Q, Q}, {0, 1, 2, 3}, 100, 157, 158, false},
    {8, L"A", ShapePhases4, UnitAmpere, -3, 1, 1, false, {Q, Q, Q, Q}, {8, 9, 10, 11}, 100, 160, 161, false},
    {12,
     L"VA",
     ShapePhases4,
     UnitVoltAmpere,
     0,
     1,
     1,
     false,
     {0, 0, 0, Q},
     {1009, 1010, 1011, 45},
     100,
     139,
     140,
     false},
    {16,
     L"AP",
     ShapePhases4,
     UnitWatt,
     0,
     1,
     1,
     false,
     {Q, Q, Q, Q},
     {12, 14, 16, 18},
     100,
     24501,
     149,
     false},
    {20,
     L"CP",
     ShapePhases4,
     UnitVarCapacitive,
     0,
     1,
     1,
     false,
     {Q, Q, Q, Q},
     {28, 30, 32, 34},
     100,
     142,
     143,
     false},
    {24,
     L"IP",
     ShapePhases4,
     UnitVarInductive,
     0,
     1,
     1,
     false,
     {Q, Q, Q, Q},
     {20, 22, 24, 26},
     100,
     145,
     146,
     false},
    {28,
     L"PF",
     ShapePhases4,
     UnitPowerFactor,
     0,
     3,
     3,
     true,
     {0, 0, 0, 0},
     {36, 38, 40, 42},
     100,
     163,
     164,
     false},
    {32,
     L"COS",
     ShapePhases4,
     UnitPowerFactor,
     0,
     3,
     3,
     true,
     {0, 0, 0, 0},
     {1030, 1031, 1032, 1033},
     100,
     33014,
     33012,
     false},
    {36,
     L"NVA",
     ShapePhases4,
     UnitVoltAmpere,
     0,
     1,
     1,
     false,
     {0, 0, 0, 0},
     {1019, 1020, 1021, 1022},
     100,
     139,
     140,
     true},
    {40,
     L"NAP",
     ShapePhases4,
     UnitWatt,
     0,
     3,
     3,
     false,
     {Q, Q, Q, Q},
     {13, 15, 17, 19},
     100,
     24501,
     149,
     true},
    {44,
     L"NCP",
     ShapePhases4,
     UnitVarCapacitive,
     0,
     1,
     1,
     false,
     {Q, Q, Q, Q},
     {29, 31, 33, 35},
     100,
     142,
     143,
     true},
    {48,
     L"NIP",
     ShapePhases4,
     UnitVarInductive,
     0,
     1,
     1,
     false,
     {Q, Q, Q, Q},
     {21, 23, 25, 27},
     100,
     145,
     146,
     true},
    {52,
     L"NPF",
     ShapePhases4,
     UnitPowerFactor,
     0,
     3,
     3,
     true,
     {0, 0, 0, 0},
     {37, 39, 41, 43},
     100,
     163,
     164,
     true},
    {56,
     L"NCOS",
     ShapePhases4,
     UnitPowerFactor,
     0,
     3,
     3,
     true,
     {0, 0, 0, 0},
     {1034, 1035, 1036, 1037},
     100,
     33014,
     33012,
     true},
    {60,
     L"DV",
     ShapePhases3,
     UnitPercent,
     0,
     1,
     1,
     false,
     {S, S, S, 0},
     {52, 53, 54, 0},
     100,
     923,
     925,
     false},
    {63,
     L"DA",
     ShapePhases3,
     UnitPercent,
     0,
     1,
     1,
     false,
     {S, S, S, 0},
     {1012, 1013, 1014, 0},
     100,
     924,
     926,
     false},
    {66, L"HZ", ShapeSingle, UnitHertz, 0, 2, 1, false, {S, 0, 0, 0}, {44, 0, 0, 0}, 100, 135, 151, false},
    {67, L"AN", ShapeSingle, UnitAmpere, -3, 1, 1, false, {Q, 0, 0, 0}, {59, 0, 0, 0}, 100, 169, 170, false},
    {68,
     L"ACP",
     ShapePhases4,
     UnitVarCapacitive,
     0,
     1,
     1,
     false,
     {N, N, N, N},
     {-1, -1, -1, -1},
     0,
     34742,
     34743,
     false},
    {72,
     L"AC",
     ShapePhases3,
     UnitAmpere,
     -3,
     1,
     1,
     false,
     {Q, Q, Q, 0},
     {1791, 1792, 1793, 0},
     50,
     34906,
     34909,
     false},
    {75,
     L"ANC",
     ShapeSingle,
     UnitAmpere,
     -3,
     1,
     1,
     false,
     {Q, 0, 0, 0},
     {1794, 0, 0, 0},
     50,
     34907,
     34910,
     false},
    {76,
     L"AEL",
     ShapeSingle,
     UnitAmpere,
     -3,
     1,
     1,
     false,
     {Q, 0, 0, 0},
     {1790, 0, 0, 0},
     50,
     574,
     575,
     false},
    {77,
     L"DAC",
     ShapePhases3,
     UnitPercent,
     0,
     1,
     1,
     false,
     {S, S, S, 0},
     {1795, 1796, 1797, 0},
     50,
     34908,
     34911,
     false},
};

// The three-phase value has an empty suffix here but 123 among the pairs. This keeps the two rows
// with the stem V apart: VI1 and VI for the phases, VI12 and VI123 for the pairs.
const wchar_t* const kPhaseSuffix[4] = {L"1", L"2", L"3", L""};
const wchar_t* const kPairSuffix[4] = {L"12", L"23", L"31", L"123"};

// Number of variables a row makes. It is at most 4, the size of the suffix tables and of the
// record arrays in BlockRow.
int rowCount(RowShape shape) {
    return shape == ShapeSingle ? 1 : shape == ShapePhases3 ? 3 : 4;
}

// The phase part of a description: " " and the phase (pair) text.
void describePhase(TextDescription& d, RowShape shape, int i) {
    // Returns before the blank is added, so a single value's description does not end in a space.
    if (shape == ShapeSingle)
        return;
    d.text(" ");
    if (shape != ShapePairs) {
        // Texts 153 to 155 are the phases and 156 is the three-phase value, reached with i = 3.
        d.id(153 + i);
        return;
    }
    // The second phase of a pair is a plain digit after the text of the first: i = 2 gives text
    // 155 followed by 1, for the voltage 3-1. The value of all three joins the texts 153, 154 and
    // 155.
    static const char* const second[3] = {"2", "3", "1"};
    if (i < 3)
        d.id(153 + i).text(second[i]);
    else
        d.id(153).id(154).id(155);
}

// Adds all rows once, either as instantaneous values or as maxima. Both passes share the rows, so
// a new quantity gets its maximum without further code. Example: the row A at code 8 with i = 1
// gives AI2 at code 9, recorded at 9, and in the second pass AMX2 at code 89, recorded at 109.
void addBlock(XCDriverVars& table, bool maxima) {
    for (const BlockRow& row : kBlockRows) {
        for (int i = 0; i < rowCount(row.shape); ++i) {
            const uint32_t code =
                row.code + static_cast<uint32_t>(i) + (maxima ? BokosVars::kMaximaOffset : 0);
            const wchar_t* suffix = row.shape == ShapePairs    ? kPairSuffix[i]
                                    : row.shape == ShapeSingle ? L""
                                                               : kPhaseSuffix[i];
            const VariableName name(L"%ls%ls%ls", row.stem, maxima ? L"MX" : L"I", suffix);
            TextDescription d;
            d.id(maxima ? row.maxText : row.text);
            describePhase(d, row.shape, i);
            if (row.exported)
                d.text(" -");
            // Power factors and cosines have their own aggregations, distinct from the plain
            // average and maximum used for the other quantities.
            int32_t aggregation = row.powerFactor ? AggregationPfAverage : AggregationAverage;
            int32_t decimals = row.decimals;
            int32_t stdCode = row.stdCode[i];
            if (maxima) {
                aggregation = row.powerFactor ? AggregationPfMax : AggregationMax;
                decimals = row.maxDecimals;
                // A negative code means there is no record and must stay -1; adding the delta
                // could turn it into a valid code.
                if (stdCode >= 0)
                    stdCode += row.maxStdDelta;
                // These exceptions test the final code, with the maxima offset already in it: 83
                // is 3 + 80 and 136 is 56 + 80. They have to be adapted if the rows are
                // renumbered.
                if (code == 83) // VMX: the average of the phases' maxima
                    aggregation = AggregationAverage;
                if (code >= 136 && code <= 138) // NCOSMX1 to NCOSMX3
                    aggregation = AggregationMax;
                // NCOSMX, the three-phase value. It keeps the power-factor maximum aggregation,
                // unlike its three phases, and has 2 decimals in place of the row's 3.
                if (code == 139)
                    decimals = 2;
            }
            table.addVariable(code, name, d.c_str(), kDouble, aggregation, row.unit, row.unitsFactor,
                              decimals, row.stdType[i], stdCode);
        }
    }
}

// Minima exist for the power factor and the cosine only, phases 1 to 3 and the three-phase value.
// Their record codes lie 200 above the instantaneous ones: PF 36, 38, 40, 42 become 236, 238, 240,
// 242, and COS 1030 to 1033 become 1230 to 1233.
void addMinima(XCDriverVars& table) {
    for (int i = 0; i < 4; ++i) {
        TextDescription pf, cos;
        pf.id(165).text(" ").id(153 + i);
        cos.id(33013).text(" ").id(153 + i);
        table.addVariable(BokosVars::kCodePFMN1 + i, VariableName(L"PFMN%ls", kPhaseSuffix[i]), pf.c_str(),
                          kDouble, AggregationPfMin, UnitPowerFactor, 0, 3, 0, 236 + 2 * i);
        table.addVariable(BokosVars::kCodeCOSMN1 + i, VariableName(L"COSMN%ls", kPhaseSuffix[i]), cos.c_str(),
                          kDouble, AggregationPfMin, UnitPowerFactor, 0, 3, 0, 1230 + i);
    }
}

struct EnergyRow {
    uint32_t code;
    const wchar_t* name;
    int32_t unit;
    int32_t stdCode;
    int32_t text;
};

// Three consumed energies, then the same three exported. The codes must stay consecutive, since
// addEnergies derives two more sets of six from them.
const EnergyRow kEnergies[6] = {
    {168, L"AE", UnitWattHour, 2072, 24500},        {169, L"IE", UnitVarInductiveHour, 2073, 167},
    {170, L"CE", UnitVarCapacitiveHour, 2074, 168}, {171, L"NAE", UnitWattHour, 2076, 207},
    {172, L"NIE", UnitVarInductiveHour, 2077, 210}, {173, L"NCE", UnitVarCapacitiveHour, 2078, 213}};

// Makes three variables from each counter: the difference over a period, which is stored, and the
// first and last readings, which are not. AE is at 168, AEB at 174 and AEE at 180. The last two
// sets fill 174 to 185, the range that setFlags treats on its own.
void addEnergies(XCDriverVars& table) {
    for (const EnergyRow& e : kEnergies) {
        TextDescription d;
        d.id(e.text);
        table.addVariable(e.code, e.name, d.c_str(), kDouble, AggregationDifferential, e.unit, 3, 3,
                          StoreQuality, e.stdCode);
    }
    for (const EnergyRow& e : kEnergies) {
        TextDescription d;
        d.id(e.text).text(" ").id(34452);
        table.addVariable(e.code + 6, VariableName(L"%lsB", e.name), d.c_str(), kDouble, AggregationFirst,
                          e.unit, 3, 3, kNotStored, -1);
    }
    for (const EnergyRow& e : kEnergies) {
        TextDescription d;
        d.id(e.text).text(" ").id(34453);
        table.addVariable(e.code + 12, VariableName(L"%lsE", e.name), d.c_str(), kDouble, AggregationLast,
                          e.unit, 3, 3, kNotStored, -1);
    }
}

// The three harmonic families: voltage, current, capacitor current.
struct HarmonicFamily {
    const wchar_t* letter;
    uint32_t fundamental;
    uint32_t orders; // order 2 of phase 1
    int32_t fundamentalUnit;
    int32_t fundamentalFactor;
    int32_t fundamentalDecimals;
    int32_t fundamentalText;
    int32_t orderText;
    // Phases lie 50 record codes apart. The highest offset within a phase is 32, for order 32 with
    // a shift of 1, so the phases do not run into each other.
    int32_t firstStd;   // phase p at firstStd + 50 (p - 1)
    int32_t orderShift; // order h at + (h - 1) + orderShift
    uint32_t spectrum;
    int32_t spectrumText;
};

const HarmonicFamily kHarmonics[3] = {
    {L"V", BokosVars::kCodeARM1V1, BokosVars::kCodeARM2V1, UnitVolt, 0, 2, 818, 813, 500, 0, 661, 808},
    {L"A", BokosVars::kCodeARM1A1, BokosVars::kCodeARM2A1, UnitAmpere, -3, 1, 819, 814, 650, 0, 664, 809},
    // The capacitor-current orders are stored from order h at + h: codes
    // 2401, 2451 and 2501 are never used.
    {L"AC", BokosVars::kCodeARM1AC1, BokosVars::kCodeARM2AC1, UnitAmpere, -3, 1, 34725, 34726, 2400, 1,
     BokosVars::kCodeARMAC1, 34727}};

// Adds the fundamentals in volts or amperes, then orders 2 to 32 in percent, then one spectrum
// variable per phase. The spectra gather samples and have no record code, while the fundamentals
// and orders are stored.
void addHarmonics(XCDriverVars& table) {
    for (const HarmonicFamily& f : kHarmonics)
        for (int p = 0; p < 3; ++p) {
            TextDescription fd;
            fd.id(f.fundamentalText).text(" ").id(153 + p);
            table.addVariable(f.fundamental + p, VariableName(L"ARM1%ls%d", f.letter, p + 1), fd.c_str(),
                              kDouble, AggregationAverage, f.fundamentalUnit, f.fundamentalFactor,
                              f.fundamentalDecimals, StoreQuality, f.firstStd + 50 * p);
        }
    for (int h = 2; h <= 32; ++h)
        for (const HarmonicFamily& f : kHarmonics)
            for (int p = 0; p < 3; ++p) {
                TextDescription d;
                d.param(f.orderText, h).text(" ").id(153 + p);
                // Codes run by order and then by phase within a family. Voltage order 5 of phase 2
                // is at orders + 3 x 3 + 1 = orders + 10, with the record code 500 + 50 + 4 + 0 =
                // 554. For the capacitor current the shift of 1 puts order 2 of phase 1 at 2402.
                table.addVariable(f.orders + 3 * (h - 2) + p, VariableName(L"ARM%d%ls%d", h, f.letter, p + 1),
                                  d.c_str(), kDouble, AggregationAverage, UnitPercent, 0, 1, StoreQuality,
                                  f.firstStd + 50 * p + (h - 1) + f.orderShift);
            }
    for (const HarmonicFamily& f : kHarmonics)
        for (int p = 0; p < 3; ++p) {
            TextDescription d;
            d.id(f.spectrumText).text(" ").id(153 + p);
            table.addVariable(f.spectrum + p, VariableName(L"ARM%ls%d", f.letter, p + 1), d.c_str(), kDouble,
                              AggregationSamples, UnitPercent, 0, 2, kNotStored, -1);
        }
}

struct AlarmRow {
    const wchar_t* name;
    int32_t unit;
    int32_t unitsFactor;
    int32_t decimals;
    int32_t valueText;
    int32_t outText;
    int32_t relayText;
};

// The position in this table fixes the codes: alarm i takes three consecutive codes for value,
// output and relay, and one date code. Inserting or reordering rows would shift them away from the
// fixed codes used in setDisplay.
const AlarmRow kAlarms[9] = {{L"TEMP", UnitNone, 0, 0, 34503, 34504, 34662},
                             {L"VOLTAGE", UnitVolt, 0, 0, 34747, 34666, 34667},
                             {L"THDV", UnitNone, 0, 1, 34509, 34510, 34671},
                             {L"THDIXI", UnitNone, 0, 0, 34748, 34675, 34676},
                             {L"THDISTEP", UnitNone, 0, 1, 34677, 34680, 34681},
                             {L"THDIC", UnitNone, 0, 0, 34749, 34685, 34686},
                             {L"KVARNC", UnitVarCapacitive, 3, 0, 34750, 34690, 34691},
                             {L"COS", UnitNone, 0, 0, 34751, 34695, 34696},
                             {L"UNDERCURRENT", UnitAmpere, 0, 0, 34513, 34514, 34700}};

// Adds a variable that shows the last value and is not stored, hence the record code -1. Unit,
// factor and decimals default to none.
XCVSVariable* addPlain(XCDriverVars& table, uint32_t code, const wchar_t* name, int32_t text, int32_t type,
                       int32_t unit = UnitNone, int32_t factor = 0, int32_t decimals = 0) {
    TextDescription d;
    d.id(text);
    return table.addVariable(code, name, d.c_str(), type, AggregationLast, unit, factor, decimals, kNotStored,
                             -1);
}

// Adds the nine alarms of the table, their dates, the leakage and lost-current bytes of 16 steps,
// and the common alarm bytes. None of these variables is stored.
void addAlarms(XCDriverVars& table) {
    for (uint32_t i = 0; i < 9; ++i) {
        const AlarmRow& a = kAlarms[i];
        const uint32_t v = BokosVars::kCodeAlarmFirst + 3 * i;
        addPlain(table, v, VariableName(L"ALARM_%ls_VALUE", a.name), a.valueText, kDouble, a.unit,
                 a.unitsFactor, a.decimals);
        addPlain(table, v + 1, VariableName(L"ALARM_%ls_OUT", a.name), a.outText, kDouble);
        addPlain(table, v + 2, VariableName(L"ALARM_%ls_RELAY", a.name), a.relayText, kDouble);
    }
    for (uint32_t i = 0; i < 9; ++i) {
        XCVSVariable* date =
            table.addVariable(BokosVars::kCodeAlarmDate1 + i, VariableName(L"ALARM_%ls_DT", kAlarms[i].name),
                              "", XCVSValue::TypeDATE, AggregationLast, UnitDateTime, 0, 6, kNotStored, -1);
        // The dates start from an explicit 0. The pointer is tested first because addVariable may
        // return null.
        if (date)
            date->setValueDouble(0.0);
    }
    for (int n = 1; n <= 16; ++n) {
        TextDescription leakage, lost;
        leakage.param(34761, n);
        lost.param(34762, n);
        const int32_t b = kByte;
        // With n from 1 to 16 the four groups fill 501 to 516, 517 to 532, 536 to 551 and 552 to
        // 567. This loop leaves 533 to 535 free between the second and third groups. The VALUE and
        // SHUT variables of a step share one description, so only the name tells them apart.
        table.addVariable(500 + n, VariableName(L"ALARM_LEAKAGE_C%d_VALUE", n), leakage.c_str(), b,
                          AggregationLast, 0, 0, 0, kNotStored, -1);
        table.addVariable(516 + n, VariableName(L"ALARM_LEAKAGE_C%d_SHUT", n), leakage.c_str(), b,
                          AggregationLast, 0, 0, 0, kNotStored, -1);
        table.addVariable(535 + n, VariableName(L"ALARM_LOSTIC_C%d_VALUE", n), lost.c_str(), b,
                          AggregationLast, 0, 0, 0, kNotStored, -1);
        table.addVariable(551 + n, VariableName(L"ALARM_LOSTIC_C%d_SHUT", n), lost.c_str(), b,
                          AggregationLast, 0, 0, 0, kNotStored, -1);
    }
    addPlain(table, BokosVars::kCodeLeakageRelay, L"ALARM_LEAKAGE_RELAY", 34763, kByte);
    addPlain(table, BokosVars::kCodeLeakageLiteral, L"ALARM_LEAKAGE_LITERAL", 34763, kByte);
    addPlain(table, BokosVars::kCodeLeakageOut, L"ALARM_LEAKAGE_OUT", 34763, kByte);
    addPlain(table, BokosVars::kCodeLosticRelay, L"ALARM_LOSTIC_RELAY", 34764, kByte);
    addPlain(table, BokosVars::kCodeSpecialCurrent, L"ALARM_SPECIAL_CURRENT", 35102, kByte);
    addPlain(table, BokosVars::kCodeSpecialLeakage, L"ALARM_SPECIAL_LEAKAGE", 35103, kByte);
    addPlain(table, BokosVars::kCodeAlarmRelay, L"ALARM_RELAY", 34779, kByte);
}

// Adds state, time and three phase currents for 16 steps at codes 581 to 596, 597 to 612 and 613
// to 660. The state is not stored; the time and the currents are.
void addSteps(XCDriverVars& table) {
    for (int n = 1; n <= 16; ++n) {
        TextDescription state, time;
        state.param(34728, n);
        time.param(35113, n);
        table.addVariable(580 + n, VariableName(L"C%dST", n), state.c_str(), kDouble, AggregationLast, 0, 0,
                          0, kNotStored, -1);
        table.addVariable(596 + n, VariableName(L"C%dTM", n), time.c_str(), kDouble, AggregationLast, 0, 0, 0,
                          StoreQuality, 981 + n);
        for (int p = 0; p < 3; ++p) {
            TextDescription current;
            current.param(35135, n).text(" ").id(153 + p);
            // The base is 610 because n starts at 1, so the first current is at 613, just after
            // the last time. Step 2 of phase 3 has the code 610 + 6 + 2 = 618 and the record code
            // 1044 + 200 + 2 = 1246.
            table.addVariable(610 + 3 * n + p, VariableName(L"C%dAI%d", n, p + 1), current.c_str(), kDouble,
                              AggregationAverage, UnitAmpere, -3, 1, StoreQuality, 1044 + 100 * p + n);
        }
    }
}

// Gives flag bits by code range, so it must run once all variables exist. The last branch covers 0
// to 173, 186 to 473 and 597 to 660, which includes the step times and currents but not the step
// states. Each list of bits ends with -1.
void setFlags(XCDriverVars& table) {
    for (uint32_t code = 0; code <= BokosVars::kCodeLast; ++code) {
        XCVSVariable* v = table.getVariable(code);
        // Not all codes up to the last need to have a variable; unused ones are skipped.
        if (!v)
            continue;
        if (code >= 174 && code <= 185)
            v->setFlagBits(5, 6, -1);
        else if (code >= 474 && code <= 596)
            v->setFlagBits(2, 4, -1);
        else if (code >= 661)
            v->setFlagBits(7, -1);
        else
            v->setFlagBits(2, 4, 5, 6, -1);
    }
}

// Calls f for the variables from first to last, both included. Codes without a variable are passed
// over, so a range may span gaps.
template <typename F> void forRange(XCDriverVars& table, uint32_t first, uint32_t last, F f) {
    for (uint32_t code = first; code <= last; ++code)
        if (XCVSVariable* v = table.getVariable(code))
            f(v);
}

// Sets how values are shown, without touching the factors and decimals given to addVariable. The
// steps build on each other: factors first, then 0 decimals for everything, then the exceptions.
void setDisplay(XCDriverVars& table) {
    // Display units: the currents in amperes (the earth leakage in
    // milliamperes), the powers in kilo-units; each with its maximum.
    struct FactorRange {
        uint32_t first, last;
        int32_t factor;
    };
    static const FactorRange factors[] = {{8, 11, 0},   {67, 67, 0}, {72, 75, 0}, {77, 79, 0},
                                          {76, 76, -3}, {12, 27, 3}, {36, 51, 3}, {68, 71, 3}};
    // Ranges name the instantaneous codes only; the second offset repeats them for the maxima, so
    // 12 to 27 also covers 92 to 107.
    for (const FactorRange& r : factors)
        for (uint32_t offset : {0u, BokosVars::kMaximaOffset})
            forRange(table, r.first + offset, r.last + offset,
                     [&r](XCVSVariable* v) { v->setDisplayFormat(r.factor, 0); });
    forRange(table, BokosVars::kCodeARM1A1, BokosVars::kCodeARM1A1 + 2,
             [](XCVSVariable* v) { v->setDisplayFormat(0, 0); });
    // Must come before the decimals table, whose entries it would otherwise wipe out. Codes absent
    // from that table keep 0 decimals, for example the energies 168 to 185.
    forRange(table, 0, BokosVars::kCodeLast, [](XCVSVariable* v) { v->setDisplayDecimals(0); });

    // Looks up the unit code of a text once and sets it on a range, replacing the unit the
    // variable was created with.
    auto unit = [&table](uint32_t first, uint32_t last, const wchar_t* text) {
        const int32_t code = getUserUnitCode(XCWString(text));
        forRange(table, first, last, [code](XCVSVariable* v) { v->setUnits(code); });
    };
    unit(474, 474, L"\u00B0C");
    unit(480, 480, L"%");
    unit(486, 486, L"%");
    unit(489, 489, L"%");
    unit(483, 483, L"A");
    unit(BokosVars::kCodeStepTime1, BokosVars::kCodeStepTime1 + 15, L"h");

    struct DecimalRange {
        uint32_t first, last;
        int32_t decimals;
    };
    // The ranges do not overlap, so their order has no effect. Maxima are listed separately here,
    // not derived by the offset as with the factors: 28 to 35 has its counterpart in 108 to 115. A
    // new quantity therefore needs an entry for each.
    static const DecimalRange decimals[] = {
        {480, 480, 1}, {486, 486, 1}, {67, 67, 1},   {147, 147, 1}, {8, 27, 1},    {36, 51, 1}, {68, 71, 1},
        {88, 107, 1},  {116, 131, 1}, {148, 151, 1}, {186, 473, 1}, {661, 669, 1}, {60, 65, 1}, {140, 145, 1},
        {72, 79, 1},   {152, 154, 1}, {157, 159, 1}, {66, 66, 2},   {495, 495, 2}, {0, 7, 2},   {80, 87, 2},
        {28, 35, 3},   {52, 59, 3},   {108, 115, 3}, {132, 139, 3}, {160, 167, 3}};
    for (const DecimalRange& r : decimals)
        forRange(table, r.first, r.last, [&r](XCVSVariable* v) { v->setDisplayDecimals(r.decimals); });
}

} // namespace

XCDriverVarsDeviceBOKOS::XCDriverVarsDeviceBOKOS() = default;

XCDriverVarsDeviceBOKOS::~XCDriverVarsDeviceBOKOS() = default;

// Fills the table; a failure of the base class ends it with false before any variable of this
// class is added.
bool XCDriverVarsDeviceBOKOS::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    addBlock(*this, false);
    addBlock(*this, true);
    addMinima(*this);
    addEnergies(*this);
    addHarmonics(*this);
    addAlarms(*this);
    addSteps(*this);
    // From here on variables are looked up by code, so additions belong above this line; one made
    // later would miss its flags and display settings.
    setFlags(*this);
    applyDisplayFormats();
    // Comes after applyDisplayFormats so that the display settings made here are the last ones
    // applied.
    setDisplay(*this);
    return true;
}
