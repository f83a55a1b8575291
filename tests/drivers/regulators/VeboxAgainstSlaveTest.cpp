#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../compact/CompactSlaveTest.h"
#include "VeboxSlaveFixture.h"
#include "drivers/regulators/XCDriverDeviceVEBOX.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCHostPath.h"
#include "support/HttpProbe.h"
#include "support/RunProgram.h"

// The VEBOX regulator polled, checked and read against a pymodbus slave on
// a pty pair; the slave's request log shows what went on the wire.

namespace {

class VeboxAgainstSlave : public CompactAgainstSlave<XCDriverDeviceVEBOX> {
protected:
    VeboxAgainstSlave() : CompactAgainstSlave("VEBOX") {}
    std::string veboxXml(const XmlDocument& document) {
        XCString text;
        document.toString(text, false);
        return text.data();
    }
    // The named values, each as the driver holds it now.
    void veboxExpectValues(XCDriverDeviceVEBOX& d, const std::map<std::wstring, double>& expected,
                           const char* label) {
        for (const auto& e : expected) {
            const std::string name(e.first.begin(), e.first.end());
            EXPECT_NEAR(e.second, value(d, e.first.c_str()), 1e-9) << label << " " << name;
        }
    }
};

} // namespace

// Identification reads the serial (1301-1303), the firmware (1000) and the
// model (1309); a cycle is 32 reads in a fixed order. The first cycle has no
// current yet when it reads the current distortion and counts in tens; the
// second takes both as the device gives them.
TEST_F(VeboxAgainstSlave, IdentifiesAndReadsTheCycle) {
    startSlave(VeboxFixture());
    auto d = makeDriver();
    EXPECT_EQ(32, cycle(*d));
    EXPECT_EQ(1, d->getStatus());
    EXPECT_TRUE(d->hasNewData());
    EXPECT_EQ(6, d->getModelIndex()); // 400 V, 12 steps
    EXPECT_EQ(8, d->getStepsFlag());
    EXPECT_EQ(123, d->getFirmwareVersion());
    const std::vector<std::string> expected = {
        "fc 4 addr 1301 count 3", "fc 4 addr 1000 count 1", "fc 4 addr 1309 count 1",
        "fc 4 addr 690 count 1",  "fc 4 addr 604 count 5",  "fc 4 addr 600 count 4",
        "fc 4 addr 609 count 7",  "fc 4 addr 616 count 2",  "fc 4 addr 618 count 2",
        "fc 4 addr 620 count 12", "fc 4 addr 632 count 12", "fc 4 addr 644 count 1",
        "fc 4 addr 645 count 3",  "fc 4 addr 691 count 1",  "fc 4 addr 704 count 5",
        "fc 4 addr 700 count 4",  "fc 4 addr 709 count 7",  "fc 4 addr 716 count 2",
        "fc 4 addr 718 count 2",  "fc 4 addr 720 count 12", "fc 4 addr 732 count 1",
        "fc 4 addr 733 count 3",  "fc 4 addr 736 count 1",  "fc 4 addr 804 count 5",
        "fc 4 addr 800 count 4",  "fc 4 addr 809 count 7",  "fc 4 addr 816 count 2",
        "fc 4 addr 818 count 1",  "fc 4 addr 819 count 3",  "fc 4 addr 822 count 1",
        "fc 4 addr 1001 count 1", "fc 4 addr 1006 count 1", "fc 4 addr 1007 count 1",
        "fc 4 addr 1009 count 1", "fc 4 addr 1203 count 1"};
    EXPECT_EQ(expected, reads());
    veboxExpectValues(*d, {{L"DAI", 0}, {L"DAMX", 0}, {L"NCC1", 50}, {L"NCC12", 70}}, "first cycle");
    XCVSVariable* vdttm = d->findVariable(L"VDTTM");
    ASSERT_NE(nullptr, vdttm);
    double stamp = 0;
    vdttm->getValueDouble(stamp);
    EXPECT_GT(stamp, 0.0);

    EXPECT_EQ(32, cycle(*d));
    veboxExpectValues(*d,
                      {// instantaneous: plain set, inductive, active/reactive/current scaled
                       {L"COSI", 0.95},
                       {L"PFI", 0.93},
                       {L"API", 12.34},
                       {L"IPI", 5.67},
                       {L"CPI", 0},
                       {L"VAI", 1500},
                       {L"AI", 2.5},
                       {L"NAPI", 0},
                       {L"NIPI", 0},
                       {L"NCOSI", 0},
                       {L"AP_ESCALEI", 1},
                       {L"RP_ESCALEI", 256},
                       {L"VA_ESCALEI", 0},
                       {L"A_ESCALEI", 256},
                       {L"VI1", 230},
                       {L"VI31", 402},
                       {L"VI123", 399},
                       {L"HZI", 50},
                       {L"AELI", 30},
                       {L"DVI", 31},
                       {L"DAI", 45},
                       {L"ARM3V", 21},
                       {L"ARM13A", 32},
                       {L"NCC1", 5000},
                       {L"NCC12", 7000},
                       {L"AII", 35},
                       // maxima: only the apparent power scaled, by its own flag
                       {L"COSMX", 0.98},
                       {L"APMX", 2000},
                       {L"IPMX", 800},
                       {L"VAMX", 21},
                       {L"AMX", 300},
                       {L"VA_ESCALEMX", 1},
                       {L"VMX1", 240},
                       {L"HZMX", 51},
                       {L"DVMX", 33},
                       {L"DAMX", 50},
                       {L"ARM3VMX", 41},
                       {L"AIMX", 41},
                       {L"VMX123", 410},
                       // minima: capacitive
                       {L"CPMN", 50},
                       {L"IPMN", 0},
                       {L"APMN", 100},
                       {L"VAMN", 120},
                       {L"AMN", 100},
                       {L"HZMN", 49},
                       {L"AIMN", 20},
                       {L"VMN123", 380},
                       // outputs and alarms keep their bit's weight
                       {L"DO1", 0},
                       {L"DO3", 4},
                       {L"DO12", 0},
                       {L"ALARM1", 1},
                       {L"ALARM2", 0},
                       {L"ALARM16", 32768},
                       {L"ALARM", 9},
                       {L"STATE", 3}},
                      "second cycle");
}

// The serial number has 48 bits: only 807 x 10^9 to 807 x 10^9 + 999999999
// is this model. Another gets status 66 and only the serial is read; the
// identity check tells it apart (4104) from no answer (4100) and a closed
// line (4112).
TEST_F(VeboxAgainstSlave, SerialNumbersOfTheModel) {
    const struct {
        uint64_t serial;
        bool accepted;
    } cases[] = {{807000000000ull, true},
                 {807999999999ull, true},
                 {808000000000ull, false},
                 {806999999999ull, false},
                 {807000012345ull & 0xFFFFFFFFull, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.serial));
        VeboxFixture fixture;
        fixture.serial = c.serial;
        startSlave(fixture);
        if (HasFatalFailure())
            return;
        auto d = makeDriver();
        if (c.accepted) {
            EXPECT_EQ(32, cycle(*d));
            EXPECT_EQ(1, d->getStatus());
        } else {
            EXPECT_EQ(2, d->pollStep(&line));
            EXPECT_EQ(66, d->getStatus());
            EXPECT_EQ(2, d->pollStep(&line));
            EXPECT_EQ(std::vector<std::string>(2, "fc 4 addr 1301 count 3"), reads());
        }
        EXPECT_EQ(c.accepted ? 0 : 4104, d->verifyIdentity(&line));
    }
    startSlave(VeboxFixture(), {"--absent", "4:1301=3"});
    auto d = makeDriver();
    EXPECT_EQ(4100, d->verifyIdentity(&line));
    EXPECT_EQ(3u, reads().size());
    line.close();
    EXPECT_EQ(4112, d->verifyIdentity(&line));
}

// The power set register sends the powers, cos and power factor to the
// plain or the N variables (the other set reads 0); the cos type gives the
// reactive power to the inductive or the capacitive variable; a scale flag
// that is not 0 divides its raw word by 100.
TEST_F(VeboxAgainstSlave, PowerSetCosTypeAndScaleFlags) {
    const struct {
        const char* label;
        std::map<int, unsigned> registers;
        std::map<std::wstring, double> expected;
    } cases[] = {
        {"N set, capacitive",
         {{690, 0}, {601, 2}},
         {{L"NCPI", 5.67},
          {L"NIPI", 0},
          {L"NAPI", 12.34},
          {L"NVAI", 1500},
          {L"NCOSI", 0.95},
          {L"NPFI", 0.93},
          {L"API", 0},
          {L"CPI", 0},
          {L"IPI", 0},
          {L"VAI", 0},
          {L"COSI", 0},
          {L"PFI", 0},
          {L"AI", 2.5}}},
        {"plain set, no scale flags",
         {{645, 0}, {646, 0}, {647, 0}},
         {{L"API", 1234},
          {L"IPI", 567},
          {L"VAI", 1500},
          {L"AI", 250},
          {L"AP_ESCALEI", 0},
          {L"A_ESCALEI", 0}}},
        {"apparent flag in the low byte, reactive in the high byte",
         {{646, 0x0101}, {601, 2}},
         {{L"CPI", 5.67}, {L"IPI", 0}, {L"VAI", 15}, {L"RP_ESCALEI", 256}, {L"VA_ESCALEI", 1}}},
        {"any flag value divides by 100",
         {{645, 0xFF07}, {647, 0x8000}},
         {{L"API", 12.34}, {L"AP_ESCALEI", 7}, {L"AI", 2.5}, {L"A_ESCALEI", 0x8000}}},
    };
    for (const auto& c : cases) {
        VeboxFixture fixture;
        for (const auto& r : c.registers)
            fixture.registers[r.first] = r.second;
        startSlave(fixture);
        if (HasFatalFailure())
            return;
        auto d = makeDriver();
        EXPECT_EQ(32, cycle(*d)) << c.label;
        veboxExpectValues(*d, c.expected, c.label);
    }
}

// A cos type other than 1 or 2 leaves both reactive variables as they
// were.
TEST_F(VeboxAgainstSlave, UnknownCosTypeKeepsTheReactivePowers) {
    startSlave(VeboxFixture());
    auto d = makeDriver();
    cycle(*d);
    ASSERT_NEAR(5.67, value(*d, L"IPI"), 1e-9);
    VeboxFixture other;
    other.registers[601] = 3;
    other.registers[605] = 999;
    other.registers[604] = 4321;
    startSlave(other);
    EXPECT_EQ(32, cycle(*d));
    EXPECT_NEAR(5.67, value(*d, L"IPI"), 1e-9);
    EXPECT_NEAR(0.0, value(*d, L"CPI"), 1e-9);
    EXPECT_NEAR(43.21, value(*d, L"API"), 1e-9);
}

// A first register reading 20000 from step 11 on means no data: the cycle
// ends there without new data and starts again at step 0; before step 11
// it is an ordinary value.
TEST_F(VeboxAgainstSlave, NoDataMarkerEndsTheCycleFromStep11On) {
    const struct {
        int reg;
        int calls;
        bool newData;
        int lastRead;
    } cases[] = {{704, 12, false, 704},
                 {822, 27, false, 822},
                 {1203, 32, false, 1203},
                 {609, 32, true, 1203},
                 {690, 32, true, 1203}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reg);
        VeboxFixture fixture;
        fixture.registers[c.reg] = 20000;
        startSlave(fixture);
        if (HasFatalFailure())
            return;
        auto d = makeDriver();
        EXPECT_EQ(c.calls, cycle(*d));
        EXPECT_EQ(c.newData, d->hasNewData());
        EXPECT_EQ(0, d->getPollStepIndex());
        EXPECT_EQ(1, d->getStatus());
        const std::vector<std::string> r = reads();
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(0u, r.back().find("fc 4 addr " + std::to_string(c.lastRead) + " ")) << r.back();
    }
}

// A stored record asks the device to restart its maxima and minima: 1 is
// written to register 1012 before the next read. The store ticks that
// store nothing (one each second) neither restart the extremes nor clear
// the new data of the cycle under way. A restart the device refuses counts
// as an error and is tried again; at maxErrors the status is 34 and
// nothing is read meanwhile.
TEST_F(VeboxAgainstSlave, StoredRecordRestartsTheDeviceExtremesBeforeTheNextRead) {
    startSlave(VeboxFixture());
    auto d = makeDriver();
    EXPECT_EQ(32, cycle(*d));
    const XCDateTime due = d->getNextStoreTime();
    d->onStoreTick(due);
    EXPECT_TRUE(d->isResetMaxMinPending());
    EXPECT_EQ(1, d->pollStep(&line));
    EXPECT_FALSE(d->isResetMaxMinPending());
    std::vector<std::string> r = requests();
    ASSERT_GE(r.size(), 3u);
    EXPECT_EQ("set 16 addr 1012 values 1", r[r.size() - 2]);
    EXPECT_EQ(0u, r.back().find("fc 4 addr ")) << r.back();
    cycle(*d);
    EXPECT_TRUE(d->hasNewData());
    const size_t written = writes().size();
    for (int tick = 0; tick < 3; ++tick) {
        d->onStoreTick(due);
        EXPECT_FALSE(d->isResetMaxMinPending());
        EXPECT_EQ(1, d->pollStep(&line));
        EXPECT_TRUE(d->hasNewData());
    }
    EXPECT_EQ(written, writes().size());
    cycle(*d);

    startSlave(VeboxFixture(), {"--refuse", "16:1012=1"});
    d->onStoreTick(d->getNextStoreTime());
    EXPECT_TRUE(d->isResetMaxMinPending());
    EXPECT_EQ(1, d->pollStep(&line));
    EXPECT_EQ(1, d->pollStep(&line));
    EXPECT_EQ(2, d->pollStep(&line));
    EXPECT_EQ(34, d->getStatus());
    EXPECT_TRUE(d->isResetMaxMinPending());
    EXPECT_EQ(std::vector<std::string>(2, "fc 16 addr 1012 count 1"), reads());
    EXPECT_TRUE(writes().empty());
}

// The set-up document of the 14 reads, read only: its texts and choices;
// values with no text leave their element out; a failure at the alarm
// outputs answers 4100 with everything read before it.
TEST_F(VeboxAgainstSlave, SetupDocumentOfFourteenReads) {
    startSlave(VeboxFixture());
    auto d = makeDriver();
    XmlDocument document;
    XCHttpTaskProgress progress;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, &progress, &document));
    EXPECT_NEAR(93.33, progress.getPercentDone(), 0.01);
    std::string xml = veboxXml(document);
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode) << xml;
    const std::map<std::string, std::string> texts = {{"information/version", "1.23"},
                                                      {"information/model", "400V, 12 "},
                                                      {"information/valueCosine", "0.95"},
                                                      {"information/typeCosine", "CAPACITIVE"},
                                                      {"information/CK", "0.65"},
                                                      {"information/program", "1248"},
                                                      {"information/delay", "20"},
                                                      {"information/steps", "12"},
                                                      {"information/phase", "t3"},
                                                      {"information/display", "On"},
                                                      {"information/backLight", "50"},
                                                      {"transformationRelation/primaryCurrent", "500"},
                                                      {"capacitors/capacitor[num='1']/C", "On"},
                                                      {"capacitors/capacitor[num='2']/C", "Off"},
                                                      {"alarms/thdv", "8"},
                                                      {"alarms/thdi", "20"},
                                                      {"alarms/ileak/onOff", "On"},
                                                      {"alarms/ileak/limit", "300"},
                                                      {"alarms/ileak/reset", "No"},
                                                      {"alarms/cos/cos", "0.90"},
                                                      {"alarms/cos/i", "5"},
                                                      {"alarms/cos/type", "Capacitivo"},
                                                      {"alarms/temperature", "60"},
                                                      {"alarms/alarm[num='0']/output", "On"},
                                                      {"alarms/alarm[num='0']/relay", "No"},
                                                      {"alarms/alarm[num='15']/output", "Off"},
                                                      {"alarms/alarm[num='15']/relay", "Yes"}};
    for (const auto& t : texts)
        EXPECT_EQ(t.second, xmlXpath(xml, "string(/deviceCfg/" + t.first + ")")) << t.first;
    EXPECT_EQ("12", xmlXpath(xml, "count(/deviceCfg/capacitors/capacitor)"));
    EXPECT_EQ("0", xmlXpath(xml, "count(/deviceCfg/capacitors/capacitor[num='3']/C)")) << xml;
    EXPECT_EQ("16", xmlXpath(xml, "count(/deviceCfg/alarms/alarm)"));
    const std::vector<std::string> expected = {
        "fc 4 addr 1301 count 3", "fc 4 addr 1000 count 1",  "fc 4 addr 1309 count 1",
        "fc 4 addr 1100 count 2", "fc 4 addr 1102 count 1",  "fc 4 addr 1103 count 1",
        "fc 4 addr 1104 count 1", "fc 4 addr 1105 count 1",  "fc 4 addr 1106 count 1",
        "fc 4 addr 1107 count 1", "fc 4 addr 1109 count 12", "fc 4 addr 1125 count 1",
        "fc 4 addr 1126 count 1", "fc 4 addr 1400 count 9",  "fc 4 addr 1409 count 32"};
    EXPECT_EQ(expected, reads());

    // Another model text and values without a text of their own.
    VeboxFixture other;
    other.registers[1309] = 0x01;
    other.registers[1103] = 7;
    other.registers[1106] = 6;
    other.registers[1125] = 2;
    other.registers[1404] = 2;
    other.registers[1407] = 2;
    other.registers[1100] = 0;
    startSlave(other);
    ASSERT_EQ(0, d->deviceRequest(&line, 1, &progress, &document));
    xml = veboxXml(document);
    EXPECT_EQ("230V, 6 ", xmlXpath(xml, "string(/deviceCfg/information/model)"));
    EXPECT_EQ("INDUCTIVE", xmlXpath(xml, "string(/deviceCfg/information/typeCosine)"));
    for (const char* absent : {"information/program", "information/phase", "information/display",
                               "alarms/ileak/reset", "alarms/cos/type"})
        EXPECT_EQ("0", xmlXpath(xml, std::string("count(/deviceCfg/") + absent + ")")) << absent << xml;
    EXPECT_EQ("12", xmlXpath(xml, "string(/deviceCfg/information/steps)"));
    EXPECT_EQ(0, d->getStepsFlag());

    startSlave(VeboxFixture(), {"--absent", "4:1409=32"});
    EXPECT_EQ(4100, d->deviceRequest(&line, 1, &progress, &document));
    EXPECT_NEAR(86.67, progress.getPercentDone(), 0.01);
    xml = veboxXml(document);
    EXPECT_EQ("12", xmlXpath(xml, "count(/deviceCfg/capacitors/capacitor)")) << xml;
    EXPECT_EQ("0", xmlXpath(xml, "count(/deviceCfg/alarms/alarm)")) << xml;
    for (const char* present : {"thdv", "thdi", "ileak", "cos", "temperature"})
        EXPECT_EQ("1", xmlXpath(xml, std::string("count(/deviceCfg/alarms/") + present + ")")) << present;
    EXPECT_EQ("400V, 12 ", xmlXpath(xml, "string(/deviceCfg/information/model)"));
}

// The set-up is never written: 4097 after the identity check; another
// device at the station answers 4104 and is not read.
TEST_F(VeboxAgainstSlave, SetupIsReadOnlyAndOnlyForTheModel) {
    startSlave(VeboxFixture());
    auto d = makeDriver();
    XmlDocument document;
    XCHttpTaskProgress progress;
    EXPECT_EQ(4097, d->deviceRequest(&line, 2, &progress, &document));
    EXPECT_EQ(std::vector<std::string>{"fc 4 addr 1301 count 3"}, reads());
    EXPECT_TRUE(writes().empty());
    VeboxFixture other;
    other.serial = 808000000000ull;
    startSlave(other);
    EXPECT_EQ(4104, d->deviceRequest(&line, 1, &progress, &document));
    EXPECT_EQ(std::vector<std::string>{"fc 4 addr 1301 count 3"}, reads());
}

// Speed and station: registers 1121-1124 read, then the speed index
// written when it changes (a device index above 2 becomes 19200 baud), then
// the station. 4800 baud is not a speed of this device.
TEST_F(VeboxAgainstSlave, SpeedAndStation) {
    EXPECT_FALSE(XCDriverDeviceVEBOX().isBaudRateSupported(12));
    const struct {
        int station, speed;
        unsigned index;
        int result;
        std::vector<std::string> writes;
    } cases[] = {
        {0, 0, 1, 1, {}},
        {0, 14, 1, 1, {}},
        {5, 0, 7, 1, {"set 16 addr 1121 values 1", "set 16 addr 1124 values 5"}},
        {5, 14, 1, 1, {"set 16 addr 1124 values 5"}},
        {0, 15, 0, 1, {"set 16 addr 1121 values 2", "set 16 addr 1124 values 1"}},
        {5, 12, 1, 0, {}},
        {5, 4097, 1, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.station) + " " + std::to_string(c.speed) + " " +
                     std::to_string(c.index));
        VeboxFixture fixture;
        fixture.registers[1121] = c.index;
        startSlave(fixture);
        if (HasFatalFailure())
            return;
        auto d = makeDriver();
        EXPECT_EQ(c.result, d->setDeviceBaudRate(&line, c.station, c.speed));
        EXPECT_EQ(c.writes, writes());
        EXPECT_EQ(c.result == 0 ? 0u : 1u, requests("fc 4 ").size());
    }
}

// The unit set-up sets a quantity with its maximum and minimum, or the
// listed codes alone; absent entries change nothing.
TEST_F(VeboxAgainstSlave, UnitSetupReachesItsGroups) {
    auto d = makeDriver();
    XmlDocument units;
    ASSERT_TRUE(units.parse("<units><unit><name>V</name><factor>3</factor><decimals>1</decimals></unit>"
                            "<unit><name>AP-VA</name><factor>6</factor><decimals>2</decimals></unit>"
                            "<unit><name>HZ</name><factor>3</factor><decimals>3</decimals></unit>"
                            "<unit><name>AI</name><decimals>2</decimals></unit></units>"));
    const int leakage = d->findVariable(L"AELI")->getDisplayUnitsFactor();
    d->applyUnits(units.getRoot());
    const struct {
        const wchar_t* name;
        int factor, decimals;
    } cases[] = {{L"VI1", 3, 1},  {L"VMX12", 3, 1}, {L"VMN123", 3, 1},    {L"NVAMN", 6, 2},
                 {L"APMX", 6, 2}, {L"HZMN", 0, 3},  {L"AIMX", 0, 2},      {L"AIMN", 0, 2},
                 {L"CPI", 3, 1},  {L"DVI", 0, 1},   {L"AELI", leakage, 1}};
    for (const auto& c : cases) {
        const XCVSVariable* v = d->findVariable(c.name);
        ASSERT_NE(nullptr, v);
        const std::string name(c.name, c.name + std::wcslen(c.name));
        EXPECT_EQ(c.factor, v->getDisplayUnitsFactor()) << name;
        EXPECT_EQ(c.decimals, v->getDisplayDecimals()) << name;
    }
}

// The month's file as an independent reader sees it: "DrvVEBOX", the store
// period and the six scale items, and 107 record variables after the date.
TEST_F(VeboxAgainstSlave, DataFileHeaderHoldsTheStoredVariables) {
    auto d = makeDriver();
    wchar_t path[1024];
    path[0] = 0;
    d->getDataFilePath(path, 1024, XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0), 0);
    XCString narrow;
    wideToUtf8(narrow, XCWString(path));
    const std::string host = XCHostPath::map(narrow.data());
    std::filesystem::create_directories(host.substr(0, host.rfind('/')));
    ASSERT_TRUE(d->createStdFile(XCWString(path)));
    const std::string dump = stdDump(host);
    ASSERT_FALSE(dump.empty());
    EXPECT_NE(std::string::npos, dump.find("name DrvVEBOX\nversion Alpha\n")) << dump;
    for (const char* item : {"header 5136 10\n", "header 2140 -1\n", "header 2141 -3\n", "header 2188 1\n",
                             "header 2189 -3\n", "header 21a2 -1\n", "header 21ef -2\n"})
        EXPECT_NE(std::string::npos, dump.find(item)) << item << "\n" << dump;
    const size_t at = dump.find("codes ");
    ASSERT_NE(std::string::npos, at);
    std::istringstream codes(dump.substr(at + 6, dump.find('\n', at) - at - 6));
    std::vector<std::string> words;
    for (std::string w; codes >> w;)
        words.push_back(w);
    ASSERT_EQ(108u, words.size()) << dump;
    EXPECT_EQ("1139", words[0]);
    // COSI (1033), NVAI (1022), HZI (0x5000 | 44), AELI, DAI, AII, AIMN.
    for (const char* code : {"0409", "03fe", "502c", "16fe", "53f4", "06ee", "0752"})
        EXPECT_NE(words.end(), std::find(words.begin(), words.end(), code)) << code << "\n" << dump;
}

// The unit set-up changes a display format under the driver mutex: a
// reader of the variable's information meanwhile sees the units factor and
// decimals of one entry or of the other, never half of each.
TEST_F(VeboxAgainstSlave, UnitSetupNeverShowsATornFormat) {
    auto d = makeDriver();
    XmlDocument kilo, mega;
    ASSERT_TRUE(
        kilo.parse("<units><unit><name>V</name><factor>3</factor><decimals>1</decimals></unit></units>"));
    ASSERT_TRUE(
        mega.parse("<units><unit><name>V</name><factor>6</factor><decimals>2</decimals></unit></units>"));
    std::atomic<bool> done(false);
    std::thread writer([&] {
        for (int i = 0; i < 300; ++i)
            d->applyUnits((i % 2 ? mega : kilo).getRoot());
        done = true;
    });
    int reads = 0;
    while (!done || reads < 100) {
        VariableInfo info;
        ASSERT_TRUE(d->getVariableInfoByHandle(XCDriver::makeHandle(12), info));
        const std::pair<int, int> shown(info.displayUnitsFactor, info.displayDecimals);
        EXPECT_TRUE(shown == std::make_pair(0, 2) || shown == std::make_pair(3, 1) ||
                    shown == std::make_pair(6, 2))
            << shown.first << " " << shown.second;
        ++reads;
    }
    writer.join();
}
