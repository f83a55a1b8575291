#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../compact/CompactSlaveTest.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/regulators/XCDriverDeviceGASOL.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCHostPath.h"
#include "support/HttpProbe.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"

// The GASOL regulator polled and read against a pymodbus slave on a pty
// pair; the slave's request log shows what went on the wire.

namespace {

// The registers of a GASOL: measurements 1 to 7, the output bits 113 and
// the set-up 101 to 110 (with the version at 5).
struct GasolFixture {
    std::map<int, unsigned> registers = {{1, 95},   {2, 1234}, {3, 17},     {4, 2},   {5, 312},     {7, 9},
                                         {101, 50}, {102, 2},  {103, 1234}, {104, 1}, {105, 2},     {106, 96},
                                         {107, 8},  {108, 30}, {109, 60},   {110, 6}, {113, 0xC001}};

    std::vector<std::string> args(const std::string& log) const {
        std::string values = "0=";
        for (int i = 0; i <= 113; ++i) {
            auto it = registers.find(i);
            values += (i ? "," : "") + std::to_string(it == registers.end() ? 0u : it->second);
        }
        std::vector<std::string> a = {"--log", log, "--registers", values};
        return a;
    }
};

class GasolAgainstSlave : public CompactAgainstSlave<XCDriverDeviceGASOL> {
protected:
    GasolAgainstSlave() : CompactAgainstSlave("GASOL") {}
    bool gasolEnabled(XCDriverDeviceGASOL& d, const std::wstring& name) {
        XCVSVariable* var = d.findVariable(name.c_str());
        return var && var->getEnabled();
    }
    std::string gasolXml(const XmlDocument& document) {
        XCString text;
        document.toString(text, false);
        return text.data();
    }
};

} // namespace

// Identification reads the primary (101) and the step count (110), then a
// cycle reads 1, 2, 3, 4, 7 and 113, one register each.
TEST_F(GasolAgainstSlave, IdentifiesAndReadsTheSixRegistersInTurn) {
    startSlave(GasolFixture());
    auto d = makeDriver();
    EXPECT_EQ(6, cycle(*d));
    EXPECT_EQ(1, d->getStatus());
    const std::vector<std::string> expected = {
        "fc 4 addr 101 count 1", "fc 4 addr 110 count 1", "fc 4 addr 1 count 1", "fc 4 addr 2 count 1",
        "fc 4 addr 3 count 1",   "fc 4 addr 4 count 1",   "fc 4 addr 7 count 1", "fc 4 addr 113 count 1"};
    EXPECT_EQ(expected, reads());

    EXPECT_DOUBLE_EQ(0.95, value(*d, L"COSI"));
    EXPECT_NEAR(123.4, value(*d, L"AI"), 1e-9); // primary 50: tenths
    EXPECT_DOUBLE_EQ(17.0, value(*d, L"DAI"));
    EXPECT_DOUBLE_EQ(2.0, value(*d, L"QUADRANT"));
    EXPECT_DOUBLE_EQ(9.0, value(*d, L"ALARM"));
    // 0xC001: output 0 (bit 15) and output 1 (bit 0); bit 14 is no output.
    EXPECT_DOUBLE_EQ(1.0, value(*d, L"DO0"));
    EXPECT_DOUBLE_EQ(1.0, value(*d, L"DO1"));
    for (int n = 2; n <= 14; ++n)
        EXPECT_DOUBLE_EQ(0.0, value(*d, (L"DO" + std::to_wstring(n)).c_str())) << n;
    XCVSVariable* vdttm = d->findVariable(L"VDTTM");
    ASSERT_NE(nullptr, vdttm);
    double stamp = 0;
    vdttm->getValueDouble(stamp);
    EXPECT_GT(stamp, 0.0);
}

// The primary of register 101 sets the scale of the current.
TEST(GasolCurrentScale, ByThePrimaryOfTheTransformer) {
    const std::pair<unsigned, double> cases[] = {{0, 0.01}, {9, 0.01},  {10, 0.1},
                                                 {99, 0.1}, {100, 1.0}, {65535, 1.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.second, XCDriverDeviceGASOL::currentScaleOf(c.first)) << c.first;
}

// The step count of register 110 enables DO1 to DOn, clamped at the 14
// outputs the table has; DO0 stays in use.
TEST_F(GasolAgainstSlave, StepCountEnablesItsOutputs) {
    const std::pair<unsigned, int> cases[] = {{0, 0}, {3, 3}, {14, 14}, {200, 14}};
    for (const auto& c : cases) {
        GasolFixture fixture;
        fixture.registers[110] = c.first;
        startSlave(fixture);
        if (HasFatalFailure())
            return;
        auto d = makeDriver();
        cycle(*d);
        EXPECT_EQ(1, d->getStatus()) << c.first;
        EXPECT_TRUE(gasolEnabled(*d, L"DO0")) << c.first;
        for (int n = 1; n <= 14; ++n)
            EXPECT_EQ(n <= c.second, gasolEnabled(*d, L"DO" + std::to_wstring(n))) << c.first << " DO" << n;
    }
}

// A register the device stops answering counts errors; at maxErrors the
// status is 34 and the cycle ends; the next cycle goes on at the same
// register.
TEST_F(GasolAgainstSlave, ErrorsUntilTimeOutThenTheSameRegisterAgain) {
    startSlave(GasolFixture(), {"--absent", "4:3=1"});
    auto d = makeDriver();
    // Identification and registers 1 and 2, then register 3 fails twice.
    EXPECT_EQ(1, d->pollStep(&line));
    EXPECT_EQ(1, d->pollStep(&line));
    EXPECT_EQ(1, d->pollStep(&line));
    EXPECT_EQ(1, d->pollStep(&line));
    EXPECT_EQ(2, d->pollStep(&line));
    EXPECT_EQ(34, d->getStatus());
    EXPECT_EQ(2, d->getPollStepIndex());

    startSlave(GasolFixture());
    EXPECT_EQ(4, cycle(*d));
    EXPECT_EQ(1, d->getStatus());
    const std::vector<std::string> r = reads();
    ASSERT_FALSE(r.empty());
    EXPECT_EQ("fc 4 addr 3 count 1", r.front());
}

// The set-up document: eleven registers in order, progress to 100; the
// current factor as a power of ten, the first capacitor current divided by
// it; a factor register far out of range gives "invalid", never a number.
TEST_F(GasolAgainstSlave, SetupDocumentOfElevenRegisters) {
    struct Case {
        unsigned power, first;
        const char* factor;
        const char* current;
    };
    const Case cases[] = {{2, 1234, "100.000000", "12.340000"},
                          {0, 1234, "1.000000", "1234.000000"},
                          {40000, 1234, "invalid", "invalid"}};
    for (const Case& c : cases) {
        GasolFixture fixture;
        fixture.registers[102] = c.power;
        fixture.registers[103] = c.first;
        startSlave(fixture);
        if (HasFatalFailure())
            return;
        auto d = makeDriver();
        XmlDocument document;
        XCHttpTaskProgress progress;
        ASSERT_EQ(0, d->deviceRequest(&line, 1, &progress, &document));
        EXPECT_DOUBLE_EQ(100.0, progress.getPercentDone());
        const std::string xml = gasolXml(document);
        EXPECT_EQ(c.factor, xmlXpath(xml, "string(/deviceCfg/information/currentFactor)")) << xml;
        EXPECT_EQ(c.current, xmlXpath(xml, "string(/deviceCfg/information/firstCapacitorCurrent)")) << xml;
        EXPECT_EQ("312", xmlXpath(xml, "string(/deviceCfg/information/version)")) << xml;
        EXPECT_EQ("50", xmlXpath(xml, "string(/deviceCfg/transformationRelation/primaryCurrent)")) << xml;
        EXPECT_EQ("5", xmlXpath(xml, "string(/deviceCfg/transformationRelation/secondaryCurrent)")) << xml;
        EXPECT_EQ("96", xmlXpath(xml, "string(/deviceCfg/information/cosPhi)")) << xml;
        EXPECT_EQ("6", xmlXpath(xml, "string(/deviceCfg/information/capacitorsNumber)")) << xml;
        EXPECT_EQ("10", xmlXpath(xml, "count(/deviceCfg/information/*)")) << xml;
        // The identity check (101), then the eleven registers.
        const std::vector<std::string> expected = {
            "fc 4 addr 101 count 1", "fc 4 addr 5 count 1",   "fc 4 addr 101 count 1",
            "fc 4 addr 102 count 1", "fc 4 addr 103 count 1", "fc 4 addr 104 count 1",
            "fc 4 addr 105 count 1", "fc 4 addr 106 count 1", "fc 4 addr 107 count 1",
            "fc 4 addr 108 count 1", "fc 4 addr 109 count 1", "fc 4 addr 110 count 1"};
        EXPECT_EQ(expected, reads());
    }
}

// A register that does not answer ends the reading with 4100: the
// document keeps what was read before it and the progress stays there. The
// set-up is never written (4097, no traffic); a closed line answers 4112
// without traffic.
TEST_F(GasolAgainstSlave, SetupFailuresAndRequestsItDoesNotServe) {
    startSlave(GasolFixture(), {"--absent", "4:104=1"});
    auto d = makeDriver();
    XmlDocument document;
    XCHttpTaskProgress progress;
    EXPECT_EQ(4100, d->deviceRequest(&line, 1, &progress, &document));
    EXPECT_NEAR(36.36, progress.getPercentDone(), 0.01);
    const std::string xml = gasolXml(document);
    EXPECT_EQ("3", xmlXpath(xml, "count(/deviceCfg/information/*)")) << xml;
    EXPECT_EQ("12.340000", xmlXpath(xml, "string(/deviceCfg/information/firstCapacitorCurrent)")) << xml;
    EXPECT_EQ("2", xmlXpath(xml, "count(/deviceCfg/transformationRelation/*)")) << xml;

    std::remove(log.c_str());
    EXPECT_EQ(4097, d->deviceRequest(&line, 2, &progress, &document));
    EXPECT_EQ(4097, d->deviceRequest(&line, 14, &progress, &document));
    EXPECT_TRUE(reads().empty());
    line.close();
    EXPECT_EQ(4112, d->deviceRequest(&line, 1, &progress, &document));
    EXPECT_TRUE(reads().empty());
}

// The month's file as an independent reader sees it: "DrvGASOL", the
// store period and scale items, and only the current, the distortion and
// the power factor as record variables, whatever outputs are in use.
TEST_F(GasolAgainstSlave, DataFileHeaderHoldsTheThreeMeasurements) {
    startSlave(GasolFixture());
    auto d = makeDriver();
    cycle(*d);
    wchar_t path[1024];
    path[0] = 0;
    d->getDataFilePath(path, 1024, XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0), 0);
    XCString narrow;
    wideToUtf8(narrow, XCWString(path));
    const std::string host = XCHostPath::map(narrow.data());
    std::filesystem::create_directories(host.substr(0, host.rfind('/')));
    ASSERT_TRUE(d->createStdFile(XCWString(path)));
    const ProgramResult dump =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", host});
    ASSERT_EQ(0, dump.exitCode) << dump.output;
    EXPECT_NE(std::string::npos, dump.output.find("name DrvGASOL\nversion Alpha\n")) << dump.output;
    for (const char* item :
         {"header 5136 10\n", "header 2141 -3\n", "header 21ef -2\n", "header 2133 0\n", "header 2188 1\n"})
        EXPECT_NE(std::string::npos, dump.output.find(item)) << item << dump.output;
    // The date, AI (11), DAI (1014) and COSI (1033).
    EXPECT_NE(std::string::npos, dump.output.find("codes 1139 100b 53f6 0409\n")) << dump.output;
}

// The unit set-up: "A" gives the current its factor and decimals, "D" the
// distortion its decimals; other entries reach nothing.
TEST_F(GasolAgainstSlave, UnitSetupReachesTheCurrentAndTheDistortion) {
    auto d = makeDriver();
    XmlDocument units;
    ASSERT_TRUE(units.parse("<units><unit><name>A</name><factor>3</factor><decimals>2</decimals></unit>"
                            "<unit><name>D</name><factor>3</factor><decimals>0</decimals></unit>"
                            "<unit><name>PF</name><factor>3</factor><decimals>4</decimals></unit></units>"));
    const XCVSVariable* cos = d->findVariable(L"COSI");
    ASSERT_TRUE(cos);
    const int f0 = cos->getDisplayUnitsFactor(), d0 = cos->getDisplayDecimals();
    d->applyUnits(units.getRoot());
    EXPECT_EQ(3, d->findVariable(L"AI")->getDisplayUnitsFactor());
    EXPECT_EQ(2, d->findVariable(L"AI")->getDisplayDecimals());
    EXPECT_EQ(0, d->findVariable(L"DAI")->getDisplayUnitsFactor());
    EXPECT_EQ(0, d->findVariable(L"DAI")->getDisplayDecimals());
    EXPECT_EQ(f0, cos->getDisplayUnitsFactor());
    EXPECT_EQ(d0, cos->getDisplayDecimals());
}
