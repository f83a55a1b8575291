/*
 * Builds the variable list shared by two analysers from small tables of phases and energy kinds.
 * addMorodVariables first adds the variables group by group, then sets their flags and display
 * formats by code range, which works only on variables that already exist. The codes come partly
 * from a running counter and partly from arithmetic on MorodCodes, so the order of the table rows
 * and the ranges at the end must agree with that enumeration.
 */
#include "drivers/ascii_analysers/MorodVariableTable.h"

#include <initializer_list>

#include "model/tables/BuilderParts.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

const int32_t kMorodNoStore = XCDriverVars::kNotStored;
const int32_t kMorodPhaseText[4] = {153, 154, 155, 156};
const int32_t kMorodTariffText[3] = {216, 219, 222};

// A quantity measured per phase with its three-phase value: the variables
// <stem>I1, <stem>I2, <stem>I3, <stem>I.
struct MorodPhaseRow {
    // A null stem marks the line-voltage row, whose names and texts do not follow the pattern and
    // are built in addMorodPhases.
    const wchar_t* stem;
    int32_t text;
    int32_t aggregation;
    int32_t unit;
    int32_t factor;
    int32_t decimals;
    int32_t stdType[4]; // per variable; kMorodNoStore: not stored
    int32_t stdCode[4];
};

// clang-format off
const MorodPhaseRow kMorodPhaseRows[] = {
    {L"V", 157, AggregationAverage, 1, 0, 1, {0x1000, 0x1000, 0x1000, kMorodNoStore}, {4, 5, 6, -1}},
    {nullptr, 0, 0, 0, 0, 0, {}, {}}, // the line voltages, below
    {L"A", 160, AggregationAverage, 2, 0, 3, {0x1000, 0x1000, 0x1000, kMorodNoStore}, {8, 9, 10, -1}},
    {L"VA", 139, AggregationAverage, 3, 3, 3, {kMorodNoStore, kMorodNoStore, kMorodNoStore, 0}, {-1, -1, -1, 45}},
    {L"AP", 24501, AggregationAverage, 4, 3, 3, {0, 0, 0, kMorodNoStore}, {12, 14, 16, -1}},
    {L"CP", 142, AggregationAverage, 6, 3, 3, {0, 0, 0, kMorodNoStore}, {28, 30, 32, -1}},
    {L"IP", 145, AggregationAverage, 5, 3, 3, {0, 0, 0, kMorodNoStore}, {20, 22, 24, -1}},
    {L"PF", 163, AggregationPfAverage, 7, 0, 2, {0, 0, 0, 0}, {36, 38, 40, 42}},
};
// clang-format on

// An energy kind in code order, with its place among the record codes.
struct MorodEnergyKind {
    const wchar_t* stem;
    int32_t text;
    int32_t unit;
    int32_t recordOffset;
};

// The position in this table gives the variable code, while recordOffset gives the place in the
// record, and the two orders differ: NAE is fourth here but second among the record codes.
const MorodEnergyKind kMorodEnergyKinds[6] = {{L"AE", 24500, 10, 0}, {L"IE", 167, 11, 2},
                                              {L"CE", 168, 12, 4},   {L"NAE", 207, 10, 1},
                                              {L"NIE", 210, 11, 3},  {L"NCE", 213, 12, 5}};

XCVSVariable* addMorod(XCDriverVars& table, uint32_t code, const wchar_t* name, const TextDescription& d,
                       int32_t aggregation, int32_t unit, int32_t factor, int32_t decimals, int32_t stdType,
                       int32_t stdCode) {
    return table.addVariable(code, name, d.c_str(), XCVSValue::TypeDOUBLE, aggregation, unit, factor,
                             decimals, stdType, stdCode);
}

void addMorodPhases(XCDriverVars& table) {
    static const wchar_t* const digits[4] = {L"1", L"2", L"3", L""};
    // Codes are counted up, four per table row, so the rows must stay in the order of MorodCodes.
    // Row 2 (stem A) starts at 8, and the eight rows end at 31, just before HZI at 32. Moving a
    // row would renumber the variables after it.
    uint32_t code = 0;
    for (const MorodPhaseRow& row : kMorodPhaseRows) {
        if (!row.stem) {
            // VI12, VI23, VI31: the first phase's text and the second
            // phase's digit; VI123: the three phase texts apart.
            static const wchar_t* const names[4] = {L"VI12", L"VI23", L"VI31", L"VI123"};
            static const char* const second[3] = {"2", "3", "1"};
            for (int j = 0; j < 4; ++j) {
                TextDescription d;
                // For j = 2 the text is 157, a space, 155 and then "1", which goes with VI31.
                d.id(157).text(" ");
                if (j < 3)
                    d.id(kMorodPhaseText[j]).text(second[j]);
                else
                    d.id(153).text(" ").id(154).text(" ").id(155);
                addMorod(table, code++, names[j], d, AggregationAverage, 1, 0, 1,
                         j < 3 ? 0x1000 : kMorodNoStore, j < 3 ? j : -1);
            }
            continue;
        }
        for (int j = 0; j < 4; ++j)
            addMorod(table, code++, VariableName(L"%lsI%ls", row.stem, digits[j]),
                     TextDescription().id(row.text).text(" ").id(kMorodPhaseText[j]), row.aggregation,
                     row.unit, row.factor, row.decimals, row.stdType[j], row.stdCode[j]);
    }
    addMorod(table, MorodCodes::HZI, L"HZI", TextDescription().id(135), AggregationAverage, 8, 0, 1, 0x5000,
             44);
}

void addMorodEnergies(XCDriverVars& table) {
    static const int32_t readings[2] = {AggregationFirst, AggregationLast};
    static const wchar_t* const readingSuffix[2] = {L"B", L"E"};
    static const int32_t readingText[2] = {34452, 34453};
    for (uint32_t k = 0; k < 6; ++k) {
        const MorodEnergyKind& kind = kMorodEnergyKinds[k];
        for (int32_t t = 1; t <= 3; ++t) {
            // Three tariffs per kind follow each other. For k = 1 and t = 2 this is 33 + 3 + 1 =
            // 37, IET2; its readings lie at 37 + 18 = 55 and 37 + 36 = 73, and its record code is
            // 46 + 2 + 100 = 148.
            const uint32_t code = MorodCodes::AET1 + 3 * k + static_cast<uint32_t>(t - 1);
            const VariableName name(L"%lsT%d", kind.stem, t);
            TextDescription d;
            d.id(kind.text).text(" ").id(kMorodTariffText[t - 1]);
            addMorod(table, code, name, d, AggregationDifferential, kind.unit, 3, 3, 0x7000,
                     46 + kind.recordOffset + 100 * (t - 1));
            for (int r = 0; r < 2; ++r) {
                // Works on a copy, so that the text of the "E" reading does not also carry that of
                // the "B" reading.
                TextDescription reading = d;
                reading.text(" ").id(readingText[r]);
                addMorod(table,
                         code + (r == 0 ? MorodCodes::kEnergyBeginOffset : MorodCodes::kEnergyEndOffset),
                         VariableName(L"%ls%ls", name.c_str(), readingSuffix[r]), reading, readings[r],
                         kind.unit, 3, 3, kMorodNoStore, -1);
            }
        }
    }
}

void addMorodDemandAndQuality(XCDriverVars& table) {
    for (int32_t t = 1; t <= 3; ++t) {
        const uint32_t u = static_cast<uint32_t>(t - 1);
        addMorod(table, MorodCodes::MDIT1 + u, VariableName(L"MDIT%d", t),
                 TextDescription().id(32329).text(" ").id(kMorodTariffText[t - 1]), AggregationMaxDemand, 4,
                 3, 3, kMorodNoStore, -1);
    }
    for (int32_t t = 1; t <= 3; ++t) {
        const uint32_t u = static_cast<uint32_t>(t - 1);
        addMorod(table, MorodCodes::MDMXT1 + u, VariableName(L"MDMXT%d", t),
                 TextDescription().id(271).text(" ").id(kMorodTariffText[t - 1]), AggregationMax, 4, 3, 3, 0,
                 817 + static_cast<int32_t>(u));
    }
    for (int32_t p = 0; p < 3; ++p)
        addMorod(table, MorodCodes::DVI1 + static_cast<uint32_t>(p), VariableName(L"DVI%d", p + 1),
                 TextDescription().id(923).text(" ").id(kMorodPhaseText[p]), AggregationAverage, 9, 0, 1,
                 0x5000, 52 + p);
    for (int32_t p = 0; p < 3; ++p)
        addMorod(table, MorodCodes::DAI1 + static_cast<uint32_t>(p), VariableName(L"DAI%d", p + 1),
                 TextDescription().id(924).text(" ").id(kMorodPhaseText[p]), AggregationAverage, 9, 0, 1,
                 0x5000, 1012 + p);
    addMorod(table, MorodCodes::ANI, L"ANI", TextDescription().id(169), AggregationAverage, 2, 0, 3, 0x1000,
             59);
}

void addMorodTotals(XCDriverVars& table) {
    static const int32_t aggregation[3] = {AggregationDifferential, AggregationFirst, AggregationLast};
    static const wchar_t* const suffix[3] = {L"", L"B", L"E"};
    for (uint32_t r = 0; r < 3; ++r) {
        // The six kinds without tariff come three times, as the energy, its "B" and its "E"
        // readings. With r = 1 and k = 2 the code is 100 + 6 + 2 = 108, named CEB.
        for (uint32_t k = 0; k < 6; ++k) {
            const MorodEnergyKind& kind = kMorodEnergyKinds[k];
            TextDescription d;
            d.id(kind.text);
            if (r > 0)
                d.text(" ").id(r == 1 ? 34452 : 34453);
            addMorod(table, MorodCodes::AE + 6 * r + k, VariableName(L"%ls%ls", kind.stem, suffix[r]), d,
                     aggregation[r], kind.unit, 3, 3, kMorodNoStore, 0);
        }
    }
    addMorod(table, MorodCodes::MDMX, L"MDMX", TextDescription().id(271), AggregationMaxDemand, 4, 3, 3,
             kMorodNoStore, 0);
}

// Both ends of the range are included, and codes without a variable are passed over.
void setMorodFlags(XCDriverVars& table, uint32_t first, uint32_t last, std::initializer_list<int32_t> bits) {
    for (uint32_t code = first; code <= last; ++code)
        if (XCVSVariable* v = table.getVariable(code))
            setFlagList(*v, bits);
}

void setMorodDisplayDecimals(XCDriverVars& table, uint32_t first, uint32_t last) {
    for (uint32_t code = first; code <= last; ++code)
        if (XCVSVariable* v = table.getVariable(code))
            v->setDisplayDecimals(1);
}

} // namespace

void addMorodVariables(XCDriverVars& table) {
    addMorodPhases(table);
    addMorodEnergies(table);
    addMorodDemandAndQuality(table);
    addMorodTotals(table);
    // The five ranges below cover codes 0 to 118 without gap or overlap. The "B" and "E" readings,
    // 51 to 86 and 106 to 117, get bits 5 and 6 only; a variable added to the list needs its code
    // in one of the ranges.
    const std::initializer_list<int32_t> usual = {2, 4, 5, 6};
    setMorodFlags(table, 0, 50, usual);
    setMorodFlags(table, 51, 86, {5, 6});
    setMorodFlags(table, 87, 105, usual);
    setMorodFlags(table, 106, 117, {5, 6});
    setMorodFlags(table, 118, 118, usual);
    table.applyDisplayFormats();
    // These ranges are the variables added with three decimals, apart from the "B" and "E"
    // readings, and they are shown with one. They come after applyDisplayFormats so that the
    // single decimal is the setting that remains.
    setMorodDisplayDecimals(table, 8, 27);
    setMorodDisplayDecimals(table, 33, 50);
    setMorodDisplayDecimals(table, 87, 92);
    setMorodDisplayDecimals(table, 99, 105);
    setMorodDisplayDecimals(table, 118, 118);
}
