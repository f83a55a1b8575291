/*
 * Builds the TUJEK variable table from scratch for each test and checks its numbering, record
 * fields, description texts, flags and ranges. Walks over the codes from 0 to kLastCode prove
 * rules that hold for the whole table, while lookups by name pin sample variables of each family.
 * The expected numbers follow from consecutive blocks: channels take codes 0 to 863, the shared
 * voltage and frequency readings 864 to 893, harmonics 894 to 1118, outputs 1119 to 1122 and
 * payloads 1123 to 1137. Moving a block therefore shifts the expected values in several tests at
 * once.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cwchar>
#include <map>
#include <string>

#include "drivers/panel_analysers/XCDriverVarsDeviceTUJEK.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSUseInfo.h"
#include "model/variables/XCVSVariable.h"

// The TUJEK table: four channels of 216 codes with their sub-channel
// energies, the shared voltages, the harmonics, four outputs and the
// harmonics payloads, stored under record fields of type -8 or -2.

namespace {

class TujekTable : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with a
    // table whose creation failed.
    void SetUp() override { ASSERT_TRUE(table.createVariables()); }
    XCDriverVarsDeviceTUJEK table;
};

TEST_F(TujekTable, HoldsEveryCodeWithUniqueRecordFields) {
    // Codes 0 to 1137 make 1138 variables; the other four are the standard ones, which lie outside
    // that run.
    EXPECT_EQ(1142u, table.variableCount());
    int doubles = 0, unsigneds = 0, unstored = 0;
    int32_t largest = -1;
    std::map<int32_t, uint32_t> owner;
    for (uint32_t code = 0; code <= XCDriverVarsDeviceTUJEK::kLastCode; ++code) {
        XCVSVariable* v = table.getVariable(code);
        ASSERT_NE(nullptr, v) << code;
        XCVSStoreInfo* store = v->getStoreInfo();
        if (!store) {
            ++unstored;
            continue;
        }
        if (store->getStoreType() == -8)
            ++doubles;
        else if (store->getStoreType() == -2)
            ++unsigneds;
        else
            ADD_FAILURE() << "code " << code << " field type " << store->getStoreType();
        // emplace keeps the first owner when a field is already taken, so the message can name
        // both codes that claim it.
        const auto inserted = owner.emplace(store->getStoreCode(), code);
        EXPECT_TRUE(inserted.second) << "codes " << inserted.first->second << " and " << code
                                     << " share field " << store->getStoreCode();
        if (store->getStoreCode() > largest)
            largest = store->getStoreCode();
    }
    // The three counts add up to all 1138 codes. The 83 unstored ones are 16 beginning and end
    // readings in each of four channels (64), plus four outputs and 15 payloads (19).
    EXPECT_EQ(991, doubles);
    EXPECT_EQ(64, unsigneds);
    EXPECT_EQ(83, unstored);
    EXPECT_EQ(31971, largest);
    // operator[] would insert code 0 for a field nobody owns, so a missing field also fails here.
    EXPECT_EQ(815u, owner[31971]); // NMDVAC4MX
}

// A channel code is 216 * (channel - 1) + offset: APC3I2 is 2 * 216 + 4 = 436. In these rows the
// stored fields of channels 2, 3 and 4 start from 10000, 20000 and 30000, while those of channel 1
// stay below 10000.
TEST_F(TujekTable, NamesCodesAndFieldsOfEachFamily) {
    // The harmonic rows fit 894 + 45 * group + 3 * (order - 1) + (phase - 1), with group 0 for the
    // voltages and 1 to 4 for the channel currents. ARM7V2 gives 894 + 18 + 1 = 913, and ARMC43A3
    // gives 894 + 180 + 6 + 2 = 1082.
    const struct {
        const wchar_t* name;
        uint32_t code;
        int32_t stdType; // 0: not stored
        int32_t stdCode;
    } rows[] = {
        {L"AC1I1", 0, -8, 8},
        {L"APC3I2", 436, -8, 20014},
        {L"COSC1I", 23, -8, 1033},
        {L"NCOSC2MN", 216 + 140, -8, 11237},
        {L"PFC1MX3", 69, -8, 140},
        {L"NVAC2I3", 254, -8, 11021},
        {L"DAC4MN3", 648 + 143, -8, 31214},
        {L"MDC1MX3", 150, -2, 1819},
        {L"NMDC2I", 216 + 155, -2, 10900},
        {L"MDAPC1I", 160, -8, 968},
        {L"NMDVAC4MX", 815, -8, 31971},
        {L"AEC2", 384, -8, 10046},
        {L"NVAEC1", 175, -8, 1018},
        {L"AEC2B", 216 + 176, 0, 0},
        {L"NVAEC2E", 407, 0, 0},
        {L"AEC2S1", 408, -8, 10300},
        {L"CEC1S2", 196, -8, 326},
        {L"NVAEC4S3", 863, -8, 30357},
        {L"VI1", 864, -8, 4},
        {L"VI12", 867, -8, 3},
        {L"VMX12", 877, -8, 100},
        {L"VMN12", 887, -8, 200},
        {L"VMN31", 889, -8, 202},
        {L"HZMX", 880, -8, 144},
        {L"DVMN3", 893, -8, 254},
        {L"ARM7V2", 913, -8, 556},
        {L"ARMC110A1", 966, -8, 659},
        {L"ARMC43A3", 1076 + 6, -8, 30752},
        {L"DO4", 1122, 0, 0},
        {L"ARMV3", 1125, 0, 0},
        {L"ARMC1A1", 1126, 0, 0},
        {L"ARMC4A3", 1137, 0, 0},
    };
    for (const auto& r : rows) {
        XCVSVariable* v = table.findVariableByName(r.name);
        ASSERT_NE(nullptr, v) << r.name;
        EXPECT_EQ(r.code, v->getCode()) << r.name;
        XCVSStoreInfo* store = v->getStoreInfo();
        // An unstored row ends here, because the checks below dereference the store information.
        if (r.stdType == 0) {
            EXPECT_EQ(nullptr, store) << r.name;
            continue;
        }
        ASSERT_NE(nullptr, store) << r.name;
        EXPECT_EQ(r.stdType, store->getStoreType()) << r.name;
        EXPECT_EQ(r.stdCode, store->getStoreCode()) << r.name;
    }
}

// The texts are compared whole, so the order of the fragments and the separating blanks count too.
// In the samples whose names start with N, a " -" stands between the quantity and the channel.
TEST_F(TujekTable, DescriptionsCarryPhaseChannelSubChannelAndOutputNumber) {
    const std::string channel3 = "<textStr> </textStr><textParams><textId>IDS_32147</textId>"
                                 "<paramInteger>3</paramInteger></textParams>";
    const std::string channel1 = "<textStr> </textStr><textParams><textId>IDS_32147</textId>"
                                 "<paramInteger>1</paramInteger></textParams>";
    const struct {
        const wchar_t* name;
        std::string description;
    } cases[] = {
        {L"APC3I2", "<textId>IDS_24501</textId><textStr> </textStr><textId>IDS_00154</textId>" + channel3},
        {L"NAPC1MN1", "<textId>IDS_00150</textId><textStr> </textStr><textId>IDS_00153</textId>"
                      "<textStr> -</textStr>" +
                          channel1},
        {L"NMDC1MX",
         "<textId>IDS_33931</textId><textStr> </textStr><textId>IDS_00338</textId><textStr> </textStr>"
         "<textId>IDS_00156</textId><textStr> -</textStr>" +
             channel1},
        {L"AEC1B", "<textId>IDS_24500</textId><textStr> </textStr><textId>IDS_34452</textId>" + channel1},
        {L"CEC2S3", "<textId>IDS_00168</textId><textStr> </textStr><textStr>2/3S1</textStr>"},
        {L"VMX12",
         "<textId>IDS_00158</textId><textStr> </textStr><textId>IDS_00153</textId><textStr>2</textStr>"},
        {L"HZMN", "<textId>IDS_00152</textId>"},
        {L"ARM7V2", "<textParams><textId>IDS_00813</textId><paramInteger>7</paramInteger></textParams>"
                    "<textStr> </textStr><textId>IDS_00154</textId>"},
        {L"DO3", "<textParams><textId>IDS_00573</textId><paramInteger>3</paramInteger></textParams>"},
        {L"DO4", "<textParams><textId>IDS_00573</textId><paramInteger>4</paramInteger></textParams>"},
    };
    for (const auto& c : cases) {
        XCVSVariable* v = table.findVariableByName(c.name);
        ASSERT_NE(nullptr, v);
        ASSERT_NE(nullptr, v->getUseInfoConst());
        EXPECT_EQ(c.description, std::string(v->getUseInfoConst()->getText().data()))
            << std::string(c.name, c.name + wcslen(c.name));
    }
}

// Four kinds of code are told apart by their flags: payloads carry 7 but not 2, 3 or 5; outputs
// carry 2 and 3; beginning and end readings carry only 5 of these four; all other codes carry 2
// and 5.
TEST_F(TujekTable, FlagsFormatsRangesAndLookupsThatInsertNothing) {
    for (uint32_t code = 0; code <= XCDriverVarsDeviceTUJEK::kLastCode; ++code) {
        XCVSVariable* v = table.getVariable(code);
        ASSERT_NE(nullptr, v) << code;
        const bool output = code >= 1119 && code <= 1122;
        const bool payload = code >= 1123;
        const uint32_t offset = code % 216;
        // The limit of 864 is needed because the remainder repeats beyond the channels: harmonic
        // code 1040 also gives 1040 % 216 = 176, yet it is no beginning or end reading.
        const bool reading = code < 864 && offset >= 176 && offset < 192;
        EXPECT_EQ(output, v->hasFlag(3)) << code;
        EXPECT_EQ(payload, v->hasFlag(7)) << code;
        EXPECT_EQ(!payload && !reading, v->hasFlag(2)) << code;
        EXPECT_EQ(!payload && !output, v->hasFlag(5)) << code;
        ASSERT_NE(nullptr, v->getValueInfo()) << code;
        // In a newly built table the display format equals the variable's own units factor and
        // decimals.
        EXPECT_EQ(v->getValueInfo()->getUnitsFactor(), v->getDisplayUnitsFactor()) << code;
        EXPECT_EQ(v->getValueInfo()->getDecimals(), v->getDisplayDecimals()) << code;
        // A new object for each code keeps the choices of one variable from being counted for the
        // next.
        VariableInfo info;
        ASSERT_TRUE(table.getVariableInfoWithRange(code, info)) << code;
        EXPECT_EQ(output ? 2u : 0u, info.enumValues.size()) << code;
        // Only the outputs are chosen from a list; the open range from 0 to DBL_MAX is checked for
        // the rest.
        if (!output) {
            EXPECT_EQ(DBL_MAX, info.maximum) << code;
            EXPECT_EQ(0.0, info.minimum) << code;
        }
    }
    VariableInfo info;
    ASSERT_TRUE(table.getVariableInfoWithRange(1119, info));
    ASSERT_EQ(2u, info.enumValues.size());
    EXPECT_EQ(0, info.enumValues[0]);
    EXPECT_EQ(1, info.enumValues[1]);
    // Texts and values pair up by index, so exchanging the two texts would show each output state
    // under the other's label.
    EXPECT_NE(std::string::npos, std::string(info.enumTexts[0].data()).find("607"));
    EXPECT_NE(std::string::npos, std::string(info.enumTexts[1].data()).find("608"));
    EXPECT_FALSE(table.getVariableInfoWithRange(1138, info));
    // Looking up codes the table lacks adds nothing.
    EXPECT_EQ(nullptr, table.getVariable(1138));
    EXPECT_EQ(nullptr, table.findVariable(5000));
    EXPECT_EQ(1142u, table.variableCount());
    // A rebuild makes the same table again.
    table.rebuild();
    EXPECT_EQ(1142u, table.variableCount());
    // The count alone would miss a shifted numbering; the last channel code catches it.
    EXPECT_EQ(863u, table.findVariableByName(L"NVAEC4S3")->getCode());
}

} // namespace
