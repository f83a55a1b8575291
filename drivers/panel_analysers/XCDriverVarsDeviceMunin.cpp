/*
 * Builds the variable table of an analyser that reports one value per quantity, without separate
 * phases, and answers range queries on it. A constant array of rows yields the instantaneous,
 * maximum and minimum variables; a second one yields four groups of energy variables. Every
 * variable gets an explicit code, so rows may stand in any order, but the flag and decimals passes
 * test code ranges and depend on how the codes are laid out. Those passes look variables up by
 * code and must follow the adding.
 */
#include "drivers/panel_analysers/XCDriverVarsDeviceMunin.h"

#include <cfloat>

#include "foundation/xml/TextXml.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceMunin MuninVars;

// Units of the analyser's variables.
enum MuninUnit : int32_t {
    MuninUnitNone = 0,
    MuninUnitVolt = 1,
    MuninUnitAmpere = 2,
    MuninUnitVoltAmpere = 3,
    MuninUnitWatt = 4,
    MuninUnitVarInductive = 5,
    MuninUnitVarCapacitive = 6,
    MuninUnitPowerFactor = 7,
    MuninUnitWattHour = 10,
    MuninUnitVarInductiveHour = 11,
    MuninUnitVarCapacitiveHour = 12
};

const int32_t kMuninNoStore = XCDriverVars::kNotStored;

// One quantity of the measurement blocks: its instantaneous variable at
// code `offset`, its maximum 12 and its minimum 24 codes later.
struct MuninBlockRow {
    const wchar_t* stem; // with the leading "N" of the negative direction
    // Must be unique and below the block size of 12, or a quantity would land on a code of the
    // next block.
    uint32_t offset;
    int32_t text[3]; // I, MX, MN
    int32_t unit;
    int32_t factor;
    int32_t decimals;
    int32_t stdType[3];
    // Maximum and minimum are 100 and 200 above the instantaneous code. From the current on, these
    // are the codes the FUDEX table gives to its three-phase totals, such as 18 for AP and 1022
    // for NVA.
    int32_t stdCode[3];
    // Selects the power factor aggregations instead of the plain average, maximum and minimum.
    bool powerFactor;
};

// clang-format off
const MuninBlockRow kMuninBlockRows[] = {
    {L"V",   0,  {157, 158, 159},   MuninUnitVolt,          0, 1, {0x1000, 0x1000, 0x1000}, {7, 107, 207},       false},
    {L"A",   1,  {160, 161, 162},   MuninUnitAmpere,        0, 3, {0x1000, 0x1000, 0x1000}, {11, 111, 211},      false},
    {L"AP",  2,  {24501, 149, 150}, MuninUnitWatt,          3, 3, {0x1000, 0x1000, 0x1000}, {18, 118, 218},      false},
    {L"NAP", 3,  {24501, 149, 150}, MuninUnitWatt,          3, 3, {0x1000, 0x1000, 0x1000}, {19, 119, 219},      false},
    {L"IP",  4,  {145, 146, 147},   MuninUnitVarInductive,  3, 3, {0x1000, 0x1000, 0x1000}, {26, 126, 226},      false},
    {L"NIP", 5,  {145, 146, 147},   MuninUnitVarInductive,  3, 3, {0x1000, 0x1000, 0x1000}, {27, 127, 227},      false},
    {L"CP",  6,  {142, 143, 144},   MuninUnitVarCapacitive, 3, 3, {0x1000, 0x1000, 0x1000}, {34, 134, 234},      false},
    {L"NCP", 7,  {142, 143, 144},   MuninUnitVarCapacitive, 3, 3, {0x1000, 0x1000, 0x1000}, {35, 135, 235},      false},
    {L"VA",  8,  {139, 140, 141},   MuninUnitVoltAmpere,    3, 3, {0x1000, 0x1000, 0x1000}, {45, 145, 245},      false},
    {L"NVA", 9,  {139, 140, 141},   MuninUnitVoltAmpere,    3, 3, {0x1000, 0x1000, 0x1000}, {1022, 1122, 1222},  false},
    {L"PF",  10, {163, 164, 165},   MuninUnitPowerFactor,   0, 2, {0, 0, 0},                {42, 142, 242},      true},
    // The power factors keep their sign (a negative direction's is below
    // 0), so all of them are stored signed; unsigned, a negative minimum
    // would be stored as 0.
    {L"NPF", 11, {163, 164, 165},   MuninUnitPowerFactor,   0, 2, {0, 0, 0},                {43, 143, 243},      true},
};
// clang-format on

// An energy with its unit, texts and store code (-1 not stored).
struct MuninEnergyRow {
    const wchar_t* stem;
    // The text and the store code are not kept in the row; the two functions below derive them
    // from this code.
    uint32_t code;
    int32_t unit;
};

// Each row is used four times in addMuninTail, for the energy itself and for its "P", "B" and "E"
// variables.
const MuninEnergyRow kMuninEnergies[6] = {
    {L"AE", MuninVars::kCodeAE, MuninUnitWattHour},
    {L"NAE", MuninVars::kCodeNAE, MuninUnitWattHour},
    {L"IE", MuninVars::kCodeIE, MuninUnitVarInductiveHour},
    {L"NIE", MuninVars::kCodeNIE, MuninUnitVarInductiveHour},
    {L"CE", MuninVars::kCodeCE, MuninUnitVarCapacitiveHour},
    {L"NCE", MuninVars::kCodeNCE, MuninUnitVarCapacitiveHour},
};

// Takes the code of the energy itself, not one of its derived variables. NCE has no case of its
// own, so any code not listed gets its text, 213; a new energy needs its own case.
int32_t muninEnergyText(uint32_t code) {
    switch (code) {
    case MuninVars::kCodeAE:
        return 24500;
    case MuninVars::kCodeIE:
        return 167;
    case MuninVars::kCodeCE:
        return 168;
    case MuninVars::kCodeNAE:
        return 207;
    case MuninVars::kCodeNIE:
        return 210;
    default:
        return 213;
    }
}

int32_t muninEnergyStoreCode(uint32_t code) {
    // AE 46, NAE 47, IE 48, NIE 49, CE 50, NCE 51.
    const int32_t kind = static_cast<int32_t>(code - MuninVars::kCodeAE);
    // Works while the codes run AE, IE, CE, NAE, NIE, NCE without a gap. NIE is then kind 4:
    // quantity 1, negative 1, so 46 + 2 + 1 = 49.
    const int32_t quantity = kind % 3, negative = kind / 3;
    return 46 + 2 * quantity + negative;
}

void addMuninBlocks(XCDriverVars& table) {
    static const wchar_t* const kindWord[3] = {L"I", L"MX", L"MN"};
    static const int32_t plainAggregation[3] = {AggregationAverage, AggregationMax, AggregationMin};
    static const int32_t pfAggregation[3] = {AggregationPfAverage, AggregationPfMax, AggregationPfMin};
    for (const MuninBlockRow& row : kMuninBlockRows) {
        // The direction is read from the first letter of the stem, so a positive quantity must not
        // have a stem that begins with "N".
        const bool negative = row.stem[0] == L'N';
        for (int kind = 0; kind < 3; ++kind) {
            TextDescription d;
            d.id(row.text[kind]).text(" ");
            if (negative)
                d.text(" -");
            // The row's offset is moved by one block of 12 per kind: NAP with the offset 3 becomes
            // NAPI at 3, NAPMX at 15 and NAPMN at 27.
            table.addVariable(row.offset + MuninVars::kBlockSize * static_cast<uint32_t>(kind),
                              VariableName(L"%ls%ls", row.stem, kindWord[kind]), d.c_str(),
                              XCVSValue::TypeDOUBLE,
                              row.powerFactor ? pfAggregation[kind] : plainAggregation[kind], row.unit,
                              row.factor, row.decimals, row.stdType[kind], row.stdCode[kind]);
        }
    }
}

void addMuninTail(XCDriverVars& table) {
    const int32_t dbl = XCVSValue::TypeDOUBLE;
    // The store code 820 is also that of the three-phase MDI in the FUDEX table (817 + 3). The
    // maximum next to it is not stored.
    table.addVariable(MuninVars::kCodeMDI, L"MDI",
                      TextDescription().id(271).text(" ").id(32171).text(" ").c_str(), dbl,
                      AggregationMaxDemand, MuninUnitWatt, 3, 3, 0x1000, 820);
    table.addVariable(MuninVars::kCodeMDMX, L"MDMX",
                      TextDescription().id(271).text(" ").id(338).text(" ").c_str(), dbl, AggregationMax,
                      MuninUnitWatt, 3, 3, kMuninNoStore, -1);
    for (const MuninEnergyRow& e : kMuninEnergies)
        table.addVariable(e.code, e.stem, TextDescription().id(muninEnergyText(e.code)).c_str(), dbl,
                          AggregationDifferential, e.unit, 3, 3, 0x1000, muninEnergyStoreCode(e.code));
    // The derived variables lie 6, 12 and 18 codes after their energy, so each group of six
    // repeats the order of the energies. None of the three groups is stored.
    for (const MuninEnergyRow& e : kMuninEnergies) {
        // Only active energy has a text of its own; inductive and capacitive share 35508. The
        // description does not show the direction either, so the name must, as in PIE and PNIE.
        const int32_t text = e.unit == MuninUnitWattHour ? 32246 : 35508;
        table.addVariable(e.code + 6, VariableName(L"P%ls", e.stem),
                          TextDescription().id(text).text(" ").id(34453).c_str(), dbl,
                          AggregationDifferential, e.unit, 3, 3, kMuninNoStore, -1);
    }
    // The readings at the beginning and at the end of a period are named
    // after their own energy (an inductive one is not "Active energy").
    for (const MuninEnergyRow& e : kMuninEnergies)
        table.addVariable(e.code + 12, VariableName(L"%lsB", e.stem),
                          TextDescription().id(muninEnergyText(e.code)).text(" ").id(34452).c_str(), dbl,
                          AggregationFirst, e.unit, 3, 3, kMuninNoStore, -1);
    for (const MuninEnergyRow& e : kMuninEnergies)
        table.addVariable(e.code + 18, VariableName(L"%lsE", e.stem),
                          TextDescription().id(muninEnergyText(e.code)).text(" ").id(34453).c_str(), dbl,
                          AggregationLast, e.unit, 3, 3, kMuninNoStore, -1);
    table.addVariable(MuninVars::kCodeRPE, L"RPE", "", dbl, AggregationLast, MuninUnitNone, 0, 0,
                      kMuninNoStore, -1);
    table.addVariable(MuninVars::kCodeDO, L"DO", TextDescription().id(38281).c_str(), XCVSValue::TypeBYTE,
                      AggregationLast, MuninUnitNone, 0, 0, kMuninNoStore, -1);
}

// The order of the tests matters, since each branch takes what the earlier ones left. The "P"
// energies share the bits 2 and 4 with MDMX, the beginning and end readings get 5 and 6, and the
// last `else` is left for DO.
void setMuninFlags(XCDriverVars& table) {
    for (uint32_t code = 0; code <= MuninVars::kLastCode; ++code) {
        XCVSVariable* v = table.getVariable(code);
        if (!v)
            continue;
        if (code <= MuninVars::kCodeMDI || (code >= MuninVars::kCodeAE && code <= MuninVars::kCodeNCE))
            v->setFlagBits(2, 4, 5, 6, -1);
        else if (code == MuninVars::kCodeMDMX || code <= MuninVars::kCodePNCE)
            v->setFlagBits(2, 4, -1);
        else if (code < MuninVars::kCodeRPE)
            v->setFlagBits(5, 6, -1);
        else if (code == MuninVars::kCodeRPE)
            v->setFlagBits(3, -1);
        else
            v->setFlagBits(2, 4, 3, -1);
    }
}

} // namespace

XCDriverVarsDeviceMunin::XCDriverVarsDeviceMunin() = default;

XCDriverVarsDeviceMunin::~XCDriverVarsDeviceMunin() = default;

// When the base fails, nothing of the analyser is added and the caller gets false.
bool XCDriverVarsDeviceMunin::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    addMuninBlocks(*this);
    addMuninTail(*this);
    setMuninFlags(*this);
    // Runs before the loop below, so that the single decimal set there is the last word.
    applyDisplayFormats();
    // The measurements, maximum demand and the energies show one decimal;
    // the beginning and end readings, RPE and DO keep their own.
    for (uint32_t code = 0; code <= kCodePNCE; ++code)
        if (XCVSVariable* v = getVariable(code))
            v->setDisplayDecimalsAlias(1);
    return true;
}

bool XCDriverVarsDeviceMunin::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    // States from an earlier use of `info` must go, as addState only appends.
    info.enumTexts.clear();
    info.enumValues.clear();
    info.freeRange = 1;
    // Appends the text and its value together, which keeps the two lists the same length and
    // matched by index.
    auto addState = [&info](int32_t text, int32_t value) {
        XCString xml;
        makeTextXml(xml, TextIdPart(text).c_str(), nullptr);
        info.enumTexts.push_back(xml);
        info.enumValues.push_back(value);
    };
    // RPE has a single state, with the value 1, while DO has one for 0 and one for 1. Neither gets
    // a minimum or maximum here.
    if (code == kCodeRPE) {
        addState(34608, 1);
    } else if (code == kCodeDO) {
        addState(607, 0);
        addState(608, 1);
    } else {
        // Reached by every other code the base accepts, the standard variables included.
        info.minimum = 0.0;
        info.maximum = DBL_MAX;
    }
    return true;
}
