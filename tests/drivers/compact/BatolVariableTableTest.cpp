/*
 * Builds the driver's variable table in memory and checks it against expectations written out by
 * hand, with no line or slave involved. A helper composes the expected names from loops over
 * quantity, kind, phase, side and tariff, and the first test looks each one up and compares the
 * counts. The other tests walk small row tables: a variable is found by name, then its code, store
 * record, flag or range is compared with the row. Flags and ranges are asked for with the code of
 * the variable just found, so lookup by name and by code must agree.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "drivers/compact/XCDriverVarsDeviceBATOL.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCVSFlagSet.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

// The BATOL table: the 296 variables of its builders and its own five,
// the codes the driver feeds, store codes and ranges.

namespace {

// Every name of the table, in the order the model lists them.
std::vector<std::wstring> batolExpectedNames() {
    // The groups add up to 296: 4 general names, 24 voltages, 15 currents, 120 powers and power
    // factors, 6 COS, 3 HZ, 24 DA and DV, 72 energies, 18 tariff counters, DO1 and the last 9. A
    // variable added to the driver needs its name here and a new total in the first test.
    std::vector<std::wstring> names = {L"NAME", L"DESCRIPTION", L"VDTTM", L"STATUS"};
    const wchar_t* kinds[3] = {L"I", L"MX", L"MN"};
    for (const wchar_t* k : kinds) {
        // The empty suffix stands for the three-phase value, so VMN is expected with phase 4 in
        // the code rows further down.
        for (const wchar_t* p : {L"1", L"2", L"3", L""})
            names.push_back(std::wstring(L"V") + k + p);
    }
    for (const wchar_t* k : kinds)
        for (const wchar_t* p : {L"12", L"23", L"31", L"123"})
            names.push_back(std::wstring(L"V") + k + p);
    for (const wchar_t* k : kinds) {
        for (const wchar_t* p : {L"1", L"2", L"3", L""})
            names.push_back(std::wstring(L"A") + k + p);
        // An N after the quantity is the neutral (ANMX has phase 5); an N in front of the name is
        // the generated side, as in NIPI.
        names.push_back(std::wstring(L"AN") + k);
    }
    for (const wchar_t* q : {L"AP", L"IP", L"CP", L"VA", L"PF"})
        for (const wchar_t* k : kinds)
            for (const wchar_t* p : {L"1", L"2", L"3", L""}) {
                names.push_back(std::wstring(q) + k + p);
                names.push_back(std::wstring(L"N") + q + k + p);
            }
    for (const wchar_t* k : kinds) {
        names.push_back(std::wstring(L"COS") + k);
        names.push_back(std::wstring(L"NCOS") + k);
    }
    for (const wchar_t* k : kinds)
        names.push_back(std::wstring(L"HZ") + k);
    for (const wchar_t* q : {L"DA", L"DV"})
        for (const wchar_t* k : kinds) {
            for (const wchar_t* p : {L"1", L"2", L"3"})
                names.push_back(std::wstring(q) + k + p);
            names.push_back(std::wstring(q) + L"N" + k);
        }
    // The tariff goes before the sample suffix: N, VAE, T2 and E give NVAET2E. B is sample 1 and E
    // sample 2 in the packed codes, and an empty tariff is the total.
    for (const wchar_t* e : {L"AE", L"IE", L"CE", L"VAE"})
        for (const wchar_t* variant : {L"", L"B", L"E"})
            for (const wchar_t* side : {L"", L"N"})
                for (const wchar_t* t : {L"", L"T1", L"T2"})
                    names.push_back(std::wstring(side) + e + t + variant);
    // These have neither a total nor a generated side, which leaves 3 quantities x 3 samples x 2
    // tariffs = 18 names.
    for (const wchar_t* q : {L"TIME", L"COST", L"KGCO2"})
        for (const wchar_t* variant : {L"", L"B", L"E"})
            for (const wchar_t* t : {L"T1", L"T2"})
                names.push_back(std::wstring(q) + t + variant);
    names.push_back(L"DO1");
    for (const wchar_t* n : {L"RCOSTT1", L"RCOSTT2", L"RKGCO2T1", L"RKGCO2T2", L"MDI", L"NMDI", L"MDMX",
                             L"NMDMX", L"ACTIVETARIFF"})
        names.push_back(n);
    return names;
}

// GoogleTest makes a new fixture object for each test, so the rebuild in one test does not reach
// the table of another.
class BatolTable : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(table.createVariables()); }
    XCDriverVarsDeviceBATOL table;
};

} // namespace

TEST_F(BatolTable, HoldsEveryVariableOnceAndAgainAfterARebuild) {
    const std::vector<std::wstring> expected = batolExpectedNames();
    // Checks the helper before the table, so a slip in the name loops is not taken for a driver
    // error.
    ASSERT_EQ(296u, expected.size());
    EXPECT_EQ(296u, table.variableCount());
    // A missing variable fails here, while a surplus or doubled one shows in the count above; both
    // checks are needed to prove the table equals the list.
    for (const std::wstring& name : expected)
        EXPECT_NE(nullptr, table.findVariableByName(name.c_str())) << std::string(name.begin(), name.end());
    // The rebuild has to replace the old set: adding to it would give 592 variables. NVAET2E,
    // looked up afterwards, uses all the parts of an energy name at once.
    ASSERT_TRUE(table.rebuild());
    EXPECT_EQ(296u, table.variableCount());
    EXPECT_NE(nullptr, table.findVariableByName(L"NVAET2E"));
}

// The driver feeds the measured quantities by packed code: kind in the
// value type (instantaneous 1, maximum 2, minimum 3), phase 1-3, 4 the
// three-phase value, 5 the neutral, the generated side in the balance;
// the counters three-phase with their tariff and sample.
TEST_F(BatolTable, CodesTheDriverFeeds) {
    // The arguments that vary are value type, phase, tariff, balance (fifth), sample (sixth) and
    // the family at the end. NVAET2 is thus type 0, phase 4, tariff 2, balance 1, sample 0. Cost,
    // time and ratio rows have phase 0, unlike the energies, and the last five rows are plain
    // numbers from 0 to 4 instead of packed codes.
    const struct {
        const wchar_t* name;
        uint32_t code;
    } rows[] = {
        {L"VI1", packStructuredCode(1, 1, 0, 0, 0, 0, 0, FamilyVoltagePN)},
        {L"VMN", packStructuredCode(3, 4, 0, 0, 0, 0, 0, FamilyVoltagePN)},
        {L"VMX31", packStructuredCode(2, 3, 0, 0, 0, 0, 0, FamilyVoltagePP)},
        {L"VI123", packStructuredCode(1, 4, 0, 0, 0, 0, 0, FamilyVoltagePP)},
        {L"ANMX", packStructuredCode(2, 5, 0, 0, 0, 0, 0, FamilyCurrent)},
        {L"NAPMN2", packStructuredCode(3, 2, 0, 0, 1, 0, 0, FamilyActivePower)},
        {L"NIPI", packStructuredCode(1, 4, 0, 0, 1, 0, 0, FamilyInductivePower)},
        {L"NPFMX", packStructuredCode(2, 4, 0, 0, 1, 0, 0, FamilyPowerFactor)},
        {L"NCOSMN", packStructuredCode(3, 4, 0, 0, 1, 0, 0, FamilyCosPhi)},
        {L"HZMX", packStructuredCode(2, 4, 0, 0, 0, 0, 0, FamilyFrequency)},
        {L"DVNMN", packStructuredCode(3, 5, 0, 0, 0, 0, 0, FamilyDistortionV)},
        {L"DAI2", packStructuredCode(1, 2, 0, 0, 0, 0, 0, FamilyDistortionA)},
        {L"NVAET2", packStructuredCode(0, 4, 2, 0, 1, 0, 0, FamilyApparentEnergy)},
        {L"AEB", packStructuredCode(0, 4, 0, 0, 0, 1, 0, FamilyActiveEnergy)},
        {L"COSTT2E", packStructuredCode(0, 0, 2, 0, 0, 2, 0, FamilyCost)},
        {L"TIMET1", packStructuredCode(0, 0, 1, 0, 0, 0, 0, FamilyTime)},
        {L"RKGCO2T2", packStructuredCode(0, 0, 2, 0, 0, 0, 0, FamilyRatioKgCO2)},
        {L"MDI", 0},
        {L"MDMX", 1},
        {L"NMDI", 2},
        {L"NMDMX", 3},
        {L"ACTIVETARIFF", 4},
    };
    for (const auto& r : rows) {
        XCVSVariable* v = table.findVariableByName(r.name);
        // Stops the test at an unknown name, because the next line dereferences the pointer; a
        // wrong code lets the remaining rows run.
        ASSERT_NE(nullptr, v) << XCString(r.name).data();
        EXPECT_EQ(r.code, v->getCode()) << XCString(r.name).data();
    }
}

// The model's own variables: the instantaneous demand stored under record
// codes 820 and 900, its maxima not; the active tariff forceable and not
// stored.
TEST_F(BatolTable, OwnVariables) {
    const struct {
        const wchar_t* name;
        int32_t storeCode; // -1: not stored
        bool forceable;
    } rows[] = {{L"MDI", 820, false},
                {L"NMDI", 900, false},
                {L"MDMX", -1, false},
                {L"NMDMX", -1, false},
                {L"ACTIVETARIFF", -1, true}};
    for (const auto& r : rows) {
        XCVSVariable* v = table.findVariableByName(r.name);
        ASSERT_NE(nullptr, v);
        XCVSStoreInfo* store = v->getStoreInfo();
        // A variable without store info counts as -1, which matches the rows marked as not stored.
        EXPECT_EQ(r.storeCode, store ? store->getStoreCode() : -1) << XCString(r.name).data();
        VariableInfo info;
        ASSERT_TRUE(table.getVariableInfo(v->getCode(), info));
        EXPECT_EQ(r.forceable, info.flags.test(kFlagForceable)) << XCString(r.name).data();
    }
}

// Rows with an empty state list are numeric and are checked by minimum and maximum; the others are
// checked by their states and texts, and their maximum of 0.0 is not used.
TEST_F(BatolTable, Ranges) {
    const struct {
        const wchar_t* name;
        double maximum;
        std::vector<int32_t> states;
        const char* lastText; // a part of the last state's text
    } rows[] = {
        {L"RCOSTT1", 9.999, {}, nullptr},
        {L"RKGCO2T2", 9.999, {}, nullptr},
        {L"VI1", DBL_MAX, {}, nullptr},
        {L"DO1", 0.0, {0, 1}, "IDS_00608"},
        {L"ACTIVETARIFF", 0.0, {0, 1}, "<paramInteger>2</paramInteger>"},
    };
    for (const auto& r : rows) {
        XCVSVariable* v = table.findVariableByName(r.name);
        ASSERT_NE(nullptr, v);
        // Declared inside the loop, so states from one row cannot linger into the next, where an
        // empty list may be expected.
        VariableInfo info;
        ASSERT_TRUE(table.getVariableInfoWithRange(v->getCode(), info)) << XCString(r.name).data();
        EXPECT_EQ(r.states, info.enumValues) << XCString(r.name).data();
        if (r.states.empty()) {
            EXPECT_EQ(0.0, info.minimum);
            EXPECT_EQ(r.maximum, info.maximum) << XCString(r.name).data();
        } else {
            // Must be fatal: with no texts, the call to back() below would be undefined.
            ASSERT_EQ(r.states.size(), info.enumTexts.size());
            // For ACTIVETARIFF the last state is 1 and its text carries the parameter 2, one above
            // the state.
            EXPECT_NE(nullptr, std::strstr(info.enumTexts.back().data(), r.lastText))
                << info.enumTexts.back().data();
        }
    }
    VariableInfo none;
    // A code that belongs to no variable has to be refused.
    EXPECT_FALSE(table.getVariableInfoWithRange(12345, none));
}
