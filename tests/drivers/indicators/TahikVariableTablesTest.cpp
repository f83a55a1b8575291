#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "drivers/indicators/XCDriverVarsDeviceTAHIK.h"
#include "drivers/indicators/XCDriverVarsDeviceTAHIKCPP.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"
#include "model/variables/XCVSVariableFlow.h"

// The tables of the TAHIK indicators and the TAHIKCPP controller: what is
// stored under which code, what only history computes, the flow that waits
// for a CT device, the relays' enumeration.

namespace {

uint64_t tahikTableFlags(XCDriverVars& table, const wchar_t* name) {
    uint64_t out = 0;
    table.findVariableByName(name)->getFlags(out);
    return out;
}

uint64_t tahikTableBits(std::initializer_list<int> bits) {
    uint64_t out = 0;
    for (int b : bits)
        out |= uint64_t(1) << b;
    return out;
}

} // namespace

// Stored variables keep their record codes; the readings at the start and
// end of a period (and the flow) are never stored. F1 is a flow variable,
// disabled until a CT device with its flow enabled is identified. Every
// value ranges from 0 to DBL_MAX.
TEST(TahikVariableTables, IndicatorTable) {
    XCDriverVarsDeviceTAHIK table;
    ASSERT_TRUE(table.createVariables());
    const struct {
        const wchar_t* name;
        uint32_t code;
        int32_t stdType; // -1: not stored
        int32_t stdCode;
        int32_t aggregation;
    } rows[] = {
        {L"VI", 0, 0x1000, 3, 3},     {L"APMX", 5, 0x1000, 118, 1}, {L"AMN", 7, 0x1000, 211, 2},
        {L"AE", 9, 0x1000, 46, 8},    {L"AEB", 10, -1, 0, 11},      {L"AEE", 11, -1, 0, 7},
        {L"ME", 12, 0, 1016, 3},      {L"PK", 13, 0, 1116, 1},      {L"VL", 14, 0, 1216, 2},
        {L"C1", 15, 0x1000, 1750, 8}, {L"C1B", 16, -1, 0, 11},      {L"C1E", 17, -1, 0, 7},
        {L"F1", 18, -1, 0, 3},
    };
    for (const auto& r : rows) {
        XCVSVariable* v = table.findVariableByName(r.name);
        ASSERT_NE(nullptr, v);
        EXPECT_EQ(r.code, v->getCode());
        EXPECT_EQ(XCVSValue::TypeDOUBLE, v->getValueInfo()->getType());
        EXPECT_EQ(r.aggregation, v->getValueInfo()->getAggregation()) << r.code;
        XCVSStoreInfo* store = v->getStoreInfo();
        if (r.stdType < 0) {
            EXPECT_EQ(nullptr, store) << r.code;
        } else {
            ASSERT_NE(nullptr, store) << r.code;
            EXPECT_EQ(r.stdType, store->getStoreType()) << r.code;
            EXPECT_EQ(r.stdCode, store->getStoreCode()) << r.code;
        }
    }
    XCVSVariable* flow = table.findVariableByName(L"F1");
    EXPECT_NE(nullptr, dynamic_cast<XCVSVariableFlow*>(flow));
    EXPECT_FALSE(flow->getEnabled());
    EXPECT_TRUE(table.findVariableByName(L"ME")->getEnabled());
    EXPECT_EQ(tahikTableBits({2, 4, 5, 6}), tahikTableFlags(table, L"AE"));
    EXPECT_EQ(tahikTableBits({5, 6}), tahikTableFlags(table, L"C1B"));
    EXPECT_EQ(tahikTableBits({2, 4}), tahikTableFlags(table, L"F1"));
    for (uint32_t code : {0u, 12u, 18u}) {
        VariableInfo info;
        ASSERT_TRUE(table.getVariableInfoWithRange(code, info));
        EXPECT_EQ(DBL_MAX, info.maximum);
        EXPECT_EQ(0.0, info.minimum);
        EXPECT_TRUE(info.enumValues.empty());
    }
}

// The relays take 0 and 1 by their enumeration and are forceable until
// identification finds the controller in master mode; the commands are
// forceable; the energy's readings are never stored.
TEST(TahikVariableTables, ControllerTable) {
    XCDriverVarsDeviceTAHIKCPP table;
    ASSERT_TRUE(table.createVariables());
    for (const wchar_t* name : {L"DO1", L"DO4"}) {
        XCVSVariable* relay = table.findVariableByName(name);
        ASSERT_NE(nullptr, relay);
        EXPECT_EQ(XCVSValue::TypeBYTE, relay->getValueInfo()->getType());
        EXPECT_EQ(tahikTableBits({2, 3, 4}), tahikTableFlags(table, name));
        VariableInfo info;
        ASSERT_TRUE(table.getVariableInfoWithRange(relay->getCode(), info));
        ASSERT_EQ(2u, info.enumValues.size());
        EXPECT_EQ(0, info.enumValues[0]);
        EXPECT_EQ(1, info.enumValues[1]);
        EXPECT_NE(std::string::npos, std::string(info.enumTexts[0].data()).find("607"));
        EXPECT_NE(std::string::npos, std::string(info.enumTexts[1].data()).find("608"));
    }
    VariableInfo power;
    ASSERT_TRUE(table.getVariableInfoWithRange(table.findVariableByName(L"API")->getCode(), power));
    EXPECT_TRUE(power.enumValues.empty());
    EXPECT_EQ(DBL_MAX, power.maximum);
    EXPECT_EQ(0.0, power.minimum);
    EXPECT_EQ(tahikTableBits({3}), tahikTableFlags(table, L"RST_CNT"));
    EXPECT_EQ(0u, tahikTableFlags(table, L"IS_SLAVE"));
    EXPECT_EQ(46, table.findVariableByName(L"AE")->getStoreInfo()->getStoreCode());
    EXPECT_EQ(218, table.findVariableByName(L"APAVG")->getStoreInfo()->getStoreCode());
    for (const wchar_t* name : {L"AEB", L"AEE", L"DO2", L"RST_PK_AVG"})
        EXPECT_EQ(nullptr, table.findVariableByName(name)->getStoreInfo());
}
