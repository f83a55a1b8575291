#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "TransducerSlaveTest.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

// The ZEFOK and DOMOD current transducers identified and polled against a
// pymodbus slave on a pty pair; the slave's request log shows what went on
// the wire.

// Three expansion modules numbered 2, 3 and 5: identification reads the
// count, the numbers and each module's "NPER" word; the cycle reads the
// base module (with the sensors after it) and modules 2, 3 and 5 from
// registers 22, 44 and 88, one read per call, into blocks 1, 2 and 4. The
// other expansion blocks stay disabled.
TEST_F(ZefokAgainstSlave, ModulesTwoThreeFiveFillBlocksOneTwoFour) {
    TransducerFixture fixture;
    fixture.registers[22 + 21] = 7;  // module 2's NPER
    fixture.registers[88 + 0] = 250; // module 5's first current, 2.50 A
    startSlave(fixture);
    auto d = makeDriver();
    EXPECT_EQ(5, cycle(*d));
    EXPECT_EQ(1, d->getStatus());
    const std::vector<std::string> expected = {
        "fc 4 addr 10000 count 2", "fc 4 addr 2100 count 1", "fc 4 addr 2000 count 8",
        "fc 4 addr 21 count 1",    "fc 4 addr 43 count 1",   "fc 4 addr 65 count 1",
        "fc 4 addr 109 count 1",   "fc 4 addr 0 count 22",   "fc 4 addr 20200 count 8",
        "fc 4 addr 22 count 22",   "fc 4 addr 44 count 22",  "fc 4 addr 88 count 22"};
    EXPECT_EQ(expected, reads());
    EXPECT_EQ(3, d->getModuleCount());
    EXPECT_EQ((std::vector<int>{2, 3, 5}), d->getModuleNumbers());
    for (int b = 0; b < 16; ++b) {
        const bool present = b == 0 || b == 1 || b == 2 || b == 4;
        EXPECT_EQ(present, enabled(*d, b, L"AI1")) << b;
        EXPECT_EQ(present, enabled(*d, b, L"NPER")) << b;
    }
    EXPECT_TRUE(enabled(*d, 0, L"SENSOR16"));
    EXPECT_DOUBLE_EQ(7.0, value(*d, L"M01NPER"));
    EXPECT_DOUBLE_EQ(2.5, value(*d, L"M04AI1"));
    // After a complete cycle the next call starts at the base module.
    EXPECT_EQ(0, d->getPollStepIndex());
    EXPECT_EQ(1, d->pollStep(&line));
    EXPECT_EQ("fc 4 addr 0 count 22", reads().back());
}

// Module numbers that name no block (0, and 17 beyond the sixteen) are
// never read, neither at identification nor in the cycle; the count and the
// numbers are kept as the device gave them.
TEST_F(ZefokAgainstSlave, ModuleNumbersOutsideTheTableAreSkipped) {
    TransducerFixture fixture;
    fixture.numbers = {0, 2, 17};
    startSlave(fixture);
    auto d = makeDriver();
    EXPECT_EQ(3, cycle(*d));
    EXPECT_EQ(1, d->getStatus());
    const std::vector<std::string> expected = {"fc 4 addr 10000 count 2", "fc 4 addr 2100 count 1",
                                               "fc 4 addr 2000 count 8",  "fc 4 addr 21 count 1",
                                               "fc 4 addr 43 count 1",    "fc 4 addr 0 count 22",
                                               "fc 4 addr 20200 count 8", "fc 4 addr 22 count 22"};
    EXPECT_EQ(expected, reads());
    EXPECT_EQ((std::vector<int>{0, 2, 17}), d->getModuleNumbers());
    for (int b = 1; b < 16; ++b)
        EXPECT_EQ(b == 1, enabled(*d, b, L"AI1")) << b;
}

// A count beyond the model's limit or numbers that cannot be read fail the
// identification and keep the modules known before, count and numbers
// together.
TEST_F(ZefokAgainstSlave, FailedModuleReadsKeepThePreviousModules) {
    startSlave(TransducerFixture());
    auto d = makeDriver();
    cycle(*d);
    ASSERT_EQ((std::vector<int>{2, 3, 5}), d->getModuleNumbers());

    TransducerFixture beyond;
    beyond.moduleCount = 16;
    TransducerFixture unreadable;
    unreadable.moduleCount = 1;
    unreadable.extraArgs = {"--absent", "4:2000=8"};
    for (const TransducerFixture* f : {&beyond, &unreadable}) {
        startSlave(*f);
        if (HasFatalFailure())
            return;
        EXPECT_FALSE(d->identify(&line, false));
        EXPECT_EQ(3, d->getModuleCount());
        EXPECT_EQ((std::vector<int>{2, 3, 5}), d->getModuleNumbers());
        EXPECT_TRUE(enabled(*d, 4, L"AI1"));
        EXPECT_NE(66, d->getStatus());
    }
}

// The serial ranges of the two models, ends included; a device of another
// range gets status 66 and only its serial number is read, cycle after
// cycle, without counting errors.
TEST(TransducerSerials, RangesOfTheTwoModels) {
    XCDriverDeviceZEFOK zefok;
    XCDriverDeviceDOMOD domod;
    const struct {
        uint32_t serial;
        bool isZefok, isDomod;
    } cases[] = {{1120000000u, true, false}, {1129999999u, true, false}, {1130000000u, false, false},
                 {1119999999u, false, true}, {1110000000u, false, true}, {1109999999u, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.isZefok, zefok.isModelSerial(c.serial)) << c.serial;
        EXPECT_EQ(c.isDomod, domod.isModelSerial(c.serial)) << c.serial;
    }
}

TEST_F(ZefokAgainstSlave, AnotherDeviceGetsStatus66) {
    TransducerFixture fixture;
    fixture.serial = 1119999999u; // a DOMOD
    startSlave(fixture);
    auto d = makeDriver();
    EXPECT_EQ(2, d->pollStep(&line));
    EXPECT_EQ(66, d->getStatus());
    EXPECT_EQ(2, d->pollStep(&line));
    EXPECT_EQ(66, d->getStatus());
    EXPECT_EQ(0, d->getErrorCount());
    EXPECT_EQ(std::vector<std::string>(2, "fc 4 addr 10000 count 2"), reads());
}

// What each word of a measurement block gives, over two cycles: the
// first gives every value, the second shows what a word of 0xFFFF, an
// out-of-range temperature and a base module without "NPER" leave. Module
// 2 (block 1) is at register 22, module 3 (block 2) at 44. The analog input
// of block 0 is a live-zero input from 0 to 100 in "mA", that of block 1 a
// plain one from 0 to 100 without units.
TEST_F(ZefokAgainstSlave, DecodingOfTheMeasurementWords) {
    TransducerFixture first;
    first.moduleCount = 2;
    first.numbers = {2, 3};
    first.registers = {{0, 0x8000},    {1, 100},       {16, 2301},       {17, 0xFF38},
                       {18, 0},        {19, 0x0005},   {21, 9},          {20200, 0x1234},
                       {22 + 17, 200}, {22 + 18, 512}, {44 + 17, 0xFF37}};
    TransducerFixture second = first;
    second.registers = {{0, 0xFFFF},       {1, 0xFFFF},  {16, 0xFFFF}, {17, 201},
                        {18, 1024},        {19, 0xFFFF}, {21, 0xFFFF}, {20200, 0x5678},
                        {22 + 17, 0xFFFF}, {22 + 18, 0}, {44 + 17, 5}};
    const std::string inputs =
        "<inputs><module><num>0</num><analogInputs><analogInput><type>1</type><zero>0</zero>"
        "<fullScale>100</fullScale><units>mA</units></analogInput></analogInputs></module>"
        "<module><num>1</num><analogInputs><analogInput><type>0</type><zero>0</zero>"
        "<fullScale>100abc</fullScale><units></units></analogInput></analogInputs></module></inputs>";
    const int32_t unitBefore = getUserUnitCode(XCWString(L"none-such-unit"));
    const struct {
        const wchar_t* name;
        double first, second; // NaN: no value
    } cases[] = {
        {L"AI1", -327.68, -327.68},
        {L"AI2", 1.0, 1.0},
        {L"VI", 230.1, 230.1},
        {L"TI", -200, NAN},
        {L"M01TI", 200, 200},
        {L"M02TI", NAN, 5},
        {L"DI1", 1, 1},
        {L"DI2", 0, 0},
        {L"DI3", 1, 1},
        {L"NPER", 9, 9},
        {L"AII", -25, 100},
        {L"M01AII", 50, 0},
        {L"SENSOR1", 18, 18},
        {L"SENSOR2", 52, 52},
        {L"SENSOR3", 0, 0},
    };
    startSlave(first);
    auto d = withInputs(inputs);
    ASSERT_EQ(4, cycle(*d));
    ASSERT_EQ(1, d->getStatus());
    for (const auto& c : cases) {
        const double v = valueOrNan(*d, c.name);
        if (std::isnan(c.first))
            EXPECT_TRUE(std::isnan(v)) << "first cycle " << v;
        else
            EXPECT_NEAR(c.first, v, 1e-9) << "first cycle";
    }
    startSlave(second);
    ASSERT_EQ(4, cycle(*d));
    for (const auto& c : cases) {
        const double v = valueOrNan(*d, c.name);
        if (std::isnan(c.second))
            EXPECT_TRUE(std::isnan(v)) << "second cycle " << v;
        else
            EXPECT_NEAR(c.second, v, 1e-9) << "second cycle";
    }
    // "mA" became a user unit of block 0's analog input; block 1's empty
    // units leave its unit as it was.
    XCVSVariable* aii = d->findVariable(L"AII");
    XCVSVariable* m01aii = d->findVariable(L"M01AII");
    ASSERT_TRUE(aii && m01aii);
    EXPECT_EQ(getUserUnitCode(XCWString(L"mA")), aii->getUnits());
    EXPECT_NE(unitBefore, aii->getUnits());
    EXPECT_EQ(0, m01aii->getUnits());
    EXPECT_EQ(100, d->getAnalogInput(1).fullScale);
}

// The live-zero and plain scalings of the analog input.
TEST(ZefokAnalogScaling, LiveZeroAndPlainInputs) {
    XCDriverDeviceZEFOK d;
    XmlDocument config;
    ASSERT_TRUE(config.parse(
        "<driver><id>R1</id><name>CT1</name><stNum>1</stNum><inputs>"
        "<module><num>0</num><analogInputs><analogInput><type>1</type><zero>0</zero><fullScale>100</"
        "fullScale>"
        "</analogInput></analogInputs></module>"
        "<module><num>1</num><analogInputs><analogInput><type>0</type><zero>0</zero><fullScale>100</"
        "fullScale>"
        "</analogInput></analogInputs></module>"
        "<module><num>2</num><analogInputs><analogInput><type>1</type><zero>4</zero><fullScale>20</fullScale>"
        "</analogInput></analogInputs></module></inputs></driver>"));
    ASSERT_EQ(1, d.loadConfig(config.getRoot()));
    const struct {
        uint32_t block;
        double raw, scaled;
    } cases[] = {{0, 1024, 100}, {0, 0, -25},   {0, 204.8, 0}, {1, 512, 50},
                 {1, 0, 0},      {2, 204.8, 4}, {2, 1024, 20}, {3, 700, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(c.scaled, d.scaleAnalogInput(c.block, c.raw), 1e-9) << c.block << " " << c.raw;
}

// The sensor read after the base module counts no error when the device
// does not answer it: the cycle completes and the sensors keep no value.
TEST_F(ZefokAgainstSlave, UnansweredSensorsCountNoError) {
    TransducerFixture fixture;
    fixture.moduleCount = 0;
    fixture.extraArgs = {"--absent", "4:20200=8"};
    startSlave(fixture);
    auto d = makeDriver();
    EXPECT_EQ(2, cycle(*d));
    EXPECT_EQ(1, d->getStatus());
    EXPECT_EQ(0, d->getErrorCount());
    EXPECT_FALSE(hasValue(*d, L"SENSOR1"));
    EXPECT_FALSE(enabled(*d, 1, L"AI1"));
}

// A module whose block stops answering counts errors at the same position
// until the time-out status; the next cycle resumes there.
TEST_F(ZefokAgainstSlave, UnansweredModuleKeepsItsPosition) {
    TransducerFixture fixture;
    // Module 3's block, but not its "NPER" word, which identification reads.
    fixture.extraArgs = {"--absent", "4:44=20"};
    startSlave(fixture);
    auto d = makeDriver();
    EXPECT_EQ(1, d->pollStep(&line)); // identification and the base module
    EXPECT_EQ(1, d->pollStep(&line)); // sensors
    EXPECT_EQ(1, d->pollStep(&line)); // module 2
    EXPECT_EQ(1, d->pollStep(&line)); // module 3: no answer
    EXPECT_EQ(1, d->pollStep(&line)); // again
    EXPECT_EQ(2, d->pollStep(&line));
    EXPECT_EQ(34, d->getStatus());

    startSlave(TransducerFixture());
    EXPECT_EQ(2, cycle(*d));
    EXPECT_EQ(1, d->getStatus());
    EXPECT_EQ((std::vector<std::string>{"fc 4 addr 44 count 22", "fc 4 addr 88 count 22"}), reads());
}

// A DOMOD with its last module, number 32, at register 341 (block 31): 16
// registers of module numbers, eight currents and digital inputs.
TEST_F(DomodAgainstSlave, LastModuleAndItsEightInputs) {
    TransducerFixture fixture;
    fixture.serial = 1110000000u;
    fixture.moduleCount = 1;
    fixture.numbers = {32};
    fixture.registers = {{341 + 7, 123}, {341 + 8, 2300}, {341 + 9, 0x0081}, {341 + 10, 4}};
    startSlave(fixture);
    auto d = makeDriver();
    EXPECT_EQ(2, cycle(*d));
    EXPECT_EQ(1, d->getStatus());
    const std::vector<std::string> expected = {"fc 4 addr 10000 count 2", "fc 4 addr 2100 count 1",
                                               "fc 4 addr 2000 count 16", "fc 4 addr 10 count 1",
                                               "fc 4 addr 351 count 1",   "fc 4 addr 0 count 11",
                                               "fc 4 addr 341 count 11"};
    EXPECT_EQ(expected, reads());
    EXPECT_NEAR(1.23, value(*d, L"M31AI8"), 1e-9);
    EXPECT_NEAR(230.0, value(*d, L"M31VI"), 1e-9);
    EXPECT_DOUBLE_EQ(1.0, value(*d, L"M31DI1"));
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"M31DI2"));
    EXPECT_DOUBLE_EQ(1.0, value(*d, L"M31DI8"));
    EXPECT_DOUBLE_EQ(4.0, value(*d, L"M31NPER"));
    for (int b = 1; b < 31; ++b)
        EXPECT_FALSE(enabled(*d, b, L"VI")) << b;
    EXPECT_TRUE(enabled(*d, 31, L"VI"));
}
