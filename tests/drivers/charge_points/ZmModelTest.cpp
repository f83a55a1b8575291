/*
 * Builds the variable table in memory and compares it with arrays of expected rows. Both tests
 * call createVariables on a fresh table before any lookup and stop if it fails. One checks codes,
 * enabled states, store codes and flag bits, the other the value ranges and enumerations. The
 * row's name or code is streamed into the checks inside the loops, so a failure tells which entry
 * is wrong.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "drivers/charge_points/XCDriverVarsDeviceZM.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

// The ZM variable table and the rules of the ZM driver that need no device.

namespace {

typedef XCDriverVarsDeviceZM ZmVars;

TEST(ZmTable, InterleavesTheTwoPlugsAndStoresOnlyTheCountersAndPowers) {
    ZmVars table;
    ASSERT_TRUE(table.createVariables());
    // The codes must run from 0 to 62 without a gap and end there, so a variable appended to the
    // table fails the check on 63 until both bounds move.
    for (uint32_t code = 0; code <= 62; ++code)
        EXPECT_TRUE(table.findVariable(code)) << code;
    EXPECT_FALSE(table.findVariable(63));
    const struct {
        const wchar_t* name;
        uint32_t code;
        int32_t storeCode; // -1: not stored
        // Bit numbers, not a mask: {2, 4, 5, 6} stands for the value 0x74.
        std::vector<int> flags;
        bool enabled;
    } rows[] = {
        {L"AE1", 0, 890, {2, 4, 5, 6}, true},
        {L"AE2", 1, 891, {2, 4, 5, 6}, true},
        {L"AE1B", 2, -1, {5, 6}, true},
        {L"API2", 9, 13, {2, 4, 5, 6}, true},
        {L"DI1", 14, -1, {2, 4}, true},
        {L"DI2", 15, -1, {2, 4}, false},
        {L"MAX_INTENSITY2", 27, -1, {2, 4}, true},
        {L"LIMITTIME", 28, -1, {2, 4}, true},
        {L"TAG1", 29, -1, {2, 4}, true},
        {L"SERIAL2", 32, -1, {2, 4}, false},
        {L"RSTP1", 37, -1, {3}, false},
        {L"MODE2", 48, -1, {3}, true},
        {L"OPENHAT", 49, -1, {3}, true},
        {L"REDUCTIONPOWER1", 52, -1, {3}, true},
        {L"EKWH", 54, -1, {2, 3, 4}, true},
        {L"OUT_OF_SERVICE2", 56, -1, {2, 3, 4}, true},
        {L"STOPPED1", 59, -1, {2, 3, 4}, false},
        {L"TMEKES1", 61, -1, {18}, true},
        {L"TMEKES2", 62, -1, {18}, true},
    };
    for (const auto& row : rows) {
        XCVSVariable* variable = table.findVariableByName(row.name);
        ASSERT_TRUE(variable) << row.name;
        EXPECT_EQ(row.code, variable->getCode()) << row.name;
        EXPECT_EQ(row.enabled, variable->isEnabled()) << row.name;
        XCVSStoreInfo* store = variable->getStoreInfo();
        // A variable that is not stored may have no store info at all or one marked kNotStored;
        // both pass.
        if (row.storeCode < 0)
            EXPECT_TRUE(store == nullptr || store->getStoreType() == XCDriverVars::kNotStored) << row.name;
        else
            ASSERT_TRUE(store && store->getStoreCode() == row.storeCode) << row.name;
        VariableInfo info;
        ASSERT_TRUE(table.getVariableInfo(row.code, info));
        // All 32 bits are compared, so a surplus flag fails like a missing one: AE1B needs bits 5
        // and 6 set and the other 30 clear.
        for (int bit = 0; bit < 32; ++bit) {
            const bool wanted = std::find(row.flags.begin(), row.flags.end(), bit) != row.flags.end();
            EXPECT_EQ(wanted, info.flags.test(bit)) << row.name << " bit " << bit;
        }
    }
    // A second text id follows the plug for the readings at the start and
    // the end of a period.
    VariableInfo info;
    ASSERT_TRUE(table.getVariableInfo(ZmVars::kAEE + 1, info));
    // Must stop here on null, because building a std::string from a null pointer is undefined.
    ASSERT_TRUE(info.description);
    const std::string description(info.description);
    EXPECT_NE(std::string::npos, description.find("IDS_24500")) << description;
    EXPECT_NE(std::string::npos, description.find(".2")) << description;
    EXPECT_LT(description.find(".2"), description.find("IDS_34453")) << description;
}

TEST(ZmTable, RangesAndEnumerationsOfTheCommands) {
    ZmVars table;
    ASSERT_TRUE(table.createVariables());
    const struct {
        uint32_t code;
        // The order counts, as vectors compare element by element: {1, 0} does not match {0, 1}.
        std::vector<int32_t> values;
        double minimum, maximum; // checked without an enumeration
    } cases[] = {
        {ZmVars::kDO + 1, {0, 1}, 0, 0},
        {ZmVars::kSTOP, {1}, 0, 0},
        {ZmVars::kOPENHAT, {1}, 0, 0},
        {ZmVars::kREMOTEACTION, {1, 0}, 0, 0},
        {ZmVars::kEKWH, {}, 0.064374, 999.999999},
        {ZmVars::kREDUCTIONPOWER + 1, {}, 0, 99},
        {ZmVars::kAPI, {}, 0, DBL_MAX},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that no enumeration or limit of the previous case carries
        // over.
        VariableInfo info;
        ASSERT_TRUE(table.getVariableInfoWithRange(c.code, info)) << c.code;
        EXPECT_EQ(c.values, info.enumValues) << c.code;
        // Each enumeration value needs its own text; a plain range has neither.
        EXPECT_EQ(c.values.size(), info.enumTexts.size()) << c.code;
        EXPECT_EQ(1, info.freeRange) << c.code;
        if (c.values.empty()) {
            // Compared exactly, without a tolerance, so the table has to yield the same double as
            // the literal here, such as 0.064374.
            EXPECT_EQ(c.minimum, info.minimum) << c.code;
            EXPECT_EQ(c.maximum, info.maximum) << c.code;
        }
    }
}

} // namespace
