/*
 * Builds the variable table in memory, with no device or line, and checks it against rows of
 * expected values. Both tests look variables up by name or by code in a table that the fixture has
 * just filled, so neither depends on what the other did. The first test ties names to codes, store
 * types, store codes and texts; the second checks flag bits, value ranges and decimals. The rows
 * are samples, mostly the first and last code of a run of like variables, so a shift inside the
 * table shows up at one of its ends.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "drivers/panel_analysers/XCDriverVarsDeviceMunin.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSUseInfo.h"
#include "model/variables/XCVSVariable.h"

// The Munin table: one block of twelve single-phase quantities (maxima + 12,
// minima + 24), the energies of both directions, the partial energies,
// their readings, the command variable RPE and the digital output.

namespace {

// The table is a plain member and the test framework makes a new fixture object for each test, so
// a test starts from an unfilled table that SetUp then fills.
class MuninTable : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, which matters because the helpers below use the
    // pointers they look up without checking them.
    void SetUp() override { ASSERT_TRUE(table.createVariables()); }
    // The code has to be one the table holds, since the variable found is used at once. The result
    // starts at 0, so the caller compares a complete set of bits.
    uint64_t flags(uint32_t code) {
        uint64_t out = 0;
        table.getVariable(code)->getFlags(out);
        return out;
    }
    // A variable without use information gives "(none)" rather than a crash, so a failed text
    // comparison prints something readable. The name itself must exist.
    std::string description(const wchar_t* name) {
        const XCVSUseInfo* use = table.findVariableByName(name)->getUseInfoConst();
        return use ? std::string(use->getText().data()) : std::string("(none)");
    }
    XCDriverVarsDeviceMunin table;
};

// Codes follow from block offsets: VI is 0, so its maximum VMX is 0 + 12 and its minimum VMN 0 +
// 24. Likewise the readings run in the order of the energies, so NCEE, sixth of the block that
// starts at 56, has code 56 + 5 = 61.
TEST_F(MuninTable, HoldsItsCodesNamesAndStoreCodes) {
    EXPECT_EQ(68u, table.variableCount());
    const struct {
        const wchar_t* name;
        uint32_t code;
        int32_t stdType; // -1: not stored
        int32_t stdCode;
    } rows[] = {
        {L"VI", 0, 0x1000, 7},        {L"NAPI", 3, 0x1000, 19}, {L"NVAI", 9, 0x1000, 1022},
        {L"PFI", 10, 0, 42},          {L"NPFI", 11, 0, 43},     {L"VMX", 12, 0x1000, 107},
        {L"VAMX", 20, 0x1000, 145},   {L"NPFMX", 23, 0, 143},   {L"VMN", 24, 0x1000, 207},
        {L"NVAMN", 33, 0x1000, 1222}, {L"NPFMN", 35, 0, 243},   {L"MDI", 36, 0x1000, 820},
        {L"MDMX", 37, -1, 0},         {L"AE", 38, 0x1000, 46},  {L"IE", 39, 0x1000, 48},
        {L"CE", 40, 0x1000, 50},      {L"NAE", 41, 0x1000, 47}, {L"NCE", 43, 0x1000, 51},
        {L"PAE", 44, -1, 0},          {L"PNCE", 49, -1, 0},     {L"AEB", 50, -1, 0},
        {L"NAEB", 53, -1, 0},         {L"AEE", 56, -1, 0},      {L"NCEE", 61, -1, 0},
        {L"RPE", 62, -1, 0},          {L"DO", 63, -1, 0},
    };
    for (const auto& r : rows) {
        XCVSVariable* v = table.findVariableByName(r.name);
        ASSERT_NE(nullptr, v) << r.name;
        EXPECT_EQ(r.code, v->getCode()) << r.name;
        XCVSStoreInfo* store = v->getStoreInfo();
        // The test is for a negative type and not for zero, because 0 is a real store type here
        // (PFI has it with store code 42). The continue keeps the lines below from using the null
        // store pointer.
        if (r.stdType < 0) {
            EXPECT_EQ(nullptr, store) << r.name;
            continue;
        }
        ASSERT_NE(nullptr, store) << r.name;
        EXPECT_EQ(r.stdType, store->getStoreType()) << r.name;
        EXPECT_EQ(r.stdCode, store->getStoreCode()) << r.name;
    }
    XCVSVariable* output = table.findVariableByName(L"DO");
    EXPECT_EQ(XCVSValue::TypeBYTE, output->getValueInfo()->getType());
    EXPECT_EQ(AggregationLast, output->getValueInfo()->getAggregation());
    EXPECT_EQ(AggregationPfMin, table.findVariableByName(L"NPFMN")->getValueInfo()->getAggregation());
    EXPECT_EQ(AggregationMaxDemand, table.findVariableByName(L"MDI")->getValueInfo()->getAggregation());
    // The negative direction says so; the readings at the beginning and at
    // the end of a period are named after their own energy.
    EXPECT_NE(std::string::npos, description(L"NAPI").find(" -")) << description(L"NAPI");
    // The positive twin of NAPI must lack the sign, otherwise a mark put on every text would
    // satisfy the check above.
    EXPECT_EQ(std::string::npos, description(L"API").find(" -"));
    for (const wchar_t* energy : {L"AE", L"IE", L"CE", L"NAE", L"NIE", L"NCE"}) {
        const std::string own = description(energy);
        for (const wchar_t* reading : {L"B", L"E"}) {
            const std::wstring name = std::wstring(energy) + reading;
            const std::string text = description(name.c_str());
            // Position 0 means that the reading's text starts with the whole text of its energy;
            // finding it further on would not do.
            EXPECT_EQ(0u, text.find(own)) << text << " for " << own;
        }
    }
    // The prefix check alone would accept texts that are too alike, so two different energies, and
    // the two readings of one energy, must also differ from each other.
    EXPECT_NE(description(L"AEB"), description(L"IEB"));
    EXPECT_NE(description(L"AEB"), description(L"AEE"));
    EXPECT_EQ("<textStr></textStr>", description(L"RPE"));
}

// Flags, states and decimals: RPE and DO are the forceable variables, RPE
// with nothing else and one command (1); the readings are not stored but
// shown; one decimal up to the partial energies.
TEST_F(MuninTable, FlagsRangesAndDecimals) {
    // The masks are compared for equality below, so a bit too many fails just as a missing one
    // does. Code 50, for instance, must give exactly b5 + b6 = 32 + 64 = 96.
    const uint64_t b2 = 1u << 2, b3 = 1u << 3, b4 = 1u << 4, b5 = 1u << 5, b6 = 1u << 6;
    const struct {
        uint32_t code;
        uint64_t bits;
    } rows[] = {{0, b2 | b4 | b5 | b6},
                {35, b2 | b4 | b5 | b6},
                {36, b2 | b4 | b5 | b6},
                {37, b2 | b4},
                {38, b2 | b4 | b5 | b6},
                {43, b2 | b4 | b5 | b6},
                {44, b2 | b4},
                {49, b2 | b4},
                {50, b5 | b6},
                {61, b5 | b6},
                {62, b3},
                {63, b2 | b3 | b4}};
    for (const auto& r : rows)
        EXPECT_EQ(r.bits, flags(r.code)) << r.code;

    // One info object serves all the queries, so a query has to replace what the previous one
    // left: code 63 fills in two enumeration values, and code 10 must then come back with none.
    VariableInfo info;
    ASSERT_TRUE(table.getVariableInfoWithRange(62, info));
    EXPECT_EQ(std::vector<int32_t>{1}, info.enumValues);
    ASSERT_EQ(1u, info.enumTexts.size());
    EXPECT_NE(std::string::npos, std::string(info.enumTexts[0].data()).find("34608"));
    ASSERT_TRUE(table.getVariableInfoWithRange(63, info));
    EXPECT_EQ((std::vector<int32_t>{0, 1}), info.enumValues);
    ASSERT_TRUE(table.getVariableInfoWithRange(10, info));
    EXPECT_TRUE(info.enumValues.empty());
    EXPECT_EQ(0.0, info.minimum);
    EXPECT_EQ(DBL_MAX, info.maximum);
    // The query fails for the code right after DO although the table counts 68 variables, so the
    // count is no upper limit for codes that have a range.
    EXPECT_FALSE(table.getVariableInfoWithRange(64, info));

    // PFI carries two decimals as a value but shows one; the two settings are independent and must
    // not be taken for each other.
    EXPECT_EQ(2, table.getVariable(10)->getDecimals());
    EXPECT_EQ(1, table.getVariable(10)->getDisplayDecimals()); // PFI
    EXPECT_EQ(1, table.getVariable(0)->getDisplayDecimals());  // VI
    EXPECT_EQ(1, table.getVariable(49)->getDisplayDecimals()); // PNCE
    EXPECT_EQ(3, table.getVariable(50)->getDisplayDecimals()); // AEB
}

} // namespace
