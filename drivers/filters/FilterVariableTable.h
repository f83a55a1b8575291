#pragma once

#include <cstddef>
#include <cstdint>

class XCDriverVars;

// Short names for the rows of the tables: store types (quality values,
// specials) and aggregations (average, power-factor average).
const int32_t kFilterQ = 0x1000, kFilterS = 0x5000, kFilterAvg = 3, kFilterPf = 132;

// What the two active filters' variable tables share: both measure on a
// side N and a side L, and describe a quantity by its text id, the side's
// and the position's (phase, neutral or phase pair).

// Position text ids: phase 1 to 3 (1 to 3), the neutral (0, 38610) and the
// phase pairs 1-2, 2-3, 3-1 (4 to 6: 929 to 931).
int32_t filterPositionText(int position);

// One variable per position: code first + i, name stem + the position's
// digits ("1", "2", "3", "N", "12", ...) + suffix, description quantity,
// the side's text id (0: none) and the position.
struct FilterRow {
    uint32_t first;
    const wchar_t* stem;
    const wchar_t* suffix;
    const char* lead; // a literal before the quantity text id ("%"), or null
    int32_t quantityText;
    int32_t sideText;
    int32_t unit;
    int32_t aggregation;
    int32_t unitsFactor;
    int32_t decimals;
    int32_t storeType;
    int32_t storeCodes[4];
    int positions[4]; // 0 ends the list early (the neutral is written 7)
};

void addFilterRows(XCDriverVars& table, const FilterRow* rows, size_t count);

// The current harmonics of orders 1, 3 ... 25 (k = (order - 1) / 2) of both
// sides, "ARM<order>A<phase><side>": side N at firstN + step(k, phase),
// side L at firstL + the same, record code 650 (N) or 1650 (L) + 50 (phase
// - 1) + k. byOrder: step = 3k + phase - 1, else 13 (phase - 1) + k.
void addFilterHarmonics(XCDriverVars& table, uint32_t firstN, uint32_t firstL, bool byOrder);

// An information variable: a number of the device, never stored.
void addFilterInformation(XCDriverVars& table, uint32_t code, const wchar_t* name, int32_t text);

// The closing steps of both tables: measured variables (0 to lastMeasured)
// flag bits 2, 4, 5, 6, the information variables up to lastCode no
// selection type, the display formats from the values, then "°C" as the
// unit of the temperatures firstTemperature to lastTemperature.
void finishFilterTable(XCDriverVars& table, uint32_t lastMeasured, uint32_t lastCode,
                       uint32_t firstTemperature, uint32_t lastTemperature);

// Display decimals over a range of codes.
void setFilterDecimals(XCDriverVars& table, uint32_t first, uint32_t last, int32_t decimals);
