/*
 * Assembles device XML from short key lists, loads it and checks the device that comes out: which
 * variables are kept, their function codes, limits, flags and read blocks, and how identification
 * and the description text behave. Most tests walk a table of cases and load a new device for
 * each, so one case cannot affect the next device. A refused variable does not make the load fail;
 * its fate shows in the lookup by name and in the log. Read blocks have to be built before their
 * text is compared.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "DriverJsonFixture.h"
#include "GmodbusTestSupport.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariableModBusNumeric.h"

using namespace gmodbustest;

namespace {

// The log of the load is read back from the host root's log file.
class GmodbusDeviceTest : public DriverJsonTest {};

// What the bus cannot carry, or what would read or write outside the
// registers a variable names, is refused at load with a log line; the
// limits themselves are taken.
TEST_F(GmodbusDeviceTest, LoadRefusesVariablesTheBusCannotCarry) {
    // Limits are tested in pairs, the last accepted value beside the first refused one. Address
    // 65535 with one register fits, while two registers would reach 65536. A group at 10 with 3
    // registers covers 10 to 12, so a 2-register variable at 12 runs on to 13 and is refused.
    // Modbus carries up to 125 registers in a read but 123 in a write of several registers, so
    // making a group writable lowers its limit.
    const struct {
        const char* label;
        std::string variable;
        bool taken;
        // Null for accepted variables, whose log is not searched.
        const char* logged;
    } cases[] = {
        {"registers 0", registerVariable("V", 10, 0), false, "\"registers\" must be 1 to 4"},
        {"registers 5", registerVariable("V", 10, 5), false, "\"registers\" must be 1 to 4"},
        {"registers 4", registerVariable("V", 10, 4), true, nullptr},
        {"last register", registerVariable("V", 65535, 1), true, nullptr},
        {"past the last register", registerVariable("V", 65535, 2), false, "address outside 0 to 65535"},
        {"negative address", registerVariable("V", -1, 1), false, "address outside 0 to 65535"},
        {"bit past 65535", bitVariable("V", 65536), false, "address outside 0 to 65535"},
        {"group of 125",
         registerVariable("V", 10, 1,
                          {{"groupMB", "T"}, {"groupMBAddress", "0"}, {"groupMBRegisters", "125"}}),
         true, nullptr},
        {"group of 126",
         registerVariable("V", 10, 1,
                          {{"groupMB", "T"}, {"groupMBAddress", "0"}, {"groupMBRegisters", "126"}}),
         false, "a group holds 1 to 125 registers"},
        {"writable group of 123",
         registerVariable(
             "V", 10, 1,
             {{"groupMB", "T"}, {"groupMBAddress", "0"}, {"groupMBRegisters", "123"}, {"wr", "READ_WRITE"}}),
         true, nullptr},
        {"writable group of 124",
         registerVariable(
             "V", 10, 1,
             {{"groupMB", "T"}, {"groupMBAddress", "0"}, {"groupMBRegisters", "124"}, {"wr", "READ_WRITE"}}),
         false, "1 to 123 registers"},
        {"before its group",
         registerVariable("V", 9, 1, {{"groupMB", "T"}, {"groupMBAddress", "10"}, {"groupMBRegisters", "4"}}),
         false, "outside its group"},
        {"running past its group",
         registerVariable("V", 12, 2,
                          {{"groupMB", "T"}, {"groupMBAddress", "10"}, {"groupMBRegisters", "3"}}),
         false, "outside its group"},
        {"no id", variableXml({{"type", "NUMERIC"}, {"registers", "1"}}), false, "no \"id\""},
    };
    for (const auto& c : cases) {
        auto device = loadDevice(deviceXml(c.variable));
        // The device itself must load even when its one variable is refused.
        ASSERT_TRUE(device) << c.label;
        EXPECT_EQ(c.taken, modbusVariable(*device, L"V") != nullptr) << c.label;
        if (c.logged) {
            EXPECT_NE(logText().find(c.logged), std::string::npos) << c.label << "\n" << logText();
        }
    }
}

// The keys of a variable as the device and its variable read them.
TEST_F(GmodbusDeviceTest, VariableKeysSetFunctionsAndCounterLimits) {
    // The write code is read as hexadecimal: "10" gives 16 and "F" gives 15. A code that does not
    // suit the kind of variable falls back to the default, 16 for registers and 5 for bits. A read
    // code that does not suit, such as 2 on registers, leaves -1, the same value as when the key
    // is absent. Without a usable counterMaxValue, two registers hold up to 4294967295, which
    // precision 1 scales to 429496729.5 and precision 2 to 42949672.95; a counterMaxValue of 0
    // counts as none.
    const struct {
        const char* label;
        std::string variable;
        int readFunction;
        int writeFunction;
        double maximum; // 0: not checked
    } cases[] = {
        {"write 10 is 16", registerVariable("V", 0, 1, {{"functionWriteCode", "10"}}), -1, 16, 0},
        {"write 6", registerVariable("V", 0, 1, {{"functionWriteCode", "6"}}), -1, 6, 0},
        {"write 5 on registers", registerVariable("V", 0, 1, {{"functionWriteCode", "5"}}), -1, 16, 0},
        {"bit write F", bitVariable("V", 0, {{"functionWriteCode", "F"}}), -1, 15, 0},
        {"bit write 6", bitVariable("V", 0, {{"functionWriteCode", "6"}}), -1, 5, 0},
        {"read 4", registerVariable("V", 0, 1, {{"functionCode", "4"}}), 4, 16, 0},
        {"read 2 on registers", registerVariable("V", 0, 1, {{"functionCode", "2"}}), -1, 16, 0},
        {"bit read 2", bitVariable("V", 0, {{"functionCode", "2"}}), 2, 5, 0},
        {"counter without maximum",
         registerVariable("V", 0, 2, {{"isCounter", "T"}, {"precision", "1"}, {"counterMaxValue", "0"}}), -1,
         16, 429496729.5},
        {"counter with maximum",
         registerVariable("V", 0, 2, {{"isCounter", "T"}, {"counterMaxValue", "99999"}}), -1, 16, 99999},
        {"16-bit incremental", registerVariable("V", 0, 1, {{"incremental", "T"}}), -1, 16, 65535},
        {"32-bit incremental, 2 decimals",
         registerVariable("V", 0, 2, {{"incremental", "T"}, {"precision", "2"}}), -1, 16, 42949672.95},
    };
    for (const auto& c : cases) {
        auto device = loadDevice(deviceXml(c.variable));
        ASSERT_TRUE(device) << c.label;
        XCVSVariableModBus* v = modbusVariable(*device, L"V");
        ASSERT_TRUE(v) << c.label;
        EXPECT_EQ(c.readFunction, v->getReadFunctionCode()) << c.label;
        EXPECT_EQ(c.writeFunction, v->getWriteFunctionCode()) << c.label;
        if (c.maximum != 0) {
            // The cast is unchecked, so a case may give a maximum only if its variable is numeric;
            // those that do are built with registerVariable. The tolerance allows for rounding
            // when the limit is scaled by decimals.
            EXPECT_NEAR(c.maximum, static_cast<XCVSVariableModBusNumeric*>(v)->getMaximum(), 1e-6) << c.label;
        }
    }
}

// Access and "save" choose the selection flags and the store information.
TEST_F(GmodbusDeviceTest, AccessAndSaveChooseFlags) {
    // In the expected strings, bits 2 and 4 go with reading and bit 3 with writing. Bits 5 and 6
    // need both reading and "save", so a saved WRITE variable shows 01000 although it does have
    // store information. An empty "wr" gives the flags of a variable that can be read but not
    // written.
    const struct {
        const char* wr;
        bool save;
        const char* flags; // bits 2 to 6 as 0/1
    } cases[] = {
        {"WRITE", true, "01000"}, {"READ_WRITE", false, "11100"}, {"READ_WRITE", true, "11111"},
        {"READ", true, "10111"},  {"", false, "10100"},
    };
    for (const auto& c : cases) {
        Keys keys = {{"wr", c.wr}, {"varCode", "41"}};
        // The key is left out altogether when not saving, rather than given a false value.
        if (c.save)
            keys.push_back({"save", "T"});
        auto device = loadDevice(deviceXml(registerVariable("V", 0, 1, keys)));
        ASSERT_TRUE(device);
        XCVSVariable* v = device->findVariable(L"V");
        // The first character stands for bit 2 and the last for bit 6, matching the order in the
        // table.
        std::string flags;
        for (int bit = 2; bit <= 6; ++bit)
            flags += v->hasFlag(bit) ? "1" : "0";
        EXPECT_EQ(c.flags, flags) << c.wr << " save " << c.save;
        // Fatal, because the lines below dereference the store information.
        ASSERT_EQ(c.save, v->getStoreInfo() != nullptr) << c.wr;
        if (c.save) {
            EXPECT_EQ(-8, v->getStoreInfo()->getStoreType());
            // The store code comes from the "varCode" key set above.
            EXPECT_EQ(41, v->getStoreInfo()->getStoreCode());
        }
    }
}

TEST_F(GmodbusDeviceTest, MaxRegistersIsHeldToOneTo120) {
    // Values outside the range are clamped, not refused: 0 becomes 1 and 500 becomes 120, while 60
    // passes unchanged.
    for (const auto& c : {std::make_pair("0", 1), std::make_pair("500", 120), std::make_pair("60", 60)}) {
        auto device = loadDevice(deviceXml("", std::string("<maxRegisters>") + c.first + "</maxRegisters>"));
        ASSERT_TRUE(device);
        EXPECT_EQ(c.second, device->getMaxRegisters()) << c.first;
    }
}

// Read blocks from register maps: adjacency, overlaps, groups and kinds.
TEST_F(GmodbusDeviceTest, BlocksFollowTheRegisterMap) {
    // Sixty variables of two registers at 0, 2, up to 118 fill registers 0 to 119 exactly, the
    // largest block allowed. The extra variable at 120 is adjacent but must open a new block.
    std::string sixty;
    for (int i = 0; i < 60; ++i)
        sixty += registerVariable("A" + std::to_string(i), 2 * i, 2);
    // Covers registers 100 to 109. The group is read whole and once, whichever of its registers
    // the variables name.
    const Keys group = {{"groupMB", "T"}, {"groupMBAddress", "100"}, {"groupMBRegisters", "10"}};
    const struct {
        const char* label;
        std::string variables;
        // Blocks are written as start:count in reading order, with "g" before a group and "b"
        // before bits. A variable joins a block when it starts right where the block ends:
        // registers 10 to 11 and then 12 give 10:3. A second variable at 12 starts before the
        // block's new end at 13, so it gets its own block, 12:1. A change of read function also
        // splits adjacent registers.
        const char* blocks;
    } cases[] = {
        {"sixty 2-register variables and one more", sixty + registerVariable("B", 120, 1), "0:120 120:1"},
        {"a gap of one register", registerVariable("A", 10, 2) + registerVariable("B", 14, 1), "10:2 14:1"},
        {"an overlap", registerVariable("A", 10, 3) + registerVariable("B", 12, 2), "10:3 12:2"},
        {"the same registers twice",
         registerVariable("A", 10, 2) + registerVariable("B", 12, 1) + registerVariable("C", 12, 1),
         "10:3 12:1"},
        {"a group with gaps", registerVariable("A", 101, 1, group) + registerVariable("B", 105, 2, group),
         "g100:10"},
        {"a group beside plain registers",
         registerVariable("A", 99, 1) + registerVariable("B", 101, 1, group), "99:1 g100:10"},
        {"bits beside registers", bitVariable("A", 5, {{"functionCode", "1"}}) + registerVariable("B", 6, 1),
         "b5:1 6:1"},
        {"two read functions",
         registerVariable("A", 0, 1, {{"functionCode", "3"}}) +
             registerVariable("B", 1, 1, {{"functionCode", "4"}}),
         "0:1 1:1"},
        {"write-only is never read",
         registerVariable("A", 0, 1, {{"wr", "WRITE"}}) + registerVariable("B", 1, 1), "1:1"},
    };
    for (const auto& c : cases) {
        auto device = loadDevice(deviceXml(c.variables));
        ASSERT_TRUE(device) << c.label;
        // The blocks must exist before blockText can describe them, and the device's own limit is
        // passed in to bound their size.
        device->buildBlocks(device->getMaxRegisters());
        EXPECT_EQ(c.blocks, blockText(*device)) << c.label;
    }
}

// A device of write-only variables is present without a read; a device
// without variables is not.
TEST_F(GmodbusDeviceTest, IdentificationWithoutReadableVariables) {
    auto writeOnly = loadDevice(deviceXml(registerVariable("A", 0, 1, {{"wr", "WRITE"}})));
    ASSERT_TRUE(writeOnly);
    // Null can stand in for the first argument because there is nothing to read; the empty block
    // text below confirms that no read was planned.
    EXPECT_TRUE(writeOnly->identify(nullptr, false));
    EXPECT_EQ("", blockText(*writeOnly));
    auto empty = loadDevice(deviceXml(""));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->identify(nullptr, false));
}

// The origin goes into the description escaped, whatever it holds.
TEST_F(GmodbusDeviceTest, OriginIsEscapedInTheDescription) {
    // The loader resolves the entities, so the device holds the origin with plain angle brackets,
    // ampersand and apostrophe. The apostrophe is unescaped in the input yet must come out
    // escaped, which shows that the writer escapes the text itself instead of copying the source.
    const std::string metadata = "<metadata><createdFrom>A&lt;b&gt;&amp;'c</createdFrom></metadata>";
    auto fromTool = loadDevice(deviceXml("", metadata, "GMODBUSfromVANTREL"), 1);
    ASSERT_TRUE(fromTool);
    EXPECT_EQ(std::wstring(L"GMODBUSfromVANTREL"), fromTool->getType());
    EXPECT_EQ(std::wstring(L"GMODBUSfromVANTREL_A<b>&'c"), fromTool->getTypeWithOrigin().data());
    XCString description;
    fromTool->writeDescriptionXml(description);
    const std::string text = description.data();
    EXPECT_NE(text.find("<type>GMODBUSfromVANTREL_A&lt;b&gt;&amp;&apos;c</type>"), std::string::npos) << text;
    // Catches a place where the origin is written raw, even if the escaped form also appears
    // elsewhere.
    EXPECT_EQ(text.find("<b>"), std::string::npos) << text;
    // The quotes around the origin are literal text of the description and stay plain; only the
    // apostrophe inside it is escaped.
    EXPECT_NE(text.find(" 'A&lt;b&gt;&amp;&apos;c')</typeDescription>"), std::string::npos) << text;

    auto plain = loadDevice(deviceXml(""));
    ASSERT_TRUE(plain);
    EXPECT_EQ(std::wstring(L"GMODBUS"), plain->getType());
    // Without an origin the combined text is empty and does not fall back to the plain type.
    EXPECT_TRUE(plain->getTypeWithOrigin().isEmpty());
    EXPECT_TRUE(plain->getOriginText().isEmpty());
}

// A read-only variable's range is that of a double from 0; a forceable
// one's is what its registers hold (a float's, a double's own), so that a
// value its registers cannot hold is refused before it is written.
TEST_F(GmodbusDeviceTest, RangeOfForceableVariablesIsWhatTheirRegistersHold) {
    const Keys rw = {{"wr", "READ_WRITE"}};
    // Takes its keys by value and returns them with READ_WRITE appended, so that the special cases
    // are forceable too.
    auto with = [&](Keys more) {
        more.insert(more.end(), rw.begin(), rw.end());
        return more;
    };
    struct Case {
        // id goes into the XML and name is used for the lookup, so both must spell the same text.
        const char* id;
        const wchar_t* name;
        int registers;
        Keys more;
        double minimum;
        double maximum;
    };
    // One register holds up to 65535, or -32768 to 32767 with a sign, and two hold up to
    // 4294967295. With mod10K each register counts 0 to 9999, so two give 9999 * 10000 + 9999 =
    // 99999999.
    const Case cases[] = {
        {"R", L"R", 1, {}, 0.0, DBL_MAX},
        {"W", L"W", 1, rw, 0.0, 65535.0},
        {"S", L"S", 1, with({{"sign", "T"}}), -32768.0, 32767.0},
        {"L", L"L", 2, rw, 0.0, 4294967295.0},
        {"D", L"D", 2, with({{"mod10K", "T"}}), 0.0, 99999999.0},
        {"F", L"F", 2, with({{"iee754", "T"}}), -DBL_MAX, DBL_MAX},
    };
    std::string variables;
    // All cases share one device, so each variable starts where the previous one ended: 0, 1, 2,
    // 3, 5 and 7.
    int address = 0;
    for (const Case& c : cases) {
        variables += registerVariable(c.id, address, c.registers, c.more);
        address += c.registers;
    }
    auto device = loadDevice(deviceXml(variables));
    ASSERT_TRUE(device);
    for (const Case& c : cases) {
        // Declared inside the loop so that no range is carried over from the previous variable.
        VariableInfo info;
        ASSERT_TRUE(
            device->getVariables()->getVariableInfoWithRange(device->findVariable(c.name)->getCode(), info))
            << c.id;
        // Exact comparison is sound here, since a double represents these integer limits without
        // rounding.
        EXPECT_EQ(c.minimum, info.minimum) << c.id;
        EXPECT_EQ(c.maximum, info.maximum) << c.id;
    }
    VariableInfo info;
    // A code that no variable has is reported by the return value.
    EXPECT_FALSE(device->getVariables()->getVariableInfoWithRange(9999, info));
}

} // namespace
