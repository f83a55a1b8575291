#include <gtest/gtest.h>

#include <set>
#include <string>

#include "drivers/ascii_analysers/XCDriverVarsDeviceZADIX.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

// The ZADIX table against the analyser's published list: codes, names,
// record codes, flags, formats and descriptions.

namespace {

typedef XCDriverVarsDeviceZADIX Z;

class ZadixTable : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(table.createVariables()); }
    XCVSVariable* at(uint32_t code) {
        XCVSVariable* v = table.getVariable(code);
        EXPECT_NE(nullptr, v) << code;
        return v;
    }
    std::string description(uint32_t code) {
        VariableInfo info;
        EXPECT_TRUE(table.getVariableInfoWithRange(code, info)) << code;
        return info.description ? info.description : "";
    }
    Z table;
};

std::string id(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "<textId>IDS_%05d</textId>", n);
    return text;
}
std::string lit(const char* s) {
    return std::string("<textStr>") + s + "</textStr>";
}
std::string param(int n, int k) {
    return "<textParams>" + id(n) + "<paramInteger>" + std::to_string(k) + "</paramInteger></textParams>";
}

TEST_F(ZadixTable, HoldsTheContiguousCodesWithTheirNamesAndRecordCodes) {
    XCDriverVarsDevice standard;
    ASSERT_TRUE(standard.createVariables());
    EXPECT_EQ(standard.variableCount() + 1198u, table.variableCount());
    std::set<std::wstring> names;
    std::set<int32_t> stdCodes;
    int stored = 0;
    for (uint32_t code = 0; code <= Z::kLastCode; ++code) {
        XCVSVariable* v = at(code);
        ASSERT_NE(nullptr, v);
        EXPECT_TRUE(names.insert(v->getName().data()).second) << code;
        if (XCVSStoreInfo* store = v->getStoreInfo()) {
            ++stored;
            EXPECT_TRUE(stdCodes.insert(store->getStoreCode()).second) << "record code twice: " << code;
        }
    }
    EXPECT_EQ(849, stored);

    const struct {
        const wchar_t* name;
        uint32_t code;
        int32_t stdType; // -1: not stored
        int32_t stdCode;
        int32_t aggregation;
        int32_t decimals;
        int32_t display;
    } rows[] = {
        {L"VI1", 0, 0x1000, 4, 3, 3, 3},
        {L"VI12", 4, 0x1000, 0, 3, 3, 3},
        {L"VI123", 7, 0x1000, 3, 3, 3, 3},
        {L"AI1", 8, 0x1000, 8, 3, 5, 1},
        {L"VAI1", 12, 0, 1009, 3, 4, 1},
        {L"VAI", 15, 0, 45, 3, 4, 1},
        {L"API2", 17, 0x1000, 14, 3, 4, 1},
        {L"NAPI2", 41, 0x1000, 15, 3, 4, 1},
        {L"PFI1", 28, 0, 36, 132, 3, 3},
        {L"NPFI2", 53, 0, 39, 132, 3, 3},
        {L"COSI2", 33, 0, 1031, 132, 3, 3},
        {L"HZI", 74, 0x5000, 44, 3, 2, 2},
        {L"KFAI1", 75, 0x1000, 1029, 3, 2, 2},
        {L"TI", 81, -1, 0, 3, 1, 1},
        {L"VMX1", 82, 0x1000, 104, 1, 3, 3},
        {L"COSMX2", 115, 0, 1131, 133, 3, 3},
        {L"KFAMX1", 157, 0x1000, 1064, 1, 2, 2},
        {L"KFAMN3", 241, 0x1000, 1265, 2, 2, 2},
        {L"TMX", 163, -1, 0, 3, 1, 1},
        {L"TMN", 245, -1, 0, 3, 1, 1},
        {L"VAMN", 179, 0, 245, 2, 4, 1},
        {L"PST2", 247, 0x1000, 64, 3, 1, 1},
        {L"PLT2", 250, -1, 0, 3, 1, 1},
        {L"FWA3", 254, 0x1000, 184, 3, 2, 2},
        {L"ARM1V1", 255, 0x1000, 500, 3, 3, 1},
        {L"ARM2VN", 262, 0x1000, 1901, 3, 1, 1},
        {L"ARM50V3", 453, 0x1000, 649, 3, 1, 1},
        {L"ARM1A1", 455, 0x1000, 650, 3, 4, 1},
        {L"ARM50AN", 654, 0x1000, 1999, 3, 1, 1},
        {L"ARMAN", 658, -1, 0, 9, 1, 1},
        {L"HEVQ1", 663, -1, 0, 10, 2, 2},
        {L"TEVE", 669, -1, 0, 10, 0, 0},
        {L"AE", 670, 0x8000, 2072, 8, 3, 1},
        {L"CE", 671, 0x8000, 2074, 8, 3, 1},
        {L"IE", 672, 0x8000, 2073, 8, 3, 1},
        {L"NVAE", 677, 0x8000, 2079, 8, 3, 1},
        {L"AET1", 678, 0x8000, 2000, 8, 3, 1},
        {L"IET2", 688, 0x8000, 2009, 8, 3, 1},
        {L"NVAET9", 749, 0x8000, 2071, 8, 3, 1},
        {L"AEB", 750, -1, 0, 11, 3, 1},
        {L"AET3B", 760, -1, 0, 11, 3, 1},
        {L"NVAET9E", 909, -1, 0, 7, 3, 1},
        {L"MDAPIT1", 910, 0x1000, 2080, 12, 3, 1},
        {L"MDAI3T9", 963, 0x1000, 2133, 12, 3, 1},
        {L"NMDAPIT2", 965, 0x1000, 2136, 12, 3, 1},
        {L"NMDVAIT9", 981, 0x1000, 2151, 12, 3, 1},
        {L"MDAPMXT1", 982, -1, 0, 1, 3, 1},
        {L"NMDVAMXT9", 1053, -1, 0, 1, 3, 1},
        {L"DI1", 1054, -1, 0, 7, 1, 1},
        {L"DO24", 1101, -1, 0, 7, 1, 1},
        {L"C1", 1102, 0x1000, 1750, 8, 6, 3},
        {L"C24E", 1173, -1, 0, 7, 6, 3},
        {L"AII8", 1181, 0x7000, 1781, 3, 6, 3},
        {L"AII9", 1182, 0x7000, 2550, 3, 6, 3},
        {L"AII24", 1197, 0x7000, 2565, 3, 6, 3},
    };
    for (const auto& r : rows) {
        XCVSVariable* v = table.findVariableByName(r.name);
        ASSERT_NE(nullptr, v) << r.name;
        EXPECT_EQ(r.code, v->getCode()) << r.name;
        ASSERT_NE(nullptr, v->getValueInfo()) << r.name;
        EXPECT_EQ(r.aggregation, v->getValueInfo()->getAggregation()) << r.name;
        EXPECT_EQ(r.decimals, v->getValueInfo()->getDecimals()) << r.name;
        EXPECT_EQ(r.display, v->getDisplayDecimals()) << r.name;
        XCVSStoreInfo* store = v->getStoreInfo();
        if (r.stdType < 0) {
            EXPECT_EQ(nullptr, store) << r.name;
            continue;
        }
        ASSERT_NE(nullptr, store) << r.name;
        EXPECT_EQ(r.stdType, store->getStoreType()) << r.name;
        EXPECT_EQ(r.stdCode, store->getStoreCode()) << r.name;
    }
}

TEST_F(ZadixTable, FlagsEnabledStatesAndUserUnits) {
    for (uint32_t code = 0; code <= Z::kLastCode; ++code) {
        XCVSVariable* v = at(code);
        ASSERT_NE(nullptr, v);
        const bool output = code >= Z::kCodeDO1 && code < Z::kCodeC1;
        EXPECT_EQ(output, v->hasFlag(3)) << code;
        if (output) {
            EXPECT_FALSE(v->hasFlag(2) || v->hasFlag(4) || v->hasFlag(5)) << code;
        }
        EXPECT_EQ(code != Z::kCodeTEVE, v->getEnabled()) << code;
    }
    // Which selection kinds offer a variable: {code, bits it has, bits it lacks}.
    const struct {
        uint32_t code;
        std::set<int> has;
        std::set<int> lacks;
    } flags[] = {
        {0, {2, 4, 5, 6}, {7}}, {81, {2, 4}, {5, 6}},   {1054, {2, 4}, {3, 5}}, {249, {5, 6}, {2}},
        {655, {7}, {2, 5, 6}},  {663, {6}, {2, 5, 10}}, {666, {10}, {6}},       {669, {12}, {2, 6}},
        {830, {5, 6}, {2}},     {982, {2, 4}, {5, 6}},  {1126, {5, 6}, {2}},    {1197, {2, 4, 5, 6}, {3}},
    };
    for (const auto& f : flags) {
        for (int bit : f.has)
            EXPECT_TRUE(at(f.code)->hasFlag(bit)) << f.code << " bit " << bit;
        for (int bit : f.lacks)
            EXPECT_FALSE(at(f.code)->hasFlag(bit)) << f.code << " bit " << bit;
    }
    const int32_t celsius = getUserUnitCode(XCWString(L"\u00B0C"));
    const int32_t percentVn = getUserUnitCode(XCWString(L"% Vn"));
    for (uint32_t code : {81u, 163u, 245u})
        EXPECT_EQ(celsius, at(code)->getValueInfo()->getUnits()) << code;
    for (uint32_t code = Z::kCodeHEVQ1; code <= Z::kCodeDEVQ3; ++code)
        EXPECT_EQ(percentVn, at(code)->getValueInfo()->getUnits()) << code;

    // A rebuild brings back the table's own state, under the same units.
    at(0)->setEnabled(false);
    at(81)->setUnits(7);
    at(16)->setDisplayDecimals(4);
    ASSERT_TRUE(table.rebuild());
    EXPECT_TRUE(at(0)->getEnabled());
    EXPECT_EQ(celsius, at(81)->getValueInfo()->getUnits());
    EXPECT_EQ(1, at(16)->getDisplayDecimals());
    EXPECT_FALSE(at(Z::kCodeTEVE)->getEnabled());
    EXPECT_EQ(celsius, getUserUnitCode(XCWString(L"\u00B0C")));
}

TEST_F(ZadixTable, DescriptionsFollowTheQuantityPhaseAndTariffTexts) {
    const std::string blank = lit(" ");
    EXPECT_EQ(id(157) + blank + id(153), description(0));
    EXPECT_EQ(id(157) + blank + id(153) + lit("2"), description(4));
    EXPECT_EQ(id(157) + blank + id(153) + id(154) + id(155), description(7));
    EXPECT_EQ(id(158) + blank + id(153) + id(154) + id(155), description(89));
    EXPECT_EQ(id(149) + blank + id(154) + lit(" -"), description(123)); // NAPMX2
    EXPECT_EQ(id(32750), description(81));
    EXPECT_EQ(lit("Pst ") + id(153), description(246));
    EXPECT_EQ(param(813, 2) + blank + id(153), description(259));
    EXPECT_EQ(param(33926, 50), description(654));
    EXPECT_EQ(id(32680) + lit(" - ") + id(32726) + blank + id(155), description(668));
    EXPECT_EQ(id(24500) + lit(" T3") + blank + id(34452), description(760));                  // AET3B
    EXPECT_EQ(id(33930) + blank + id(156) + lit(" T9 -"), description(981));                  // NMDVAIT9
    EXPECT_EQ(id(33931) + blank + id(338) + blank + id(154) + lit(" T5"), description(1022)); // MDAMX2T5
    EXPECT_EQ(param(32065, 3) + blank + id(34453), description(1152));                        // C3E
    EXPECT_EQ(param(565, 24), description(1197));
}

} // namespace
