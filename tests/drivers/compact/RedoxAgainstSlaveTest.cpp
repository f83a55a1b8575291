#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CompactSlaveTest.h"
#include "RedoxSlaveFixture.h"
#include "drivers/compact/XCDriverDeviceREDOX.h"
#include "drivers/compact/XCDriverVarsDeviceREDOX.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "foundation/sys/PasswordScrambling.h"
#include "foundation/sys/WidePath.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"

// The REDOX analyser polled against a pymodbus slave holding a REDOX
// fixture on a pty pair; the slave's request log shows what went on the
// wire, the independent STD reader what was stored.

namespace {

XCValue redoxNumber(double number) {
    XCValue value;
    value.setDouble(number);
    return value;
}

// The reads of one cycle of the fixture with a fixed demand window, three
// tariffs, alarm outputs and reactive demand.
const std::vector<std::string> kRedoxFixedCycle = {
    "fc 4 addr 0 count 70",    "fc 4 addr 262 count 70",  "fc 4 addr 356 count 70",
    "fc 4 addr 70 count 12",   "fc 4 addr 332 count 12",  "fc 4 addr 426 count 12",
    "fc 4 addr 82 count 12",   "fc 4 addr 94 count 42",   "fc 4 addr 136 count 42",
    "fc 4 addr 178 count 42",  "fc 4 addr 220 count 42",  "fc 4 addr 2600 count 2",
    "fc 4 addr 2602 count 30", "fc 4 addr 2632 count 2",  "fc 4 addr 2634 count 30",
    "fc 4 addr 2664 count 2",  "fc 4 addr 2666 count 30", "fc 4 addr 2696 count 2",
    "fc 4 addr 2698 count 30", "fc 4 addr 2728 count 2",  "fc 4 addr 2730 count 30",
    "fc 4 addr 2760 count 2",  "fc 4 addr 2762 count 30", "fc 4 addr 20001 count 1",
    "fc 4 addr 2001 count 1",  "fc 4 addr 20000 count 1", "fc 4 addr 10020 count 3",
    "fc 4 addr 10024 count 3", "fc 4 addr 10028 count 3", "fc 4 addr 10032 count 3",
    "fc 4 addr 512 count 4"};

class RedoxAgainstSlave : public CompactSlaveTest {
protected:
    void startSlave(const RedoxFixture& fixture, const std::vector<std::string>& extra = {}) {
        startSlaveWith(fixture.args(log), extra);
    }
    std::unique_ptr<XCDriverDeviceREDOX> makeDriver() {
        return makeCompactDriver<XCDriverDeviceREDOX>("REDOX", L"R1", L"REDOX1");
    }
    int cycle(XCDriverDeviceREDOX& d) { return pollCycle(d, 60); }
};

} // namespace

// Identification reads the serial, the capability coils, the alarm
// outputs, the firmware (clearing register 11142 on a version 4), the
// distortion reference, the demand window, the input modes and the
// quadrant mode; the cycle then reads every step this device has, and the
// next cycle the same without identification.
TEST_F(RedoxAgainstSlave, IdentifiesAndReadsItsCycle) {
    startSlave(RedoxFixture());
    auto d = makeDriver();
    cycle(*d);
    EXPECT_EQ(1, d->getStatus());
    std::vector<std::string> expected = {
        "fc 4 addr 1400 count 2",   "fc 1 addr 10000 count 96", "fc 4 addr 11000 count 10",
        "fc 4 addr 11010 count 10", "fc 4 addr 11020 count 10", "fc 4 addr 11030 count 10",
        "fc 4 addr 1500 count 2",   "fc 4 addr 11142 count 1",  "fc 16 addr 11142 count 1",
        "fc 4 addr 10100 count 1",  "fc 4 addr 10060 count 2",  "fc 4 addr 11110 count 2",
        "fc 4 addr 11108 count 1"};
    expected.insert(expected.end(), kRedoxFixedCycle.begin(), kRedoxFixedCycle.end());
    EXPECT_EQ(expected, reads());
    EXPECT_EQ(std::vector<std::string>{"set 16 addr 11142 values 0"}, writes());

    std::remove(log.c_str());
    cycle(*d);
    EXPECT_EQ(kRedoxFixedCycle, reads());

    // VI1 = u32(0) x 0.1; A = u32 x 0.001; energies whole + thousandths;
    // harmonics in tenths; the ratios in ten-thousandths.
    EXPECT_NEAR(231.0, value(*d, L"VI1"), 1e-9);
    EXPECT_NEAR(5.0, value(*d, L"AI2"), 1e-9);
    EXPECT_NEAR(400.0, value(*d, L"VI12"), 1e-9);
    EXPECT_NEAR(50.0, value(*d, L"HZI"), 1e-9);
    EXPECT_NEAR(312.345, value(*d, L"AE"), 1e-9);
    EXPECT_NEAR(12.345, value(*d, L"AET1"), 1e-9);
    EXPECT_NEAR(3600.0, value(*d, L"TIME"), 1e-9);
    EXPECT_NEAR(RedoxFixture::harmonic(31, 3) * 0.1, value(*d, L"ARM31V3"), 1e-9);
    EXPECT_NEAR((RedoxFixture::harmonic(2, 1) + 1000) * 0.1, value(*d, L"ARM2A1"), 1e-9);
    EXPECT_NEAR(0.57, value(*d, L"RCOSTT2"), 1e-9);
    EXPECT_NEAR(2.2, value(*d, L"DAI2"), 1e-9);
    // Output 1 is normally closed: its state 1 shows as DO1 0.
    EXPECT_DOUBLE_EQ(1.0, value(*d, L"ALARMSTATE1"));
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"DO1"));
    EXPECT_DOUBLE_EQ(1.0, value(*d, L"DI2"));
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"DI1"));
    // Outputs 3 and 4 are not fitted.
    EXPECT_TRUE(d->findVariable(L"DO2")->getEnabled());
    EXPECT_FALSE(d->findVariable(L"DO3")->getEnabled());
    EXPECT_FALSE(d->findVariable(L"ALARMSTATE4")->getEnabled());
}

// What identification finds decides the steps read: the demand window
// (sliding adds the device's maxima, 7 and 32), the input modes (the
// tariffs), a FLEX (no reactive demand), no alarm outputs (no step 24).
TEST_F(RedoxAgainstSlave, IdentificationChoosesTheSteps) {
    const struct {
        const char* what;
        unsigned windowFixed;
        unsigned modes[2];
        bool flex;
        unsigned outputs;
        std::string version;
        int tariffs;
        std::vector<int> absent; // addresses of the fixed cycle left out
        std::vector<std::string> added;
    } cases[] = {
        {"sliding window",
         0,
         {0, 0},
         false,
         3,
         "4.10",
         3,
         {},
         {"fc 4 addr 344 count 12", "fc 4 addr 516 count 4"}},
        {"one input in logic mode", 1, {1, 0}, false, 3, "4.10", 2, {178}, {}},
        {"both inputs in logic mode", 1, {1, 1}, false, 3, "4.10", 0, {94, 136, 178}, {}},
        {"FLEX", 1, {0, 0}, true, 3, "4.10", 3, {512}, {}},
        {"firmware 3.00", 1, {0, 0}, false, 3, "3.00", 3, {512}, {}},
        {"firmware 1.50", 1, {0, 0}, false, 0, "1.50", 3, {20001}, {}},
    };
    for (const auto& c : cases) {
        RedoxFixture fixture;
        fixture.windowFixed = c.windowFixed;
        fixture.inputModes[0] = c.modes[0];
        fixture.inputModes[1] = c.modes[1];
        fixture.flex = c.flex;
        fixture.outputs = c.outputs;
        fixture.version = c.version;
        startSlave(fixture);
        auto d = makeDriver();
        cycle(*d);
        EXPECT_EQ(1, d->getStatus()) << c.what;
        std::remove(log.c_str());
        cycle(*d);
        std::vector<std::string> expected;
        for (const std::string& step : kRedoxFixedCycle) {
            bool left = false;
            for (int address : c.absent)
                left = left || step.find("addr " + std::to_string(address) + " ") != std::string::npos;
            if (!left)
                expected.push_back(step);
            if (step == "fc 4 addr 82 count 12" && !c.added.empty())
                expected.push_back(c.added[0]);
        }
        if (c.added.size() > 1)
            expected.push_back(c.added[1]);
        EXPECT_EQ(expected, reads()) << c.what;
        EXPECT_EQ(c.tariffs, d->getTariffCount()) << c.what;
        EXPECT_EQ(c.tariffs >= 1, d->findVariable(L"AET1")->getEnabled()) << c.what;
        EXPECT_EQ(c.tariffs >= 3, d->findVariable(L"NAET3E")->getEnabled()) << c.what;
        EXPECT_TRUE(d->findVariable(L"AE")->getEnabled()) << c.what;
        const bool reactive = c.absent.empty() || c.absent[0] != 512;
        EXPECT_EQ(reactive, d->findVariable(L"MDIPI")->getEnabled()) << c.what;
        EXPECT_EQ(reactive, d->findVariable(L"NMDCPMX")->getEnabled()) << c.what;
    }
}

// Another model (serial or identification byte) is status 66 without
// further reads. A read that fails during identification leaves the device
// unidentified, and the next call identifies it again: defaults are never
// polled as if they were the device's settings.
TEST_F(RedoxAgainstSlave, IdentificationFailuresAreRetried) {
    const struct {
        uint32_t serial;
        unsigned identification;
        int status;
    } others[] = {{1170000000u, 1, 66}, {1150012345u, 1, 66}, {1160012345u, 2, 66}};
    for (const auto& o : others) {
        RedoxFixture fixture;
        fixture.serial = o.serial;
        fixture.identification = o.identification;
        startSlave(fixture);
        auto d = makeDriver();
        EXPECT_EQ(1, cycle(*d)) << o.serial;
        EXPECT_EQ(o.status, d->getStatus()) << o.serial;
        EXPECT_TRUE(d->needsIdentification());
    }

    for (int absent : {11020, 10100, 11108}) {
        RedoxFixture fixture;
        fixture.absentRegister = absent;
        startSlave(fixture);
        auto d = makeDriver();
        EXPECT_EQ(1, d->pollStep(&line)) << absent;
        EXPECT_NE(1, d->getStatus()) << absent;
        EXPECT_TRUE(d->needsIdentification()) << absent;
        EXPECT_EQ(1, d->getErrorCount()) << absent;
        std::remove(log.c_str());
        d->pollStep(&line);
        ASSERT_FALSE(reads().empty());
        EXPECT_EQ("fc 4 addr 1400 count 2", reads().front()) << absent;
        EXPECT_FALSE(hasValue(*d, L"VI1")) << absent;
    }
}

// Signed readings split by their sign (the power factors by the sign of
// the active power); maxima and minima resolved pairwise; a negative total
// power of a two-quadrant device ends the cycle with status 130; the
// quadrant nibble; a maxima block without maxima ends the cycle early.
TEST_F(RedoxAgainstSlave, SignsExtremesAndQuadrants) {
    startSlave(RedoxFixture());
    auto d = makeDriver();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    EXPECT_NEAR(1.0, value(*d, L"API1"), 1e-9);
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"NAPI1"));
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"CPI1"));
    EXPECT_NEAR(0.1, value(*d, L"NCPI1"), 1e-9);
    EXPECT_NEAR(0.96, value(*d, L"PFI1"), 1e-9);
    EXPECT_NEAR(7.2, value(*d, L"VAI"), 1e-9);
    // Phase 1: 5 kW in the maxima block, 1 kW in the minima block; phase
    // 2 generating: -1 kW and -5 kW.
    EXPECT_NEAR(5.0, value(*d, L"APMX1"), 1e-9);
    EXPECT_NEAR(1.0, value(*d, L"APMN1"), 1e-9);
    EXPECT_NEAR(5.0, value(*d, L"NAPMX2"), 1e-9);
    EXPECT_NEAR(1.0, value(*d, L"NAPMN2"), 1e-9);
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"APMX2"));
    // The power factor of a generating phase goes to NPF, as read.
    EXPECT_NEAR(0.96, value(*d, L"NPFMX2"), 1e-9);
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"PFMX2"));

    const struct {
        int32_t totalPower;
        unsigned twoQuadrants;
        unsigned quadrant;
        int status;
        double quadrantValue;
    } cases[] = {{-6000, 1, 5, 130, 1}, {-6000, 0, 10, 1, 2}, {6000, 1, 6, 1, 3},
                 {6000, 0, 0x29, 1, 4}, {6000, 0, 0, 1, 0},   {6000, 0, 7, 1, 0}};
    for (const auto& c : cases) {
        RedoxFixture fixture;
        fixture.totalPower = c.totalPower;
        fixture.twoQuadrants = c.twoQuadrants;
        fixture.quadrant = c.quadrant;
        startSlave(fixture);
        auto q = makeDriver();
        cycle(*q);
        EXPECT_EQ(c.status, q->getStatus()) << c.totalPower << " " << c.quadrant;
        EXPECT_DOUBLE_EQ(c.quadrantValue, value(*q, L"QUADRANT")) << c.quadrant;
        EXPECT_EQ(c.twoQuadrants == 0, q->findVariable(L"NAPI")->getEnabled());
        EXPECT_EQ(c.twoQuadrants == 0, q->findVariable(L"NMDVAMX")->getEnabled());
        EXPECT_EQ(c.twoQuadrants == 0, q->findVariable(L"NCOSTT2E")->getEnabled());
    }

    RedoxFixture none;
    none.noMaxima = true;
    startSlave(none);
    auto early = makeDriver();
    EXPECT_EQ(2, cycle(*early));
    EXPECT_EQ(0, early->getPollStepIndex());
    EXPECT_FALSE(hasValue(*early, L"VMX1"));
    EXPECT_FALSE(hasValue(*early, L"VDTTM"));
}

// Answers one byte short of what they announce are never decoded: a
// device identified and read once, then answering short with other
// values, keeps the values of its good answers.
TEST_F(RedoxAgainstSlave, AShortAnswerIsNeverDecoded) {
    startSlave(RedoxFixture());
    auto d = makeDriver();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    RedoxFixture other;
    other.voltageBase = 2500;
    startSlave(other, {"--mode", "shortpoll"});
    for (int i = 0; i < 6; ++i)
        d->pollStep(&line);
    EXPECT_NEAR(231.0, value(*d, L"VI1"), 1e-9);
    EXPECT_EQ(34, d->getStatus());
}

namespace {

// The independent reader's dump of a stored file.
std::string redoxDump(const std::string& path) {
    ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", path});
    return r.exitCode == 0 ? r.output : "";
}

} // namespace

// One record per store period in "DrvREDOX" with the model's header items;
// with a fixed window the demand held from the last instantaneous reading
// is both MDAPI and MDAPMX. The next poll resets the device's maxima and
// minima (coil 2104) before it reads, and with a sliding window also its
// demand maxima (coil 2111).
TEST_F(RedoxAgainstSlave, RecordsAndTheResetsThatFollowThem) {
    for (unsigned windowFixed : {1u, 0u}) {
        RedoxFixture fixture;
        fixture.windowFixed = windowFixed;
        startSlave(fixture);
        auto d = makeDriver();
        cycle(*d);
        ASSERT_EQ(1, d->getStatus());
        const XCDateTime due = d->getNextStoreTime();
        d->onStoreTick(due);
        EXPECT_TRUE(d->isResetMaxMinPending());
        EXPECT_EQ(windowFixed == 0, d->isResetMaxDemandPending());
        // Fixed: the held instantaneous demand 1.5 kW; sliding: the
        // device's maximum 2.5 kW.
        const double demand = windowFixed ? 1.5 : 2.5;
        EXPECT_NEAR(demand, value(*d, L"MDAPMX"), 1e-9) << windowFixed;
        EXPECT_NEAR(windowFixed ? 1.6 : 2.6, value(*d, L"NMDVAMX"), 1e-9) << windowFixed;
        wchar_t path[1024];
        d->getDataFilePath(path, 1024, due, 0);
        std::string host;
        ASSERT_TRUE(widePathToHost(XCWString(path), host));
        const std::string dump = redoxDump(host);
        EXPECT_NE(std::string::npos, dump.find("name DrvREDOX\n")) << dump;
        EXPECT_NE(std::string::npos, dump.find("version Alpha\n")) << dump;
        // The items (in hexadecimal, 0x2000 | id for type 1): 320 -1,
        // 321 -3, 307 0 (RMS), 392 1, 393 -3, 495 -2; the period 10 s.
        for (const char* item : {"header 2140 -1\n", "header 2141 -3\n", "header 2133 0\n", "header 2188 1\n",
                                 "header 2189 -3\n", "header 21ef -2\n", "header 5136 10\n"})
            EXPECT_NE(std::string::npos, dump.find(item)) << item;
        EXPECT_NE(std::string::npos, dump.find("record ")) << dump.substr(0, 400);

        std::remove(log.c_str());
        d->pollStep(&line);
        std::vector<std::string> expected = {"set 5 addr 2104 values 1"};
        if (windowFixed == 0)
            expected.push_back("set 5 addr 2111 values 1");
        const std::vector<std::string> all = requests("set ");
        EXPECT_EQ(expected, all) << windowFixed;
        const std::vector<std::string> sent = requests();
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ("fc 5 addr 2104 count 1", sent[0]) << windowFixed;
        EXPECT_EQ("fc 4 addr 0 count 70", sent.back()) << windowFixed;
        EXPECT_FALSE(d->isResetMaxMinPending());
        // The next case stores at the same store time.
        std::remove(host.c_str());
    }
}

// Forced values: the ratios rounded to ten-thousandths (0.57 is 5700, not
// the 5699 of a truncation), the outputs on their coils, the commands only
// when above 0. A reset of a demand variable asks for the demand reset
// (coil 2111), of any other for the maxima and minima (coil 2104).
TEST_F(RedoxAgainstSlave, ForcedValuesAndResets) {
    startSlave(RedoxFixture());
    auto d = makeDriver();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    const struct {
        const wchar_t* name;
        double forced;
        std::vector<std::string> written;
    } cases[] = {
        {L"RCOSTT1", 0.57, {"set 16 addr 10028 values 5700"}},
        {L"RCOSTT1", 0.1234, {"set 16 addr 10028 values 1234"}},
        {L"NRKGCO2T3", 1.9999, {"set 16 addr 10026 values 19999"}},
        {L"RKGCO2T1", 0.29, {"set 16 addr 10020 values 2900"}},
        {L"DO2", 1, {"set 5 addr 16 values 1"}},
        {L"DO1", 0, {"set 5 addr 15 values 0"}},
        {L"RSTMAXDEMAND", 0, {}},
        {L"RSTMAXDEMAND", 1, {"set 5 addr 2105 values 1"}},
        {L"RSTENERGY", 1, {"set 5 addr 2100 values 1"}},
        {L"RSTTIME", 1, {"set 5 addr 2109 values 1"}},
    };
    for (const auto& c : cases) {
        std::remove(log.c_str());
        XCVSVariable* v = d->findVariable(c.name);
        ASSERT_TRUE(v);
        ASSERT_TRUE(d->forceVariable(v, redoxNumber(c.forced))) << c.forced;
        EXPECT_EQ(1, d->writePendingValues(&line));
        EXPECT_EQ(c.written, writes()) << c.forced;
        EXPECT_FALSE(v->hasForcedValue());
    }

    // A write the device does not take keeps the forced value.
    slave.reset();
    ASSERT_TRUE(d->forceVariable(d->findVariable(L"RCOSTT2"), redoxNumber(0.5)));
    EXPECT_EQ(0, d->writePendingValues(&line));
    EXPECT_TRUE(d->findVariable(L"RCOSTT2")->hasForcedValue());

    XCDriver::VariableHandle handle = 0;
    ASSERT_TRUE(d->getVariableHandle(L"MDAPMX", handle));
    EXPECT_TRUE(d->resetVariable(handle));
    EXPECT_TRUE(d->isResetMaxDemandPending());
    EXPECT_FALSE(d->isResetMaxMinPending());
    ASSERT_TRUE(d->getVariableHandle(L"VMX1", handle));
    EXPECT_TRUE(d->resetVariable(handle));
    EXPECT_TRUE(d->isResetMaxMinPending());
}

// The set-up document: it says whether a password is set, never the
// password; it passes xmllint. Written back without "changed" marks, only
// coil 2000 goes out; a value its register cannot hold refuses the whole
// document (4608) before anything is written; changed groups go to their
// registers.
TEST_F(RedoxAgainstSlave, SetupDocument) {
    startSlave(RedoxFixture());
    auto d = makeDriver();
    XmlDocument doc;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &doc));
    XCString xml;
    doc.toString(xml, true);
    const std::string narrow(xml.data(), static_cast<size_t>(xml.length()));
    const std::string file = logFolder.path() + "/setup.xml";
    std::ofstream(file) << narrow;
    ProgramResult lint = runProgram({"/usr/bin/xmllint", "--noout", file});
    EXPECT_EQ(0, lint.exitCode) << lint.output << narrow;
    EXPECT_EQ(std::string::npos, narrow.find("<password")) << narrow;
    EXPECT_EQ(std::string::npos, narrow.find("9173")) << narrow;
    EXPECT_EQ("T", text(doc, L"information/hasPassword"));
    EXPECT_EQ("REDOX", text(doc, L"information/model"));
    EXPECT_EQ("4.10", text(doc, L"information/version"));
    EXPECT_EQ("3", text(doc, L"information/hasAlarm"));
    EXPECT_EQ("1000", text(doc, L"setup/transformationRelation/primaryVoltage"));
    EXPECT_EQ("5", text(doc, L"setup/transformationRelation/secondaryCurrent"));
    EXPECT_EQ("5700", text(doc, L"setup/ratioCost/consumed/tariff2"));
    EXPECT_EQ("Fixed", text(doc, L"setup/maxDemand/window"));
    EXPECT_EQ("RMS", text(doc, L"setup/thd"));
    EXPECT_EQ("T", text(doc, L"setup/alarms/canSetupMaxDemandReactivePower"));
    EXPECT_EQ("-10", text(doc, L"setup/alarms/alarm/min"));
    EXPECT_EQ("NC", text(doc, L"setup/alarms/alarm/contactState"));
    EXPECT_EQ("3W-ARON", text(doc, L"setup/installationType"));
    EXPECT_EQ("T", text(doc, L"setup/display/vpp"));
    EXPECT_EQ("T", text(doc, L"setup/display/kWh"));
    EXPECT_EQ("T", text(doc, L"setup/display/hours"));
    EXPECT_EQ("F", text(doc, L"setup/display/kW"));
    EXPECT_EQ("NONE", text(doc, L"setup/channels/current?num=2?/phase"));
    EXPECT_EQ("T", text(doc, L"setup/channels/invertPhase3"));
    EXPECT_EQ(std::string::npos, narrow.find("energyRange")) << narrow;

    std::remove(log.c_str());
    EXPECT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    EXPECT_EQ(std::vector<std::string>{"set 5 addr 2000 values 1"}, writes());

    XmlNode* ratios = doc.getRoot()->findNode(L"setup/transformationRelation");
    ratios->setAttribute(L"changed", L"T");
    for (const wchar_t* tooWide : {L"70000", L"-1", L"5x"}) {
        ratios->setChildText(L"primaryCurrent", tooWide);
        std::remove(log.c_str());
        EXPECT_EQ(XCDriverDeviceREDOX::REQUEST_BAD_DOCUMENT, d->deviceRequest(&line, 2, nullptr, &doc));
        EXPECT_TRUE(writes().empty());
    }
    ratios->setChildText(L"primaryCurrent", L"200");
    XmlNode* alarm = doc.getRoot()->findNode(L"setup/alarms/alarm");
    alarm->setAttribute(L"changed", L"T");
    alarm->setChildText(L"min", L"-3000000000");
    EXPECT_EQ(XCDriverDeviceREDOX::REQUEST_BAD_DOCUMENT, d->deviceRequest(&line, 2, nullptr, &doc));
    alarm->setChildText(L"min", L"-20");
    alarm->setChildText(L"contactState", L"NO");
    XmlNode* password = doc.getRoot()->findNode(L"information")->addChild(L"password");
    wchar_t scrambled[128] = L"4321";
    ASSERT_GT(scrambleToHexText(scrambled, 128), 0);
    password->setText(scrambled);
    password->setAttribute(L"changed", L"T");
    doc.getRoot()->findNode(L"setup/quadrants")->setAttribute(L"changed", L"T");
    std::remove(log.c_str());
    EXPECT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    const std::vector<std::string> expected = {"set 16 addr 11120 values 4321,1",
                                               "set 16 addr 10000 values 0,1000,400,200,5",
                                               "set 16 addr 11000 values 0,2500,65535,65516,7,3,2,1,4,0",
                                               "set 16 addr 11108 values 0", "set 5 addr 2000 values 1"};
    EXPECT_EQ(expected, writes());
    EXPECT_EQ(0, d->getAlarmContactNC(0));
    EXPECT_TRUE(d->needsIdentification());
}

// Requests: the command coils after the identity check; 62 is not
// handled; a new station from the serial number is kept only when the
// device answers there as this model; a serial of another model is refused
// without traffic.
TEST_F(RedoxAgainstSlave, RequestsAndStationBySerial) {
    RedoxFixture fixture;
    startSlave(fixture, {"--station", "5", "--station", "6", "--registers", "6:1400=17000,0"});
    auto d = makeDriver();
    XmlDocument doc;
    const struct {
        int type;
        int result;
        std::vector<std::string> written;
    } commands[] = {{4, 0, {"set 5 addr 2105 values 1"}},
                    {14, 0, {"set 5 addr 2100 values 1"}},
                    {57, 0, {"set 5 addr 2109 values 1"}},
                    {62, XCDriver::REQUEST_UNSUPPORTED, {}}};
    for (const auto& c : commands) {
        std::remove(log.c_str());
        EXPECT_EQ(c.result, d->deviceRequest(&line, c.type, nullptr, &doc)) << c.type;
        EXPECT_EQ(c.written, writes()) << c.type;
    }

    auto request = [&](const wchar_t* serial, const wchar_t* station) {
        XmlDocument r;
        XmlNode* root = r.createRoot(L"request");
        root->setChildText(L"serial", serial);
        root->setChildText(L"newStnum", station);
        return d->deviceRequest(&line, 31, nullptr, &r);
    };
    std::remove(log.c_str());
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, request(L"1170000000", L"5"));
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, request(L"1160012345", L"0"));
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, request(L"1160012345", L"256"));
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(1, d->getStationNumber());

    // Station 6 holds another model, station 7 nobody: the old station
    // stays.
    EXPECT_EQ(XCDriver::REQUEST_OTHER_DEVICE, request(L"1160012345", L"6"));
    EXPECT_EQ(1, d->getStationNumber());
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, request(L"1160012345", L"7"));
    EXPECT_EQ(1, d->getStationNumber());
    EXPECT_EQ(0, request(L"1160012345", L"5"));
    EXPECT_EQ(5, d->getStationNumber());

    // A new speed: the six registers from 10050, then coil 2000.
    std::remove(log.c_str());
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 0, 14));
    const std::vector<std::string> speed = {"set 16 addr 10050 values 0,5,1,0,0,0",
                                            "set 5 addr 2000 values 1"};
    EXPECT_EQ(speed, writes());
    EXPECT_EQ(0, d->setDeviceBaudRate(&line, 0, 12));
}
