#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CompactSlaveTest.h"
#include "GutilSlaveFixture.h"
#include "drivers/compact/XCDriverDeviceGUTIL.h"
#include "drivers/containers/XCDriverContainer.h"
#include "foundation/sys/PasswordScrambling.h"
#include "foundation/sys/WidePath.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSStoreInfo.h"

// The GUTIL analyser polled against a pymodbus slave holding a GUTIL
// fixture on a pty pair; the slave's request log shows what went on the
// wire, the independent STD reader what was stored.

namespace {

XCValue gutilNumber(double number) {
    XCValue value;
    value.setDouble(number);
    return value;
}

// The reads of one cycle of the fixture (two tariffs, alarm outputs).
const std::vector<std::string> kGutilCycle = {
    "fc 4 addr 4096 count 70", "fc 4 addr 4358 count 70", "fc 4 addr 4452 count 70",
    "fc 4 addr 4166 count 12", "fc 4 addr 4428 count 12", "fc 4 addr 4522 count 12",
    "fc 4 addr 4178 count 12", "fc 4 addr 4440 count 12", "fc 4 addr 4608 count 4",
    "fc 4 addr 4612 count 4",  "fc 4 addr 4190 count 42", "fc 4 addr 4232 count 42",
    "fc 4 addr 4316 count 42", "fc 4 addr 5184 count 32", "fc 4 addr 5120 count 32",
    "fc 4 addr 5152 count 32", "fc 4 addr 5280 count 32", "fc 4 addr 5216 count 32",
    "fc 4 addr 5248 count 32", "fc 4 addr 5376 count 32", "fc 4 addr 5312 count 32",
    "fc 4 addr 5344 count 32", "fc 4 addr 6696 count 2",  "fc 4 addr 6698 count 30",
    "fc 4 addr 6728 count 2",  "fc 4 addr 6730 count 30", "fc 4 addr 6760 count 2",
    "fc 4 addr 6762 count 30", "fc 4 addr 6792 count 2",  "fc 4 addr 6794 count 30",
    "fc 4 addr 6824 count 2",  "fc 4 addr 6826 count 30", "fc 4 addr 6856 count 2",
    "fc 4 addr 6858 count 30", "fc 4 addr 20001 count 1", "fc 4 addr 20000 count 1",
    "fc 4 addr 2001 count 1",  "fc 4 addr 10020 count 2", "fc 4 addr 10024 count 2",
    "fc 4 addr 10028 count 2", "fc 4 addr 10032 count 2"};

class GutilAgainstSlave : public CompactAgainstSlave<XCDriverDeviceGUTIL> {
protected:
    GutilAgainstSlave() : CompactAgainstSlave<XCDriverDeviceGUTIL>("LIZO") {}
};

} // namespace

// Identification reads the model code twice, the device block, the
// contact state of each alarm output, the firmware, register 11142
// (cleared), the demand window and the quadrant mode; the cycle then reads
// every step, and the next cycle the same without identification.
TEST_F(GutilAgainstSlave, IdentifiesAndReadsItsCycle) {
    startSlave(GutilFixture());
    auto d = makeDriver();
    cycle(*d);
    EXPECT_EQ(1, d->getStatus());
    std::vector<std::string> expected = {"fc 4 addr 1400 count 2",  "fc 4 addr 1400 count 2",
                                         "fc 4 addr 1600 count 10", "fc 4 addr 11004 count 6",
                                         "fc 4 addr 11014 count 6", "fc 4 addr 1500 count 1",
                                         "fc 4 addr 11142 count 1", "fc 16 addr 11142 count 1",
                                         "fc 4 addr 10060 count 2", "fc 4 addr 11108 count 1"};
    expected.insert(expected.end(), kGutilCycle.begin(), kGutilCycle.end());
    EXPECT_EQ(expected, reads());
    EXPECT_EQ(std::vector<std::string>{"set 16 addr 11142 values 0"}, writes());

    std::remove(log.c_str());
    cycle(*d);
    EXPECT_EQ(kGutilCycle, reads());

    EXPECT_NEAR(231.0, value(*d, L"VI1"), 1e-9);
    EXPECT_NEAR(5.0, value(*d, L"AI2"), 1e-9);
    EXPECT_NEAR(0.1, value(*d, L"ANI"), 1e-9);
    EXPECT_NEAR(400.0, value(*d, L"VI12"), 1e-9);
    EXPECT_NEAR(402.0, value(*d, L"VI31"), 1e-9);
    EXPECT_NEAR(50.0, value(*d, L"HZI"), 1e-9);
    EXPECT_NEAR(12.345, value(*d, L"AE"), 1e-9);
    EXPECT_NEAR(112.345, value(*d, L"AET1"), 1e-9);
    EXPECT_NEAR(212.345, value(*d, L"AET2E"), 1e-9);
    EXPECT_NEAR(7.5, value(*d, L"NAE"), 1e-9);
    EXPECT_NEAR(25.0, value(*d, L"KGCO2"), 1e-9);
    EXPECT_NEAR(3.0, value(*d, L"NCOST"), 1e-9);
    EXPECT_NEAR(3600.0, value(*d, L"TIMET1"), 1e-9);
    EXPECT_NEAR(21.0, value(*d, L"AE2T1"), 1e-9);
    EXPECT_NEAR(30.0, value(*d, L"AE3"), 1e-9);
    EXPECT_NEAR(0.25, value(*d, L"NAE1T2"), 1e-9);
    EXPECT_NEAR(GutilFixture::harmonic(31, 3) * 0.1, value(*d, L"ARM31V3"), 1e-9);
    EXPECT_NEAR((GutilFixture::harmonic(2, 1) + 1000) * 0.1, value(*d, L"ARM2A1"), 1e-9);
    EXPECT_NEAR(232.0, value(*d, L"ARM1V2"), 1e-9);
    EXPECT_NEAR(5.0, value(*d, L"ARM1A3"), 1e-9);
    EXPECT_NEAR(0.57, value(*d, L"RCOSTT2"), 1e-9);
    EXPECT_NEAR(0.21, value(*d, L"NRKGCO2T2"), 1e-9);
    EXPECT_NEAR(2.2, value(*d, L"DAI2"), 1e-9);
    EXPECT_NEAR(1.3, value(*d, L"DVMN3"), 1e-9);
    // Output 1 is normally closed: its state 1 shows as DO1 0.
    EXPECT_DOUBLE_EQ(1.0, value(*d, L"ALARMSTATE1"));
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"DO1"));
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"DO2"));
    EXPECT_DOUBLE_EQ(1.0, value(*d, L"DI2"));
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"DI1"));
    EXPECT_DOUBLE_EQ(1.0, value(*d, L"QUADRANT"));
    // Two tariffs: the third tariff's variables are off; without the
    // communication module its Wi-Fi reset is off.
    EXPECT_TRUE(d->findVariable(L"KGCO2T2")->getEnabled());
    EXPECT_FALSE(d->findVariable(L"KGCO2T3")->getEnabled());
    EXPECT_FALSE(d->findVariable(L"RSTWIFI")->getEnabled());
    EXPECT_TRUE(d->findVariable(L"RSTTIME")->getEnabled());
    EXPECT_FALSE(d->hasWifiModule());
}

// Register 1602 gives the number of alarm outputs: DO1 to DOn are enabled,
// each output's contact sense is read, and without outputs the alarm step
// is not read. A device reporting more outputs than the table's four keeps
// DO1-DO4 and reads four contact states.
TEST_F(GutilAgainstSlave, AlarmOutputsFromRegister1602) {
    const struct {
        unsigned outputs;
        int contactReads;
        bool enabled[4];
    } cases[] = {{0, 0, {false, false, false, false}},
                 {2, 2, {true, true, false, false}},
                 {6, 4, {true, true, true, true}}};
    for (const auto& c : cases) {
        GutilFixture fixture;
        fixture.outputs = c.outputs;
        startSlave(fixture);
        auto d = makeDriver();
        cycle(*d);
        EXPECT_EQ(1, d->getStatus()) << c.outputs;
        int contactReads = 0, alarmReads = 0;
        for (const std::string& r : reads()) {
            contactReads += r.find("count 6") != std::string::npos ? 1 : 0;
            alarmReads += r == "fc 4 addr 20001 count 1" ? 1 : 0;
        }
        EXPECT_EQ(c.contactReads, contactReads) << c.outputs;
        EXPECT_EQ(c.outputs > 0 ? 1 : 0, alarmReads) << c.outputs;
        EXPECT_EQ(c.outputs > 0, d->getHasAlarms()) << c.outputs;
        for (int n = 0; n < 4; ++n) {
            const std::wstring name = L"DO" + std::to_wstring(n + 1);
            EXPECT_EQ(c.enabled[n], d->findVariable(name.c_str())->getEnabled()) << c.outputs << " " << n;
        }
        EXPECT_EQ(static_cast<int>(c.outputs), d->getAlarmCount());
        EXPECT_EQ(c.outputs > 0 ? 1 : 0, d->getAlarmContactNC(0)) << c.outputs;
    }
}

// Of a phase's three energy reads, the totals and tariff 1 are passed over
// when the device does not answer them; the tariff 2 read is tried again
// until it is answered.
TEST_F(GutilAgainstSlave, PhaseEnergyReadsTheDeviceLacks) {
    GutilFixture fixture;
    fixture.absentRegister = 5120;
    startSlave(fixture);
    auto d = makeDriver();
    cycle(*d);
    EXPECT_EQ(1, d->getStatus());
    EXPECT_FALSE(hasValue(*d, L"AE1T1"));
    EXPECT_NEAR(10.0, value(*d, L"AE1"), 1e-9);
    EXPECT_NEAR(12.0, value(*d, L"AE1T2"), 1e-9);
    EXPECT_TRUE(hasValue(*d, L"RCOSTT1"));

    fixture.absentRegister = 5152;
    startSlave(fixture);
    auto lacking = makeDriver();
    for (int i = 0; i < 40; ++i)
        lacking->pollStep(&line);
    EXPECT_EQ(34, lacking->getStatus());
    EXPECT_FALSE(hasValue(*lacking, L"ARM1V1"));
}

// Another model (code or model byte) is status 66; a read that fails during
// identification leaves the device unidentified for the next call.
TEST_F(GutilAgainstSlave, IdentificationFailures) {
    const struct {
        uint32_t model;
        unsigned modelByte;
    } others[] = {{838, 1}, {837, 2}};
    for (const auto& o : others) {
        GutilFixture fixture;
        fixture.model = o.model;
        fixture.modelByte = o.modelByte;
        startSlave(fixture);
        auto d = makeDriver();
        EXPECT_EQ(1, cycle(*d)) << o.model;
        EXPECT_EQ(66, d->getStatus()) << o.model;
        EXPECT_TRUE(d->needsIdentification());
    }
    for (int absent : {11014, 10060, 11108}) {
        GutilFixture fixture;
        fixture.absentRegister = absent;
        startSlave(fixture);
        auto d = makeDriver();
        EXPECT_EQ(1, d->pollStep(&line)) << absent;
        EXPECT_TRUE(d->needsIdentification()) << absent;
        EXPECT_EQ(1, d->getErrorCount()) << absent;
        EXPECT_FALSE(hasValue(*d, L"VI1")) << absent;
    }
}

// Signed powers split by their sign (power factors by the sign of the
// active power); the maxima and minima of each sign resolved from the
// device's maxima and minima blocks; a negative total power of a
// two-quadrant device ends the cycle with status 130; the quadrant nibble;
// a maxima block without maxima is passed over and the cycle goes on.
TEST_F(GutilAgainstSlave, SignsExtremesAndStatus) {
    startSlave(GutilFixture());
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
    // 2 generating: -2 kW in the maxima block and -5 kW in the minima
    // block, so its generated maximum is 5 and minimum 2.
    EXPECT_NEAR(5.0, value(*d, L"APMX1"), 1e-9);
    EXPECT_NEAR(1.0, value(*d, L"APMN1"), 1e-9);
    EXPECT_NEAR(5.0, value(*d, L"NAPMX2"), 1e-9);
    EXPECT_NEAR(2.0, value(*d, L"NAPMN2"), 1e-9);
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"APMX2"));
    EXPECT_NEAR(0.96, value(*d, L"NPFMX2"), 1e-9);
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"PFMX2"));

    const struct {
        int32_t totalPower;
        unsigned twoQuadrants;
        unsigned quadrant;
        int status;
        double quadrantValue;
    } cases[] = {{-6000, 1, 5, 130, 1},
                 {-6000, 0, 9, 1, 2},
                 {6000, 1, 6, 1, 3},
                 {6000, 0, 0x2A, 1, 4},
                 {6000, 0, 7, 1, 0}};
    for (const auto& c : cases) {
        GutilFixture fixture;
        fixture.totalPower = c.totalPower;
        fixture.twoQuadrants = c.twoQuadrants;
        fixture.quadrant = c.quadrant;
        startSlave(fixture);
        auto q = makeDriver();
        cycle(*q);
        EXPECT_EQ(c.status, q->getStatus()) << c.totalPower << " " << c.quadrant;
        EXPECT_DOUBLE_EQ(c.quadrantValue, value(*q, L"QUADRANT")) << c.quadrant;
        EXPECT_NEAR(c.totalPower < 0 ? 6.0 : 0.0, value(*q, L"NAPI"), 1e-9);
    }

    GutilFixture none;
    none.noMaxima = true;
    startSlave(none);
    auto early = makeDriver();
    cycle(*early);
    EXPECT_EQ(1, early->getStatus());
    EXPECT_FALSE(hasValue(*early, L"VMX1"));
    EXPECT_TRUE(hasValue(*early, L"VMN1"));
    EXPECT_TRUE(hasValue(*early, L"TIMET1"));
}

// Answers one byte short of what they announce are never decoded.
TEST_F(GutilAgainstSlave, AShortAnswerIsNeverDecoded) {
    startSlave(GutilFixture());
    auto d = makeDriver();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    const size_t variables = d->getVariables()->variableCount();
    startSlave(GutilFixture(), {"--mode", "shortpoll"});
    for (int i = 0; i < 6; ++i)
        d->pollStep(&line);
    EXPECT_NEAR(231.0, value(*d, L"VI1"), 1e-9);
    EXPECT_EQ(34, d->getStatus());
    // The three-phase current demand the device reports has no variable
    // in the table, and none was added for it.
    EXPECT_EQ(variables, d->getVariables()->variableCount());
    EXPECT_EQ(nullptr, d->findVariable(L"MDAI"));
}

// One record per store period in "DrvGUTIL" with the model's header items;
// each demand variable stores the larger of the present demand and the
// device's maximum. The next poll resets the device's maxima and minima
// (coil 2120) and its demand maxima (coil 2131) before it reads.
TEST_F(GutilAgainstSlave, RecordsDemandPeaksAndResets) {
    startSlave(GutilFixture());
    auto d = makeDriver();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    const XCDateTime due = d->getNextStoreTime();
    d->onStoreTick(due);
    EXPECT_TRUE(d->isResetMaxMinPending());
    EXPECT_TRUE(d->isResetMaxDemandPending());
    wchar_t path[1024];
    d->getDataFilePath(path, 1024, due, 0);
    std::string host;
    ASSERT_TRUE(widePathToHost(XCWString(path), host));
    const std::string dump = stdDump(host);
    EXPECT_NE(std::string::npos, dump.find("name DrvGUTIL\n")) << dump.substr(0, 400);
    EXPECT_NE(std::string::npos, dump.find("version Alpha\n")) << dump.substr(0, 400);
    for (const char* item : {"header 2140 -1\n", "header 2141 -3\n", "header 2133 1\n", "header 2188 1\n",
                             "header 2189 -3\n", "header 21ef -3\n", "header 5136 10\n"})
        EXPECT_NE(std::string::npos, dump.find(item)) << item;
    // In the file's units: P present 1.5 kW, maximum 2.5; S present 3.0,
    // maximum 2.0; I2 present 4.1 A, maximum 3.0; capacitive: generated
    // present 0.8, maximum 1.0.
    EXPECT_EQ("2500.0", storedValue(dump, *d, L"MDAPI"));
    EXPECT_EQ("3000.0", storedValue(dump, *d, L"MDVAI"));
    EXPECT_EQ("4100.0", storedValue(dump, *d, L"MDAI2"));
    EXPECT_EQ("1.0", storedValue(dump, *d, L"NMDCPI"));
    EXPECT_EQ(0.0, d->getDemandPeak(packStructuredCode(0, 4, 0, 0, 0, 0, 0, 35)));

    std::remove(log.c_str());
    d->pollStep(&line);
    const std::vector<std::string> sent = requests("fc ");
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ("fc 5 addr 2120 count 1", sent[0]);
    EXPECT_EQ("fc 5 addr 2131 count 1", sent[1]);
    EXPECT_EQ("fc 4 addr 4096 count 70", sent.back());
    EXPECT_FALSE(d->isResetMaxMinPending());
    EXPECT_FALSE(d->isResetMaxDemandPending());
}

// Forced values: the ratios rounded to ten-thousandths (0.29 is 2900, not
// the 2899 of a truncation), the reset commands on their coils, RSTTIME on
// coils 2103 and 2106; a command the device refuses keeps its forced value
// and is sent again whole.
TEST_F(GutilAgainstSlave, ForcedValuesAndCommands) {
    startSlave(GutilFixture(), {"--refuse", "5:2106=1"});
    auto d = makeDriver();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    const struct {
        const wchar_t* name;
        double forced;
        std::vector<std::string> written;
    } cases[] = {
        {L"RCOSTT1", 0.29, {"set 16 addr 10028 values 2900"}},
        {L"NRCOSTT2", 0.57, {"set 16 addr 10033 values 5700"}},
        {L"RKGCO2T2", 0.1234, {"set 16 addr 10021 values 1234"}},
        {L"NRKGCO2T1", 1, {"set 16 addr 10024 values 10000"}},
        {L"RSTENERGY", 1, {"set 5 addr 2164 values 1"}},
        {L"RSTMAXDEMAND", 1, {"set 5 addr 2130 values 1"}},
        {L"RSTMAXDEMAND", 0, {}},
    };
    for (const auto& c : cases) {
        std::remove(log.c_str());
        XCVSVariable* v = d->findVariable(c.name);
        ASSERT_TRUE(v);
        ASSERT_TRUE(d->forceVariable(v, gutilNumber(c.forced))) << c.forced;
        EXPECT_EQ(0, d->writeForcedValues(&line));
        EXPECT_EQ(c.written, writes()) << c.forced;
        EXPECT_FALSE(v->hasForcedValue());
    }
    // The alarm outputs are not forceable.
    EXPECT_FALSE(d->forceVariable(d->findVariable(L"DO1"), gutilNumber(1)));

    XCVSVariable* time = d->findVariable(L"RSTTIME");
    ASSERT_TRUE(d->forceVariable(time, gutilNumber(1)));
    for (int call = 0; call < 2; ++call) {
        std::remove(log.c_str());
        EXPECT_EQ(-1, d->writeForcedValues(&line));
        EXPECT_EQ((std::vector<std::string>{"fc 5 addr 2103 count 1", "fc 5 addr 2106 count 1"}),
                  requests("fc 5"));
        EXPECT_TRUE(time->hasForcedValue());
        EXPECT_TRUE(d->isWritePending());
    }
}

// Requests: the command coils after the identity check (57: coil 2106 only
// once 2103 was taken); 31 answers 4100 without traffic; 62 is not
// handled; the speed codes.
TEST_F(GutilAgainstSlave, RequestsAndSpeeds) {
    startSlave(GutilFixture());
    auto d = makeDriver();
    XmlDocument doc;
    const struct {
        int type;
        int result;
        std::vector<std::string> written;
    } commands[] = {{4, 0, {"set 5 addr 2130 values 1"}},
                    {14, 0, {"set 5 addr 2164 values 1"}},
                    {57, 0, {"set 5 addr 2103 values 1", "set 5 addr 2106 values 1"}},
                    {31, XCDriver::REQUEST_NO_ANSWER, {}},
                    {62, XCDriver::REQUEST_UNSUPPORTED, {}}};
    for (const auto& c : commands) {
        std::remove(log.c_str());
        EXPECT_EQ(c.result, d->deviceRequest(&line, c.type, nullptr, &doc)) << c.type;
        EXPECT_EQ(c.written, writes()) << c.type;
        if (c.type == 31) {
            EXPECT_TRUE(requests().empty());
        }
    }
    startSlave(GutilFixture(), {"--refuse", "5:2103=1"});
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, d->deviceRequest(&line, 57, nullptr, &doc));
    EXPECT_EQ(std::vector<std::string>{"fc 5 addr 2103 count 1"}, requests("fc 5"));
    GutilFixture other;
    other.model = 838;
    startSlave(other);
    EXPECT_EQ(XCDriver::REQUEST_OTHER_DEVICE, d->deviceRequest(&line, 4, nullptr, &doc));
    EXPECT_TRUE(writes().empty());

    startSlave(GutilFixture());
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 0, 15));
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 10050 values 0,1,2,0,0,0", "set 5 addr 2000 values 1"}),
              writes());
    std::remove(log.c_str());
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 0, 0));
    EXPECT_EQ(std::vector<std::string>{"fc 4 addr 10050 count 6"}, requests());
    std::remove(log.c_str());
    EXPECT_EQ(0, d->setDeviceBaudRate(&line, 0, 4097));
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(d->isBaudRateSupported(15));
    EXPECT_FALSE(d->isBaudRateSupported(12));
}

// The set-up document: it says whether a password is set, never the
// password; the version with two digits after the point; it passes
// xmllint. Written back without "changed" marks only coil 2000 goes out; a
// value its register cannot hold refuses the whole document (4608) before
// anything is written; changed sections go to their registers and read
// back the same from a device that keeps them.
TEST_F(GutilAgainstSlave, SetupDocumentRoundTrip) {
    startSlave(GutilFixture(), {"--one-bank"});
    auto d = makeDriver();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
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
    EXPECT_EQ(std::string::npos, narrow.find("firmwareModESP32")) << narrow;
    EXPECT_EQ("T", text(doc, L"information/hasPassword"));
    EXPECT_EQ("V1.05", text(doc, L"information/version"));
    EXPECT_EQ("400Vac", text(doc, L"information/Alim"));
    EXPECT_EQ("RS485 Modbus", text(doc, L"information/comms"));
    EXPECT_EQ("In/5", text(doc, L"information/currentInput"));
    EXPECT_EQ("LIZO", text(doc, L"information/model"));
    EXPECT_EQ("3", text(doc, L"information/hasAlarm"));
    EXPECT_EQ("1000", text(doc, L"setup/transformationRelation/primaryVoltage"));
    EXPECT_EQ("5", text(doc, L"setup/transformationRelation/secondaryCurrent"));
    EXPECT_EQ("5700", text(doc, L"setup/ratioCost/consumed/tariff2"));
    EXPECT_EQ("15", text(doc, L"setup/maxDemand/period"));
    EXPECT_EQ("RMS", text(doc, L"setup/thd"));
    EXPECT_EQ("-11", text(doc, L"setup/alarms/alarm?num=1?/min"));
    EXPECT_EQ("NC", text(doc, L"setup/alarms/alarm?num=0?/contactState"));
    EXPECT_EQ("T", text(doc, L"setup/alarms/alarm?num=1?/pulseSetupAllowed"));
    EXPECT_EQ("3W-ARON", text(doc, L"setup/installationType"));
    EXPECT_EQ("Yes", text(doc, L"setup/showHarmonics"));
    EXPECT_EQ("NONE", text(doc, L"setup/channels/current?num=2?/phase"));
    EXPECT_EQ("L2", text(doc, L"setup/channels/voltage?num=1?/phase"));
    EXPECT_EQ("T", text(doc, L"setup/channels/invertPhase3"));

    std::remove(log.c_str());
    EXPECT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    EXPECT_EQ(std::vector<std::string>{"set 5 addr 2000 values 1"}, writes());

    XmlNode* ratios = doc.getRoot()->findNode(L"setup/transformationRelation");
    ratios->setAttribute(L"changed", L"T");
    for (const wchar_t* tooWide : {L"70000", L"-1", L"5x"}) {
        ratios->setChildText(L"primaryCurrent", tooWide);
        std::remove(log.c_str());
        EXPECT_EQ(XCDriverDeviceGUTIL::REQUEST_BAD_DOCUMENT, d->deviceRequest(&line, 2, nullptr, &doc));
        EXPECT_TRUE(writes().empty());
    }
    ratios->setChildText(L"primaryCurrent", L"200");
    XmlNode* alarm = doc.getRoot()->findNode(L"setup/alarms/alarm?num=1?");
    alarm->setAttribute(L"changed", L"T");
    alarm->setChildText(L"min", L"-20");
    alarm->setChildText(L"contactState", L"NC");
    alarm->setChildText(L"pulseWidth", L"70000");
    EXPECT_EQ(XCDriverDeviceGUTIL::REQUEST_BAD_DOCUMENT, d->deviceRequest(&line, 2, nullptr, &doc));
    alarm->setChildText(L"pulseWidth", L"50");
    XmlNode* channels = doc.getRoot()->findNode(L"setup/channels");
    channels->setAttribute(L"changed", L"T");
    channels->findNode(L"current?num=2?")->setChildText(L"phase", L"L3");
    channels->setChildText(L"invertPhase3", L"F");
    channels->setChildText(L"invertPhase1", L"T");
    XmlNode* password = doc.getRoot()->findNode(L"information")->addChild(L"password");
    wchar_t scrambled[128] = L"4321";
    ASSERT_GT(scrambleToHexText(scrambled, 128), 0);
    password->setText(scrambled);
    password->setAttribute(L"changed", L"T");
    doc.getRoot()->findNode(L"setup/installationType")->setAttribute(L"changed", L"T");
    doc.getRoot()->findNode(L"setup/installationType")->setText(L"2W-1Ph");
    std::remove(log.c_str());
    EXPECT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    const unsigned word = 0u | (1u << 2) | (2u << 4) | (0u << 6) | (1u << 8) | (2u << 10) | (1u << 12);
    const std::vector<std::string> expected = {"set 16 addr 11120 values 4321,1",
                                               "set 16 addr 10000 values 0,1000,400,200,1",
                                               "set 16 addr 11010 values 0,2501,65535,65516,7,3,2,1,4,1",
                                               "set 16 addr 11050 values 0,2505,50",
                                               "set 16 addr 11100 values 5",
                                               "set 16 addr 3010 values " + std::to_string(word),
                                               "set 5 addr 2000 values 1"};
    EXPECT_EQ(expected, writes());
    EXPECT_EQ(1, d->getAlarmContactNC(1));

    XmlDocument again;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &again));
    EXPECT_EQ("L3", text(again, L"setup/channels/current?num=2?/phase"));
    EXPECT_EQ("T", text(again, L"setup/channels/invertPhase1"));
    EXPECT_EQ("F", text(again, L"setup/channels/invertPhase3"));
    EXPECT_EQ("-20", text(again, L"setup/alarms/alarm?num=1?/min"));
    EXPECT_EQ("NC", text(again, L"setup/alarms/alarm?num=1?/contactState"));
    EXPECT_EQ("50", text(again, L"setup/alarms/alarm?num=1?/pulseWidth"));
    EXPECT_EQ("2W-1Ph", text(again, L"setup/installationType"));
    EXPECT_EQ("200", text(again, L"setup/transformationRelation/primaryCurrent"));

    // Without "canSetupSecondaryCurrent" the device's own secondary current
    // is read and written back, whatever the document says.
    XmlNode* info = again.getRoot()->findNode(L"information");
    info->setChildText(L"canSetupSecondaryCurrent", L"F");
    XmlNode* relation = again.getRoot()->findNode(L"setup/transformationRelation");
    relation->setAttribute(L"changed", L"T");
    relation->setChildText(L"secondaryCurrent", L"1");
    std::remove(log.c_str());
    EXPECT_EQ(0, d->deviceRequest(&line, 2, nullptr, &again));
    EXPECT_EQ(
        (std::vector<std::string>{"set 16 addr 10000 values 0,1000,400,200,1", "set 5 addr 2000 values 1"}),
        writes());
    const std::vector<std::string> sent = reads();
    EXPECT_NE(sent.end(), std::find(sent.begin(), sent.end(), "fc 4 addr 10000 count 5"));

    // Only the quadrants changed: one register, coil 2000, and the next
    // poll identifies the device again.
    XmlDocument quadrants;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &quadrants));
    d->pollStep(&line);
    ASSERT_FALSE(d->needsIdentification());
    XmlNode* mode = quadrants.getRoot()->findNode(L"setup/quadrants");
    mode->setAttribute(L"changed", L"T");
    mode->setText(L"2Q");
    std::remove(log.c_str());
    EXPECT_EQ(0, d->deviceRequest(&line, 2, nullptr, &quadrants));
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 11108 values 1", "set 5 addr 2000 values 1"}), writes());
    EXPECT_TRUE(d->needsIdentification());
    cycle(*d);
    EXPECT_FALSE(d->getFourQuadrants());
}

// "LIZOTCP": the analyser with its communication module, reached over
// Modbus/TCP, polls the same registers and keeps its Wi-Fi reset, which the
// serial "LIZO" disables; its set-up document shows the module's firmware.
TEST(GutilOverTcp, PollsTheFixtureAndKeepsTheWifiReset) {
    ScratchFolder folder;
    const std::string log = folder.path() + "/requests.log";
    std::vector<std::string> args = {"--tcp"};
    for (const std::string& a : GutilFixture().args(log))
        args.push_back(a);
    std::unique_ptr<PeerProcess> peer;
    const int port = startSlave(peer, args);
    ASSERT_GT(port, 0);
    const DriverTypeRegistration* registration = modelRegistry().byName("LIZOTCP");
    ASSERT_TRUE(registration && registration->firstLevel.create);
    std::unique_ptr<XCDriverContainer> container(
        dynamic_cast<XCDriverContainer*>(registration->firstLevel.create(registration->firstLevel.variant)));
    ASSERT_TRUE(container);
    const std::string xml =
        "<device><id>C1</id><name>Lizo</name><driver>LIZOTCP</driver><stNum>1</stNum>"
        "<type>ModbusTCP</type><address>127.0.0.1</address><socket>" +
        std::to_string(port) +
        "</socket><socketCfg>0</socketCfg><timeOut>1000</timeOut><savePeriod>10</savePeriod>"
        "</device>";
    XmlDocument config;
    ASSERT_TRUE(config.parse(xml.c_str()));
    ASSERT_EQ(1, container->loadConfig(config.getRoot()));
    auto* gutil = dynamic_cast<XCDriverDeviceGUTIL*>(container->getDevice());
    ASSERT_TRUE(gutil);
    XCDriverConnection* line = container->getConnection();
    ASSERT_TRUE(line);
    ASSERT_EQ(1, line->open());
    gutil->start();
    int calls = 1;
    while (calls < 80 && gutil->pollStep(line) == 1)
        ++calls;
    EXPECT_EQ(1, gutil->getStatus());
    double v = 0;
    ASSERT_TRUE(gutil->findVariable(L"VI1"));
    gutil->findVariable(L"VI1")->getValueDouble(v);
    EXPECT_NEAR(231.0, v, 1e-9);
    EXPECT_TRUE(gutil->hasWifiModule());
    EXPECT_TRUE(gutil->findVariable(L"RSTWIFI")->getEnabled());
    XmlDocument setup;
    EXPECT_EQ(0, gutil->deviceRequest(line, 1, nullptr, &setup));
    XCWString firmware;
    setup.getRoot()->getChildText(firmware, L"information/firmwareModESP32", L"");
    EXPECT_TRUE(firmware.equals(L"1234"));
    line->close();
}
