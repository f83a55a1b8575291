/*
 * Builds the table of this filter in the same way as the JOFOR one, from rows of consecutive
 * codes, but with three positions per row and a different order of the harmonics. createVariables
 * first lets the base class build its part, then adds codes 0 to 131 in ascending order, and
 * finally closes the table and sets the decimals by code range. Those ranges are plain numbers
 * that depend on the row tables.
 */
#include "drivers/filters/XCDriverVarsDeviceMAMON.h"

#include "drivers/filters/FilterVariableTable.h"
#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"

namespace {

// Side N 35652, side L 35651; currents: N 35650, L 35649 (their own text,
// no side).
const FilterRow kMamonRows[] = {
    {0, L"VI", L"N", nullptr, 157, 35652, 1, kFilterAvg, 0, 1, kFilterQ, {4, 5, 6}, {1, 2, 3}},
    {3, L"AI", L"N", nullptr, 35650, 0, 2, kFilterAvg, 0, 3, kFilterQ, {8, 9, 10}, {1, 2, 3}},
    {6, L"AI", L"L", nullptr, 35649, 0, 2, kFilterAvg, 0, 3, kFilterQ, {108, 109, 110}, {1, 2, 3}},
    {9, L"PFI", L"N", nullptr, 163, 35652, 7, kFilterPf, 0, 2, 0, {36, 38, 40}, {1, 2, 3}},
    {12, L"PFI", L"L", nullptr, 163, 35651, 7, kFilterPf, 0, 2, 0, {136, 138, 140}, {1, 2, 3}},
    {15, L"DAI", L"N", nullptr, 924, 35652, 9, kFilterAvg, 0, 1, kFilterS, {1012, 1013, 1014}, {1, 2, 3}},
    {18, L"DAI", L"L", nullptr, 924, 35651, 9, kFilterAvg, 0, 1, kFilterS, {1112, 1113, 1114}, {1, 2, 3}},
};
// These rows continue at 22 because code 21 is the single variable added between the two tables.
// The last row, 37 to 39, ends just below the harmonics at 40.
const FilterRow kMamonPowerRows[] = {
    {22, L"API", L"N", nullptr, 24501, 35652, 4, kFilterAvg, 3, 3, kFilterQ, {12, 14, 16}, {1, 2, 3}},
    {25, L"API", L"L", nullptr, 24501, 35651, 4, kFilterAvg, 3, 3, kFilterQ, {112, 114, 116}, {1, 2, 3}},
    {28, L"RPI", L"N", nullptr, 933, 35652, 18, kFilterAvg, 3, 3, kFilterQ, {20, 22, 24}, {1, 2, 3}},
    {31, L"RPI", L"L", nullptr, 933, 35651, 18, kFilterAvg, 3, 3, kFilterQ, {120, 122, 124}, {1, 2, 3}},
    {34, L"VAI", L"N", nullptr, 139, 35652, 3, kFilterAvg, 3, 3, 0, {1009, 1010, 1011}, {1, 2, 3}},
    {37, L"VAI", L"L", nullptr, 139, 35651, 3, kFilterAvg, 3, 3, 0, {1109, 1110, 1111}, {1, 2, 3}},
};

} // namespace

XCDriverVarsDeviceMAMON::XCDriverVarsDeviceMAMON() = default;

XCDriverVarsDeviceMAMON::~XCDriverVarsDeviceMAMON() = default;

bool XCDriverVarsDeviceMAMON::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    addFilterRows(*this, kMamonRows, sizeof kMamonRows / sizeof kMamonRows[0]);
    addVariable(21, L"HZIN", TextDescription().id(135).text(" ").id(35652).c_str(), XCVSValue::TypeDOUBLE,
                kFilterAvg, 8, 0, 1, kFilterS, 44);
    addFilterRows(*this, kMamonPowerRows, sizeof kMamonPowerRows / sizeof kMamonPowerRows[0]);
    // Here the codes run order by order with the three phases side by side: order 5 (k = 2) of
    // phase 2 is 40 + 6 + 1 = 47. Each side takes 39 codes, so N ends at 78 and L at 117.
    addFilterHarmonics(*this, kCodeHarmonicsN, kCodeHarmonicsL, true);
    // Names count from 1 here, unlike the AII0 of the JOFOR table, while the source numbers start
    // at the same 1774.
    addVariable(kCodeAII1, L"AII1", TextDescription().id(35659).c_str(), XCVSValue::TypeDOUBLE, kFilterAvg, 1,
                0, 3, 0, 1774);
    addVariable(kCodeAII1 + 1, L"AII2", TextDescription().id(35660).c_str(), XCVSValue::TypeDOUBLE,
                kFilterAvg, 1, 0, 3, 0, 1775);
    static const struct {
        uint32_t code;
        const wchar_t* name;
        int32_t text;
    } information[] = {{kCodeSTMSG, L"STMSG", 35657},           {kCodeINCMSG, L"INCMSG", 35658},
                       {kCodeSTATE, L"STATE", 35661},           {kCodeMODE, L"MODE", 35662},
                       {kCodeFILTERS, L"FILTERS", 35663},       {kCodeTRANSRATIO, L"TRANSRATIO", 35664},
                       {kCodeMINCURRENT, L"MINCURRENT", 35665}, {kCodeSERIAL, L"SERIAL", 32314},
                       {kCodeGAMMA, L"GAMMA", 35703},           {kCodeALGORITHM, L"ALGORITHM", 35704},
                       {kCodeVERSION, L"VERSION", 35362},       {kCodeNUMMAMON, L"NUMMAMON", 35705}};
    for (const auto& i : information)
        addFilterInformation(*this, i.code, i.name, i.text);
    // The last two codes bound the temperatures, 118 and 119; the first two are the last measured
    // code and the last code of the whole table.
    finishFilterTable(*this, kCodeLastMeasured, kCodeNUMMAMON, kCodeAII1, kCodeAII1 + 1);
    // Both AI rows are 3 to 8, both DAI rows 15 to 20, and all the power rows 22 to 39; 117 is the
    // last harmonic code of side L.
    setFilterDecimals(*this, 3, 8, 1);
    setFilterDecimals(*this, 15, 20, 1);
    setFilterDecimals(*this, 22, 39, 1);
    setFilterDecimals(*this, kCodeHarmonicsN, 117, 1);
    return true;
}
