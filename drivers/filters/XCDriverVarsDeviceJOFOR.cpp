/*
 * Builds the variable table in one call of createVariables, after the base class has built its own
 * part. The row tables hold runs of consecutive codes: the first number of a row is its first
 * code, and the last two lists give one source number and one position for each variable of the
 * run. The harmonics, temperatures and information words follow in code order up to 146. The
 * closing calls address the finished table by code ranges, so they come last and must be kept in
 * step with the rows.
 */
#include "drivers/filters/XCDriverVarsDeviceJOFOR.h"

#include "drivers/filters/FilterVariableTable.h"
#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"

namespace {

// Positions: phases 1 to 3, the pairs 1-2, 2-3, 3-1 (4 to 6), the neutral
// (7).
const FilterRow kJoforRows[] = {
    {0, L"VI", L"N", nullptr, 157, 0, 1, kFilterAvg, 0, 1, kFilterQ, {4, 5, 6}, {1, 2, 3}},
    {3, L"VI", L"N", nullptr, 157, 0, 1, kFilterAvg, 0, 1, kFilterQ, {0, 1, 2}, {4, 5, 6}},
    {6, L"AI", L"N", nullptr, 35650, 0, 2, kFilterAvg, 0, 3, kFilterQ, {8, 9, 10, 11}, {1, 2, 3, 7}},
    {10, L"AI", L"L", nullptr, 35649, 0, 2, kFilterAvg, 0, 3, kFilterQ, {108, 109, 110, 111}, {1, 2, 3, 7}},
    {14, L"AFI", L"N", nullptr, 37344, 0, 2, kFilterAvg, 0, 3, kFilterQ, {208, 209, 210, 211}, {1, 2, 3, 7}},
    {18, L"PFI", L"N", nullptr, 163, 35652, 7, kFilterPf, 0, 2, 0, {36, 38, 40}, {1, 2, 3}},
    {21, L"PFI", L"L", nullptr, 163, 35651, 7, kFilterPf, 0, 2, 0, {136, 138, 140}, {1, 2, 3}},
    {24, L"DAI", L"N", nullptr, 924, 35652, 9, kFilterAvg, 0, 1, kFilterS, {1012, 1013, 1014}, {1, 2, 3}},
    {27, L"DAI", L"L", nullptr, 924, 35651, 9, kFilterAvg, 0, 1, kFilterS, {1112, 1113, 1114}, {1, 2, 3}},
    {30, L"DVI", L"N", nullptr, 923, 0, 9, kFilterAvg, 0, 1, kFilterS, {52, 53, 54}, {1, 2, 3}},
};
// A table of its own because code 33, which fits no row, is added between the two: the rows above
// end at 30 + 2 = 32 and these start at 34.
const FilterRow kJoforPowerRows[] = {
    {34, L"USEI", L"N", "%", 34208, 0, 9, kFilterAvg, 0, 1, kFilterQ, {331, 332, 333}, {1, 2, 3}},
    {37, L"API", L"N", nullptr, 24501, 35652, 4, kFilterAvg, 3, 3, kFilterQ, {12, 14, 16}, {1, 2, 3}},
    {40, L"API", L"L", nullptr, 24501, 35651, 4, kFilterAvg, 3, 3, kFilterQ, {112, 114, 116}, {1, 2, 3}},
    {43, L"RPI", L"N", nullptr, 933, 35652, 18, kFilterAvg, 3, 3, kFilterQ, {20, 22, 24}, {1, 2, 3}},
    {46, L"RPI", L"L", nullptr, 933, 35651, 18, kFilterAvg, 3, 3, kFilterQ, {120, 122, 124}, {1, 2, 3}},
    {49, L"VAI", L"N", nullptr, 139, 35652, 3, kFilterAvg, 3, 3, 0, {1009, 1010, 1011}, {1, 2, 3}},
    {52, L"VAI", L"L", nullptr, 139, 35651, 3, kFilterAvg, 3, 3, 0, {1109, 1110, 1111}, {1, 2, 3}},
};

} // namespace

XCDriverVarsDeviceJOFOR::XCDriverVarsDeviceJOFOR() = default;

XCDriverVarsDeviceJOFOR::~XCDriverVarsDeviceJOFOR() = default;

bool XCDriverVarsDeviceJOFOR::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    addFilterRows(*this, kJoforRows, sizeof kJoforRows / sizeof kJoforRows[0]);
    addVariable(33, L"HZIN", TextDescription().id(135).text(" ").id(35652).c_str(), XCVSValue::TypeDOUBLE,
                kFilterAvg, 8, 0, 1, kFilterS, 44);
    addFilterRows(*this, kJoforPowerRows, sizeof kJoforPowerRows / sizeof kJoforPowerRows[0]);
    // The two blocks take 3 phases of 13 orders each, so 55 + 39 = 94 and 94 + 39 = 133, the first
    // temperature. Codes run phase by phase: order 5 (k = 2) of phase 2 is 55 + 13 + 2 = 70.
    addFilterHarmonics(*this, kCodeHarmonicsN, kCodeHarmonicsL, false);
    // The temperatures: a text id and the sensor's literal.
    static const struct {
        int32_t text;
        const char* sensor;
    } temperatures[8] = {{35660, " 1"},    {35660, " 2"},    {35660, " 3"},    {32750, " NTC3"},
                         {32750, " NTC4"}, {32750, " NTC5"}, {35659, " NTC6"}, {35659, " NTC7"}};
    // Code, name and source number advance together: n = 3 gives code 136, AII3, the sensor text "
    // NTC3" and source 1777.
    for (int n = 0; n < 8; ++n)
        addVariable(kCodeAII0 + static_cast<uint32_t>(n), VariableName(L"AII%d", n),
                    TextDescription().id(temperatures[n].text).text(temperatures[n].sensor).c_str(),
                    XCVSValue::TypeDOUBLE, kFilterAvg, 21, 0, 3, 0, 1774 + n);
    // The entries carry their own codes, so their order here does not matter. Two pairs share a
    // text id, and only code and name tell their members apart.
    static const struct {
        uint32_t code;
        const wchar_t* name;
        int32_t text;
    } information[] = {{kCodeSTATE, L"STATE", 35661},
                       {kCodeALARMHIMSG, L"ALARMHIMSG", 35657},
                       {kCodeALARMLOMSG, L"ALARMLOMSG", 35657},
                       {kCodeCONFIGMSG, L"CONFIGMSG", 35658},
                       {kCodeMARGINWORKMSG, L"MARGINWORKMSG", 35658},
                       {kCodeSERIAL, L"SERIAL", 32314}};
    for (const auto& i : information)
        addFilterInformation(*this, i.code, i.name, i.text);
    finishFilterTable(*this, kCodeLastMeasured, kCodeSERIAL, kCodeAII0, kCodeLastMeasured);
    // The ranges include both ends: 6 to 13 are the two AI rows, 24 to 29 the two DAI rows, and 37
    // to 54 the API, RPI and VAI rows. A row that moves or grows shifts these literals too.
    setFilterDecimals(*this, 6, 13, 1);
    setFilterDecimals(*this, 24, 29, 1);
    setFilterDecimals(*this, kCodeHarmonicsN, 132, 1);
    setFilterDecimals(*this, 37, 54, 2);
    return true;
}
