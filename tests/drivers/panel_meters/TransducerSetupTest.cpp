#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TransducerSlaveTest.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVSVariable.h"
#include "support/HttpProbe.h"
#include "support/TableDump.h"

// The set-up requests of the ZEFOK and DOMOD current transducers against a
// pymodbus slave, their "inputs" configuration and their unit set-up.

namespace {

std::string transducerXml(const XmlDocument& document) {
    XCString text;
    document.toString(text, false);
    return text.data();
}

// Version "1.02" (low bytes of 1400 and 1401, high byte of 1402), primaries
// 100 to 1600 (or 100000 fixed with a secondary of 5), thresholds 5 for the
// base module, none (0xFFFF) for module 2 and -10 for module 3.
TransducerFixture transducerSetupFixture() {
    TransducerFixture f;
    f.moduleCount = 2;
    f.numbers = {2, 3};
    f.registers = {{1400, 0x0031}, {1401, 0x0030},    {1402, 0x3200},
                   {20, 5},        {22 + 20, 0xFFFF}, {44 + 20, 0xFFF6}};
    for (int i = 0; i < 16; ++i)
        f.registers[1100 + i] = 100u * static_cast<unsigned>(i + 1);
    return f;
}

} // namespace

// The set-up document of each model: the version, the model code of coils
// 10088-10095 (2 a ZEFOK's "485", 1 a DOMOD's), the primaries fixed or one
// by one (coil 10012, bit 0x08 of byte 1; a DOMOD always fixed) and, for a
// ZEFOK, the 16 module positions with the thresholds of those present.
TEST_F(ZefokAgainstSlave, SetupDocumentOfEachForm) {
    const struct {
        unsigned byte1, byte11;
        const char* model;
        const char* primaryType;
        const char* primaries; // count of "primary"
        const char* primary;   // the fixed primary
    } cases[] = {{0x08, 2, "485", "dynamic", "16", ""},
                 {0x00, 2, "485", "fixed", "0", "100000"},
                 {0xF7, 1, "UNKNOWN", "fixed", "0", "100000"}};
    for (const auto& c : cases) {
        TransducerFixture f = transducerSetupFixture();
        f.coilBytes[1] = c.byte1;
        f.coilBytes[11] = c.byte11;
        f.registers[1100] = 0x0001;
        f.registers[1101] = 0x86A0;
        f.registers[1102] = 5;
        startSlave(f);
        if (HasFatalFailure())
            return;
        auto d = makeDriver();
        XmlDocument document;
        XCHttpTaskProgress progress;
        ASSERT_EQ(0, d->deviceRequest(&line, 1, &progress, &document));
        EXPECT_DOUBLE_EQ(100.0, progress.getPercentDone());
        const std::string xml = transducerXml(document);
        SCOPED_TRACE(xml);
        EXPECT_EQ("1.02", xmlXpath(xml, "string(/deviceCfg/information/version)"));
        EXPECT_EQ(c.model, xmlXpath(xml, "string(/deviceCfg/information/model)"));
        EXPECT_EQ(c.primaryType, xmlXpath(xml, "string(/deviceCfg/transformationRelation/primaryType)"));
        EXPECT_EQ(c.primaries,
                  xmlXpath(xml, "count(/deviceCfg/transformationRelation/primaryCurrent/primary)"));
        if (*c.primary) {
            EXPECT_EQ(c.primary, xmlXpath(xml, "string(/deviceCfg/transformationRelation/primaryCurrent)"));
            EXPECT_EQ("5", xmlXpath(xml, "string(/deviceCfg/transformationRelation/secondaryCurrent)"));
        } else {
            EXPECT_EQ("1600", xmlXpath(xml, "string(/deviceCfg/transformationRelation/primaryCurrent/"
                                            "primary[num=16]/value)"));
            EXPECT_EQ("400", xmlXpath(xml, "string(/deviceCfg/transformationRelation/primaryCurrent/"
                                           "primary[num=4]/value)"));
        }
        EXPECT_EQ("16", xmlXpath(xml, "count(/deviceCfg/minimumCurrentThreshold/module)"));
        EXPECT_EQ("15", xmlXpath(xml, "string(/deviceCfg/minimumCurrentThreshold/module[16]/num)"));
        EXPECT_EQ("5", xmlXpath(xml, "string(/deviceCfg/minimumCurrentThreshold/module[num=0]/value)"));
        EXPECT_EQ("0", xmlXpath(xml, "count(/deviceCfg/minimumCurrentThreshold/module[num=1]/value)"));
        EXPECT_EQ("-10", xmlXpath(xml, "string(/deviceCfg/minimumCurrentThreshold/module[num=2]/value)"));
        EXPECT_EQ("2", xmlXpath(xml, "count(/deviceCfg/minimumCurrentThreshold/module/value)"));
        // The identity check, then the set-up; only the blocks of the
        // modules present are read for their thresholds.
        const std::vector<std::string> r = reads();
        ASSERT_FALSE(r.empty());
        EXPECT_EQ("fc 4 addr 10000 count 2", r.front());
        EXPECT_EQ("fc 4 addr 44 count 22", r.back());
        EXPECT_EQ(2, d->getModuleCount());
    }
}

TEST_F(DomodAgainstSlave, SetupDocumentIsAlwaysFixed) {
    TransducerFixture f = transducerSetupFixture();
    f.serial = 1115000000u;
    f.coilBytes[1] = 0x08;
    f.coilBytes[11] = 1;
    startSlave(f);
    auto d = makeDriver();
    XmlDocument document;
    XCHttpTaskProgress progress;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, &progress, &document));
    const std::string xml = transducerXml(document);
    EXPECT_EQ("485", xmlXpath(xml, "string(/deviceCfg/information/model)")) << xml;
    EXPECT_EQ("0", xmlXpath(xml, "count(/deviceCfg/transformationRelation/primaryType)")) << xml;
    EXPECT_EQ("300", xmlXpath(xml, "string(/deviceCfg/transformationRelation/secondaryCurrent)")) << xml;
    EXPECT_EQ("6553800", xmlXpath(xml, "string(/deviceCfg/transformationRelation/primaryCurrent)")) << xml;
    EXPECT_EQ("0", xmlXpath(xml, "count(/deviceCfg/minimumCurrentThreshold)")) << xml;
    EXPECT_EQ("fc 4 addr 1100 count 3", reads().back());
}

// A register that does not answer ends the reading with 4100 and the
// document keeps what was read; another device at the station answers
// 4104 before any set-up register is read.
TEST_F(ZefokAgainstSlave, SetupReadFailures) {
    TransducerFixture f = transducerSetupFixture();
    f.extraArgs = {"--absent", "4:1100=16"};
    startSlave(f);
    auto d = makeDriver();
    XmlDocument document;
    XCHttpTaskProgress progress;
    EXPECT_EQ(4100, d->deviceRequest(&line, 1, &progress, &document));
    EXPECT_NEAR(200.0 / 3.0, progress.getPercentDone(), 1e-9);
    const std::string xml = transducerXml(document);
    EXPECT_EQ("1.02", xmlXpath(xml, "string(/deviceCfg/information/version)")) << xml;
    EXPECT_EQ("0", xmlXpath(xml, "count(/deviceCfg/transformationRelation/primaryCurrent)")) << xml;

    TransducerFixture other = transducerSetupFixture();
    other.serial = 1130000000u;
    startSlave(other);
    XmlDocument none;
    EXPECT_EQ(4104, d->deviceRequest(&line, 1, &progress, &none));
    EXPECT_EQ(std::vector<std::string>(1, "fc 4 addr 10000 count 2"), reads());
}

// Writing the primaries one by one: each "primary" goes to register 1100 +
// its own "num" - 1; a document with a number the device has no register
// for or a value above 65535 is refused whole (4608) with nothing written;
// a fixed primary writes nothing; a write the device turns down ends the
// request with 4100, the primaries before it written.
TEST_F(ZefokAgainstSlave, WritingThePrimaries) {
    auto primaries = [](const std::string& entries) {
        return "<deviceCfg><transformationRelation><primaryCurrent>" + entries +
               "</primaryCurrent></transformationRelation></deviceCfg>";
    };
    auto entry = [](const char* num, const char* value) {
        return std::string("<primary><num>") + num + "</num><value>" + value + "</value></primary>";
    };
    const struct {
        const char* what;
        unsigned byte1;
        std::string document;
        std::vector<std::string> refuse;
        int result;
        std::vector<std::string> writes;
    } cases[] = {
        {"by their own numbers",
         0x08,
         primaries(entry("1", "150") + entry("2", "") + entry("5", "65535")),
         {},
         0,
         {"set 16 addr 1100 values 150", "set 16 addr 1101 values 0", "set 16 addr 1104 values 65535"}},
        {"a value above 65535", 0x08, primaries(entry("1", "150") + entry("2", "70000")), {}, 4608, {}},
        {"number 17", 0x08, primaries(entry("1", "150") + entry("17", "5")), {}, 4608, {}},
        {"number 0", 0x08, primaries(entry("0", "5")), {}, 4608, {}},
        {"no number", 0x08, primaries(entry("", "5")), {}, 4608, {}},
        {"a value that is no number", 0x08, primaries(entry("3", "-1")), {}, 4608, {}},
        {"fixed primary", 0x00, primaries(entry("1", "150")), {}, 0, {}},
        {"no primaries", 0x08, "<deviceCfg/>", {}, 0, {}},
        {"a write turned down",
         0x08,
         primaries(entry("1", "150") + entry("2", "7") + entry("3", "8")),
         {"--refuse", "16:1101=1"},
         4100,
         {"set 16 addr 1100 values 150"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TransducerFixture f = transducerSetupFixture();
        f.coilBytes[1] = c.byte1;
        f.extraArgs = c.refuse;
        startSlave(f);
        if (HasFatalFailure())
            return;
        auto d = makeDriver();
        XmlDocument document;
        ASSERT_TRUE(document.parse(c.document.c_str()));
        XCHttpTaskProgress progress;
        EXPECT_EQ(c.result, d->deviceRequest(&line, 2, &progress, &document));
        EXPECT_EQ(c.writes, writes());
        if (c.result == 0 && !c.writes.empty()) {
            EXPECT_NEAR(c.writes.size() * 100.0 / 17.0, progress.getPercentDone(), 1e-9);
        }
    }
}

// A DOMOD's set-up is read only: a write answers 4097 and nothing goes on
// the line.
TEST_F(DomodAgainstSlave, WriteRequestIsRefusedWithoutTraffic) {
    TransducerFixture f = transducerSetupFixture();
    f.serial = 1115000000u;
    startSlave(f);
    auto d = makeDriver();
    XmlDocument document;
    ASSERT_TRUE(
        document.parse("<deviceCfg><transformationRelation><primaryCurrent><primary><num>1</num>"
                       "<value>5</value></primary></primaryCurrent></transformationRelation></deviceCfg>"));
    XCHttpTaskProgress progress;
    EXPECT_EQ(4097, d->deviceRequest(&line, 2, &progress, &document));
    EXPECT_TRUE(requests().empty());
}

// The "inputs" configuration names channels and inputs per module block:
// literal texts stored escaped as literal text (never as elements of the
// description), text ids as text ids, long texts cut at 255 characters; an
// empty description keeps the table's.
TEST(TransducerInputs, DescriptionsOfTheConfiguration) {
    const std::string longText(300, 'x');
    const std::string config =
        "<driver><id>R1</id><name>CT1</name><stNum>1</stNum><inputs>"
        "<module><num>0</num><currents>"
        "<current><num>1</num><description>A&amp;B</description></current>"
        "<current><num>2</num><description>IDS_00123</description></current>"
        "<current><num>3</num><description>&lt;textId&gt;IDS_1&lt;/textId&gt;&lt;x/&gt;</description></"
        "current>"
        "<current><num>4</num><description></description></current>"
        "</currents><digitalInputs><digitalInput><num>2</num><description>Door</description></digitalInput>"
        "</digitalInputs></module>"
        "<module><num>3</num><currents><current><num>16</num><description>" +
        longText +
        "</description></current></currents><analogInputs><analogInput><description>Flow</description>"
        "</analogInput></analogInputs></module></inputs></driver>";
    XmlDocument document;
    ASSERT_TRUE(document.parse(config.c_str()));
    XCDriverDeviceZEFOK d;
    const std::string before = rowOf(*d.findVariable(L"AI4")).description;
    ASSERT_EQ(1, d.loadConfig(document.getRoot()));
    const struct {
        const wchar_t* name;
        std::string description;
    } cases[] = {
        {L"AI1", "<textStr>A&amp;B</textStr>"},
        {L"AI2", "<textId>IDS_00123</textId>"},
        {L"AI3", "<textStr>&lt;textId&gt;IDS_1&lt;/textId&gt;&lt;x/&gt;</textStr>"},
        {L"AI4", before},
        {L"DI2", "<textStr>Door</textStr>"},
        {L"M03AI16", "<textStr>" + std::string(255, 'x') + "</textStr>"},
        {L"M03AII", "<textStr>Flow</textStr>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.description, rowOf(*d.findVariable(c.name)).description);

    // A DOMOD's blocks reach 31 and its digital inputs 8.
    XmlDocument domodConfig;
    ASSERT_TRUE(
        domodConfig.parse("<driver><id>R2</id><name>CT2</name><stNum>1</stNum><inputs><module><num>31</num>"
                          "<digitalInputs><digitalInput><num>8</num><description>Gate</description>"
                          "</digitalInput></digitalInputs></module></inputs></driver>"));
    XCDriverDeviceDOMOD domod;
    ASSERT_EQ(1, domod.loadConfig(domodConfig.getRoot()));
    EXPECT_EQ("<textStr>Gate</textStr>", rowOf(*domod.findVariable(L"M31DI8")).description);
}

// The unit set-up reaches the base module and the modules present
// (module n at block n - 1): with modules 2, 3 and 5, blocks 0, 1, 2 and
// 4, never block 3.
TEST_F(ZefokAgainstSlave, UnitsReachTheModulesPresent) {
    startSlave(TransducerFixture());
    auto d = makeDriver();
    cycle(*d);
    ASSERT_EQ((std::vector<int>{2, 3, 5}), d->getModuleNumbers());
    const VariableRow untouched = rowOf(*d->findVariable(L"M03VI"));
    XmlDocument units;
    ASSERT_TRUE(units.parse("<units><unit><name>V</name><factor>3</factor><decimals>4</decimals></unit>"
                            "<unit><name>A</name><factor>-3</factor><decimals>5</decimals></unit>"
                            "<unit><name>AII</name><factor>9</factor><decimals>6</decimals></unit></units>"));
    d->applyUnits(units.getRoot());
    for (int b = 0; b < 16; ++b) {
        const bool present = b == 0 || b == 1 || b == 2 || b == 4;
        const VariableRow vi = rowOf(*d->findVariable(transducerName(b, L"VI").c_str()));
        const VariableRow ai = rowOf(*d->findVariable(transducerName(b, L"AI16").c_str()));
        const VariableRow aii = rowOf(*d->findVariable(transducerName(b, L"AII").c_str()));
        if (present) {
            EXPECT_EQ(3, vi.displayUnitsFactor) << b;
            EXPECT_EQ(4, vi.displayDecimals) << b;
            EXPECT_EQ(-3, ai.displayUnitsFactor) << b;
            EXPECT_EQ(5, ai.displayDecimals) << b;
            EXPECT_EQ(0, aii.displayUnitsFactor) << b;
            EXPECT_EQ(6, aii.displayDecimals) << b;
        } else {
            EXPECT_EQ(untouched.displayUnitsFactor, vi.displayUnitsFactor) << b;
            EXPECT_EQ(untouched.displayDecimals, vi.displayDecimals) << b;
        }
    }
}
