#include <gtest/gtest.h>

#include <memory>

#include "drivers/charge_points/XCDriverDeviceMEKES.h"
#include "drivers/charge_points/XCDriverVarsDeviceMEKES.h"
#include "drivers/framework/XCDriverConnectionSimulator.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

// The MEKES variable table, its simulated device and the rules of its
// commands that need no device.

namespace {

typedef XCDriverVarsDeviceMEKES MekesVars;

TEST(MekesTable, HoldsSixPlugsOfEveryGroupWithTheirStoreCodesAndRanges) {
    MekesVars table;
    ASSERT_TRUE(table.createVariables());
    for (uint32_t code = 0; code < 190; ++code)
        EXPECT_TRUE(table.findVariable(code)) << code;
    EXPECT_FALSE(table.findVariable(190));
    const struct {
        const wchar_t* name;
        uint32_t code;
        int32_t storeCode; // -1: not stored
    } rows[] = {{L"AE3", 2, 892},   {L"API3", 26, 14},    {L"AE1B", 6, -1},         {L"TMEKES1", 162, -1},
                {L"RST2P", 79, -1}, {L"ONOFF3", 188, -1}, {L"CONNECTION", 189, -1}, {L"ENABLE6", 185, -1}};
    for (const auto& row : rows) {
        XCVSVariable* variable = table.findVariableByName(row.name);
        ASSERT_TRUE(variable) << row.name;
        EXPECT_EQ(row.code, variable->getCode()) << row.name;
        XCVSStoreInfo* store = variable->getStoreInfo();
        if (row.storeCode < 0)
            EXPECT_TRUE(store == nullptr || store->getStoreType() == XCDriverVars::kNotStored) << row.name;
        else
            ASSERT_TRUE(store && store->getStoreCode() == row.storeCode) << row.name;
    }
    // The commands can be forced, the readings cannot.
    EXPECT_TRUE(table.findVariableByName(L"DO2")->isForceable());
    EXPECT_TRUE(table.findVariableByName(L"ONOFF1")->isForceable());
    EXPECT_FALSE(table.findVariableByName(L"AE1")->isForceable());
    // The extended texts carry one description for every plug.
    VariableInfo first, fourth;
    ASSERT_TRUE(table.getVariableInfo(MekesVars::plugCode(MekesVars::kTAG_EX, 1), first));
    ASSERT_TRUE(table.getVariableInfo(MekesVars::plugCode(MekesVars::kTAG_EX, 4), fourth));
    ASSERT_TRUE(first.description && fourth.description);
    EXPECT_STREQ(first.description, fourth.description);

    VariableInfo info;
    ASSERT_TRUE(table.getVariableInfoWithRange(MekesVars::plugCode(MekesVars::kDO, 2), info));
    EXPECT_EQ((std::vector<int32_t>{0, 1}), info.enumValues);
    ASSERT_TRUE(table.getVariableInfoWithRange(MekesVars::plugCode(MekesVars::kCC, 1), info));
    EXPECT_TRUE(info.enumValues.empty());
    EXPECT_EQ(0.0, info.minimum);
    ASSERT_TRUE(table.getVariableInfoWithRange(MekesVars::plugCode(MekesVars::kSTOP, 3), info));
    EXPECT_EQ((std::vector<int32_t>{5}), info.enumValues);
}

TEST(MekesSimulated, StartsWithoutADeviceAndTakesForcedValuesAsItsOwn) {
    XCDriverDeviceMEKES mekes;
    XmlDocument config;
    ASSERT_EQ(1, config.parse("<driver><id>S1</id><name>SIM</name><stNum>1</stNum></driver>"));
    ASSERT_EQ(1, mekes.loadConfig(config.getRoot()));
    mekes.start();
    XCDriverConnectionSimulator line;
    ASSERT_EQ(2, mekes.simulatedPollStep(&line));
    EXPECT_EQ(XCDriver::STATUS_OK, mekes.getStatus());
    EXPECT_EQ(1, mekes.getDevicePlugs());
    EXPECT_FALSE(mekes.findVariable(L"AE2")->isEnabled());

    XCDriver::VariableHandle handle = 0;
    ASSERT_TRUE(mekes.getVariableHandle(L"AE1", handle));
    ASSERT_TRUE(mekes.forceVariableDouble(handle, 250));
    EXPECT_TRUE(mekes.isWritePending());
    ASSERT_EQ(2, mekes.simulatedPollStep(&line));
    double energy = 0;
    mekes.findVariable(L"AE1")->getValueDouble(energy);
    EXPECT_EQ(250.0, energy);
    EXPECT_FALSE(mekes.isWritePending());
    EXPECT_FALSE(mekes.findVariable(L"AE1")->hasForcedValue());

    const struct {
        int type;
        int answer;
    } requests[] = {{29, 0}, {1, 0}, {2, 4097}, {4, 4097}};
    for (const auto& r : requests) {
        XmlDocument document;
        EXPECT_EQ(r.answer, line.lineRequest(r.type, nullptr, &mekes, &document)) << r.type;
        if (r.type != 1)
            continue;
        XCWString text;
        document.getRoot()->getChildText(text, L"information/version", L"");
        EXPECT_STREQ(L"simulated", text.data());
        document.getRoot()->getChildText(text, L"information/model", L"");
        EXPECT_STREQ(L"simulated", text.data());
    }
}

TEST(MekesCommands, TagTextsAndSpeedCodes) {
    const struct {
        const wchar_t* tag;
        double number;
    } tags[] = {{L"", 0.0},
                {L"1A", 26.0},
                {L"04A1B2C3D4", static_cast<double>(0xA1B2C3D4u)},
                {L"a", 42.0}}; // lower case is not converted: 'a' - 55
    for (const auto& t : tags)
        EXPECT_EQ(t.number, XCDriverDeviceMEKES::tagNumber(XCWString(t.tag)))
            << static_cast<const void*>(t.tag);
    EXPECT_EQ(1, XCDriverDeviceMEKES::switchOfPlug(2));
    EXPECT_EQ(2, XCDriverDeviceMEKES::switchOfPlug(3));
    EXPECT_EQ(3, XCDriverDeviceMEKES::switchOfPlug(6));

    XCDriverDeviceMEKES mekes;
    // 2400 baud is not offered and touches no line.
    EXPECT_EQ(0, mekes.setDeviceBaudRate(nullptr, 0, 11));
    EXPECT_FALSE(mekes.isBaudRateSupported(11));
    EXPECT_TRUE(mekes.isBaudRateSupported(4097));
}

} // namespace
