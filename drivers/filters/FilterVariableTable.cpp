/*
 * Fills the variable tables of the two active filters from compact descriptions: rows of one
 * quantity over up to four positions, the current harmonics of both sides, and single information
 * values. The helpers keep no state and put their result into the table they are given. The range
 * steps look variables up by code, so the rows have to be added before finishFilterTable and
 * setFilterDecimals run.
 */
#include "drivers/filters/FilterVariableTable.h"

#include <string>

#include "model/tables/BuilderParts.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSFlagSet.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

namespace {

const int kFilterNeutral = 7;

const wchar_t* filterPositionName(int position) {
    static const wchar_t* const names[] = {L"", L"1", L"2", L"3", L"12", L"23", L"31", L"N"};
    return position >= 0 && position <= kFilterNeutral ? names[position] : L"";
}

} // namespace

// Position 2 gives 154 and position 5 gives 930. Every value outside 1 to 6 falls through to the
// neutral's text, so both 0 and 7 give 38610.
int32_t filterPositionText(int position) {
    if (position >= 1 && position <= 3)
        return 152 + position;
    if (position >= 4 && position <= 6)
        return 925 + position;
    return 38610;
}

void addFilterRows(XCDriverVars& table, const FilterRow* rows, size_t count) {
    for (size_t r = 0; r < count; ++r) {
        const FilterRow& row = rows[r];
        // The code follows the index i and not the position: a row with positions 4, 5, 6 still
        // takes codes first, first + 1 and first + 2. The bound of 4 ends a full list, which has
        // no closing 0.
        for (int i = 0; i < 4 && row.positions[i]; ++i) {
            const int position = row.positions[i];
            TextDescription text;
            if (row.lead)
                text.text(row.lead);
            text.id(row.quantityText);
            if (row.sideText)
                text.text(" ").id(row.sideText);
            text.text(" ").id(filterPositionText(position));
            // With stem "AI" and suffix "L", position 2 becomes "AI2L" and position 7 "AINL".
            const std::wstring name = std::wstring(row.stem) + filterPositionName(position) + row.suffix;
            table.addVariable(row.first + static_cast<uint32_t>(i), name.c_str(), text.c_str(),
                              XCVSValue::TypeDOUBLE, row.aggregation, row.unit, row.unitsFactor, row.decimals,
                              row.storeType, row.storeCodes[i]);
        }
    }
}

void addFilterHarmonics(XCDriverVars& table, uint32_t firstN, uint32_t firstL, bool byOrder) {
    for (int side = 0; side < 2; ++side) {
        // Codes in the table's order: by order first, or by phase first.
        for (int outer = 0; outer < (byOrder ? 13 : 3); ++outer)
            for (int inner = 0; inner < (byOrder ? 3 : 13); ++inner) {
                // Both layouts fill 39 consecutive codes a side. Order 5 of phase 3 has k = 2: by
                // order its step is 3 * 2 + 2 = 8, by phase 13 * 2 + 2 = 28. The record code is
                // the same in both layouts, 752 on side N and 1752 on side L.
                const int k = byOrder ? outer : inner, phase = byOrder ? inner + 1 : outer + 1;
                const int order = 2 * k + 1;
                const uint32_t step = byOrder ? static_cast<uint32_t>(3 * k + phase - 1)
                                              : static_cast<uint32_t>(13 * (phase - 1) + k);
                TextDescription text;
                if (order == 1)
                    text.id(819);
                else
                    text.param(814, order);
                text.text(" ").id(side == 0 ? 35652 : 35651).text(" ").id(filterPositionText(phase));
                table.addVariable((side == 0 ? firstN : firstL) + step,
                                  VariableName(L"ARM%dA%d%ls", order, phase, side == 0 ? L"N" : L"L"),
                                  text.c_str(), XCVSValue::TypeDOUBLE, AggregationAverage, 9, 0, 1,
                                  StoreQuality, (side == 0 ? 650 : 1650) + 50 * (phase - 1) + k);
            }
    }
}

void addFilterInformation(XCDriverVars& table, uint32_t code, const wchar_t* name, int32_t text) {
    table.addVariable(code, name, TextDescription().id(text).c_str(), XCVSValue::TypeDOUBLE, AggregationLast,
                      0, 0, 0, XCDriverVars::kNotStored, -1);
}

void setFilterDecimals(XCDriverVars& table, uint32_t first, uint32_t last, int32_t decimals) {
    // Both ends of the range are included, and codes without a variable are passed over.
    for (uint32_t code = first; code <= last; ++code)
        if (XCVSVariable* v = table.getVariable(code))
            v->setDisplayDecimals(decimals);
}

void finishFilterTable(XCDriverVars& table, uint32_t lastMeasured, uint32_t lastCode,
                       uint32_t firstTemperature, uint32_t lastTemperature) {
    // The codes may have gaps, so each one is looked up and an absent one skipped.
    for (uint32_t code = 0; code <= lastCode; ++code) {
        XCVSVariable* v = table.getVariable(code);
        if (!v)
            continue;
        if (code <= lastMeasured)
            v->setFlagBits(2, 4, 5, 6, -1);
        else
            v->setFlags(XCVSFlagSet()); // the default selection mask: no type
    }
    table.applyDisplayFormats();
    // The unit is looked up by its name, once for the whole range.
    const int32_t celsius = getUserUnitCode(XCWString(L"\u00B0C"));
    for (uint32_t code = firstTemperature; code <= lastTemperature; ++code)
        if (XCVSVariable* v = table.getVariable(code))
            v->setUnits(celsius);
}
