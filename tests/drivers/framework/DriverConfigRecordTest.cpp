/*
 * Checks that copying a configuration record leaves the source untouched, nested blocks and
 * variables included, and that a described variable is found through a driver variable with the
 * same code.
 */
#include <gtest/gtest.h>

#include "FrameworkTestDrivers.h"
#include "model/config/DriverConfigRecord.h"

TEST(DriverConfigRecord, CopiesAreIndependentAndVariablesAreFoundByTheirCode) {
    DriverConfigRecord source;
    source.driverName = "MODEL";
    DriverConfigModbusBlock block;
    DriverConfigVariable v;
    v.codeFlag = 1;
    v.family = FamilyAnalogOutput;
    v.cardinal = 2;
    v.address = 20;
    block.variables.push_back(v);
    source.modbusBlocks.push_back(block);
    source.allowedDrivers.push_back(7);

    DriverConfigRecord copy = source;
    // Changes the copy at each depth: a nested field, the block list, the driver list and the
    // name. A shared block would show address 99 in the source.
    copy.modbusBlocks[0].variables[0].address = 99;
    copy.modbusBlocks.push_back(block);
    copy.allowedDrivers.clear();
    copy.driverName = "OTHER";
    ASSERT_EQ(1u, source.modbusBlocks.size());
    EXPECT_EQ(20, source.modbusBlocks[0].variables[0].address);
    EXPECT_EQ(1u, source.allowedDrivers.size());
    EXPECT_STREQ("MODEL", source.driverName.data());

    // By a driver variable: the described one under the same code; none for
    // another code or no variable.
    TestDriver driver;
    driver.getVariables()->addVariable(v.variableCode(), L"AO2", "", XCVSValue::TypeDOUBLE, 0, 0, 0, 0,
                                       XCDriverVars::kNotStored, -1);
    EXPECT_EQ(20, DriverConfigRecord::findVariable(source, driver.findVariable(L"AO2")).address);
    EXPECT_EQ(0, DriverConfigRecord::findVariable(source, driver.findVariable(L"V1")).address);
    // A null variable is accepted and gives a description whose writeFunction is 0.
    EXPECT_EQ(0, DriverConfigRecord::findVariable(source, nullptr).writeFunction);
}
