#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "RopodSlaveFixture.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/regulators/XCDriverDeviceROPOD.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSVariable.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"

// The ROPOD regulator polled and set up against a pymodbus slave holding a
// ROPOD fixture on a pty pair; the slave's request log shows what went on
// the wire.

namespace {

// The first register of each read of the regulator's cycle, as the device
// documents them.
const int kRopodStepAddress[41] = {0,    52,   124,  1026, 1092, 1024, 1090, 1048, 1114, 1180, 1246,
                                   1046, 1112, 1178, 1244, 1070, 1136, 1202, 1268, 1068, 1134, 1200,
                                   1266, 512,  564,  636,  1156, 1222, 1158, 1224, 768,  820,  1536,
                                   1541, 4437, 4464, 1552, 4428, 4368, 1568, 1573};

class RopodAgainstSlave : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ready());
        data.reset(new DataFolder());
        log = logFolder.path() + "/requests.log";
        static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
        line.setTimeOut(300);
        ASSERT_EQ(1, line.open());
    }
    void TearDown() override {
        line.close();
        slave.reset();
    }
    void startSlave(const RopodFixture& fixture) {
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu", pty.slaveEnd()};
        for (const std::string& a : fixture.args(log))
            args.push_back(a);
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    std::unique_ptr<XCDriverDeviceROPOD> makeDriver() {
        const DriverTypeRegistration* type = modelRegistry().byName("ROPOD");
        EXPECT_TRUE(type && type->device.create);
        std::unique_ptr<XCDriverDeviceROPOD> d(
            static_cast<XCDriverDeviceROPOD*>(type->device.create(type->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"R1");
        e->setChildText(L"name", L"ROPOD1");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"10");
        EXPECT_EQ(1, d->loadConfig(e));
        d->start();
        return d;
    }
    // Polls one whole cycle (at most 80 calls).
    void cycle(XCDriverDeviceROPOD& d) {
        for (int calls = 0; calls < 80 && d.pollStep(&line) == 1; ++calls) {
        }
    }
    std::vector<std::string> requests() {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if (l.compare(0, 3, "fc ") == 0 || l.compare(0, 4, "set ") == 0)
                out.push_back(l);
        return out;
    }
    std::string requestText() {
        std::string all;
        for (const std::string& r : requests())
            all += r + "\n";
        return all;
    }
    double value(XCDriverDeviceROPOD& d, const wchar_t* name) {
        double v = -1;
        XCVSVariable* var = d.findVariable(name);
        EXPECT_TRUE(var) << "no variable";
        if (var)
            var->getValueDouble(v);
        return v;
    }
    bool enabled(XCDriverDeviceROPOD& d, const wchar_t* name) {
        XCVSVariable* var = d.findVariable(name);
        return var && var->getEnabled();
    }
    int request(XCDriverDeviceROPOD& d, int type, XmlDocument& document) {
        return d.deviceRequest(&line, type, nullptr, &document);
    }
    std::string text(XmlDocument& document, const wchar_t* path) {
        XCWString t;
        XmlNode* root = document.getRoot();
        if (!root)
            return "";
        root->getChildText(t, path, L"?");
        return std::string(t.data(), t.data() + t.length());
    }

    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
};

// Identification reads the firmware, the connection and the model; a
// cycle then reads the steps of the connection type, one read each, with
// the step registers sized by the step count.
TEST_F(RopodAgainstSlave, ReadsTheStepsOfItsConnectionAndStepCount) {
    struct Case {
        const char* name;
        unsigned connection, model;
        size_t reads;
        int steps;
    };
    const Case cases[] = {{"three phases, 14 steps", 0, 0x400, 41, 14},
                          {"phase-1 current only, 12 steps", 1, 0, 33, 12},
                          {"single phase, 6 steps", 2, 0x600, 25, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RopodFixture fixture;
        fixture.connectionType = c.connection;
        fixture.model = c.model;
        startSlave(fixture);
        auto d = makeDriver();
        cycle(*d);
        EXPECT_EQ(1, d->getStatus());
        EXPECT_EQ(c.steps, d->getStepCount());
        const std::vector<std::string> identification = {"fc 4 addr 4128 count 2", "fc 4 addr 4352 count 5",
                                                         "fc 4 addr 4144 count 4"};
        std::vector<std::string> r = requests();
        ASSERT_GE(r.size(), 3u);
        EXPECT_EQ(identification, std::vector<std::string>(r.begin(), r.begin() + 3));

        const size_t before = requests().size();
        cycle(*d);
        r = requests();
        std::vector<int> addresses;
        for (size_t i = before; i < r.size(); ++i) {
            int address = 0, count = 0;
            ASSERT_EQ(2, std::sscanf(r[i].c_str(), "fc 4 addr %d count %d", &address, &count)) << r[i];
            addresses.push_back(address);
            if (address == 4368) {
                EXPECT_EQ(c.steps, count);
            }
            if (address == 1573) {
                EXPECT_EQ(2 * c.steps, count);
            }
        }
        std::vector<int> expected;
        for (int step = 0; step < 41; ++step) {
            const bool phase23 = step >= 7 && step <= 22;
            if (phase23 && (c.connection == 2 || (c.connection == 1 && step % 2 == 0)))
                continue;
            expected.push_back(kRopodStepAddress[step]);
        }
        EXPECT_EQ(c.reads, expected.size());
        EXPECT_EQ(expected, addresses);
    }
}

TEST_F(RopodAgainstSlave, DecodesTheCycle) {
    RopodFixture fixture;
    fixture.registers[1552] = 0x0C00; // no alarm: bits 10 and 11, not 8 and 9
    fixture.registers[4428] = 3;      // alarm 18: exit and enable
    fixture.registers[4429] = 1;
    startSlave(fixture);
    auto d = makeDriver();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus()) << requestText();
    struct Expected {
        const wchar_t* name;
        double value;
    };
    const Expected values[] = {
        {L"VI1", 230.12},
        {L"AI1", 5.0},
        {L"API1", 1.5},
        {L"NAPI1", 0.0},
        {L"PFI1", 0.95},
        {L"COSI1", 0.98},
        {L"NPFI1", 0.0},
        // A negative active power puts the ratios and reactive powers on the
        // export side.
        {L"API2", 0.0},
        {L"NAPI2", 0.7},
        {L"NIPI2", 0.3},
        {L"IPI2", 0.0},
        {L"NPFI2", -0.91},
        {L"PFI2", 0.0},
        {L"VI2", 231.0},
        {L"AI2", 4.0},
        {L"VI3", 232.0},
        {L"API", 2.0},
        {L"HZI", 50.0},
        {L"AII", -10.0},
        {L"AE", 1234.567},
        // A step output is the weight of its bit.
        {L"DO1", 1.0},
        {L"DO2", 0.0},
        {L"DO3", 4.0},
        {L"ALARM", 0.0},
        {L"ALARM18", 1.0},
        {L"ALARM_ST18", 3.0},
        {L"ALARM_OUT18", 3.0},
        {L"NCC1", 70000.0},
        {L"CST1", 2.0},
    };
    for (const Expected& e : values)
        EXPECT_NEAR(e.value, value(*d, e.name), 1e-9) << std::string(e.name, e.name + wcslen(e.name));
    EXPECT_TRUE(enabled(*d, L"AI3"));
}

// Type 1 measures the phase-1 current only: the phases' own powers are not
// read, the three-phase block's are; type 2 reads phase 1 alone. The
// variables the connection does not measure are disabled.
TEST_F(RopodAgainstSlave, SinglePhaseConnections) {
    struct Case {
        unsigned connection;
        double api1, vi2, api;
        bool ai2, vi23, dvi2;
    };
    const Case cases[] = {{1, 0.0, 231.0, 2.0, false, true, true}, {2, 1.5, 0.0, 0.0, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connection);
        RopodFixture fixture;
        fixture.connectionType = c.connection;
        startSlave(fixture);
        auto d = makeDriver();
        cycle(*d);
        ASSERT_EQ(1, d->getStatus());
        EXPECT_NEAR(c.api1, value(*d, L"API1"), 1e-9);
        EXPECT_NEAR(230.12, value(*d, L"VI1"), 1e-9);
        EXPECT_NEAR(c.vi2, value(*d, L"VI2"), 1e-9);
        EXPECT_NEAR(c.api, value(*d, L"API"), 1e-9);
        EXPECT_EQ(c.ai2, enabled(*d, L"AI2"));
        EXPECT_FALSE(enabled(*d, L"AI"));
        EXPECT_FALSE(enabled(*d, L"ARM5A3MX"));
        EXPECT_EQ(c.vi23, enabled(*d, L"VI23"));
        EXPECT_EQ(c.dvi2, enabled(*d, L"DVI2"));
        EXPECT_EQ(c.dvi2, enabled(*d, L"ARMV2"));
        EXPECT_TRUE(enabled(*d, L"VI1"));
    }
}

// Every store tick asks for the maxima and minima reset: the next poll
// writes coil 544 before its read; a reset the device does not take is
// tried again and the read waits behind it.
TEST_F(RopodAgainstSlave, StoreTickResetsTheDeviceMaximaFirst) {
    RopodFixture fixture;
    fixture.extraArgs = {"--refuse-once", "5:544=1"};
    startSlave(fixture);
    auto d = makeDriver();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    // A tick within the store period (the cycle may have taken past the
    // period's end on a busy machine, so not the wall clock): no record is
    // due, and the device's reset comes first.
    XCDateTime within = d->getNextStoreTime();
    within -= XCTimeSpan(0, 0, 0, 1, 0, 0);
    d->onStoreTick(within);
    const size_t before = requests().size();
    EXPECT_EQ(1, d->pollStep(&line)); // refused: no read
    EXPECT_EQ(1, d->getErrorCount());
    EXPECT_EQ(1, d->pollStep(&line));
    const std::vector<std::string> r = requests();
    ASSERT_GE(r.size(), before + 4) << requestText();
    EXPECT_EQ("fc 5 addr 544 count 1", r[before]);
    EXPECT_EQ("fc 5 addr 544 count 1", r[before + 1]);
    EXPECT_EQ("set 5 addr 544 values 1", r[before + 2]);
    EXPECT_EQ("fc 4 addr 0 count 52", r[before + 3]);
    EXPECT_EQ(0, d->getErrorCount());
    // The cycle read before the reset still counts for the period's record.
    EXPECT_TRUE(d->hasNewData());
    // Taken: the next step reads without a reset.
    EXPECT_EQ(1, d->pollStep(&line));
    EXPECT_EQ("fc 4 addr 52 count 68", requests().back());
}

// The set-up document: the firmware text, the information fields (32-bit
// values unsigned, the step fields by the firmware), four cos phi targets
// and 18 alarms; whether a password is set, never the password.
TEST_F(RopodAgainstSlave, ReadsTheSetupDocument) {
    struct Case {
        uint32_t firmware;
        const char* version;
        const char* steps;
    };
    const Case cases[] = {{10000, "01.00.00", "12"}, {10203, "01.02.03", "30"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        RopodFixture fixture;
        fixture.firmware = c.firmware;
        fixture.registers[4384] = 4242;   // the set-up access code
        fixture.registers[4245] = 0xB2D0; // primary tension 3000000000
        fixture.registers[4246] = 0x5E00;
        fixture.registers[4390] = 7;  // backlight, shown x 10
        fixture.registers[4401] = 57; // cos phi target 1: 0.57
        fixture.registers[4405] = 1;
        fixture.registers[4410] = 12;
        fixture.registers[4411] = 30;
        fixture.registers[4425] = 150;    // alarm 6 current 1.50
        fixture.registers[4417] = 260;    // alarm 7 superior
        fixture.registers[4428] = 2;      // alarm 17 exit
        fixture.registers[4429] = 1;      // alarm 17 enable
        fixture.registers[4434] = 0xFFFF; // alarm 16 steps 4294967295
        fixture.registers[4435] = 0xFFFF;
        fixture.registers[4437 + 3] = 1; // alarm 3 enabled
        fixture.registers[4464 + 3] = 2; // its exit
        startSlave(fixture);
        auto d = makeDriver();
        XmlDocument doc;
        ASSERT_EQ(0, request(*d, 1, doc)) << requestText();
        EXPECT_EQ(c.version, text(doc, L"information/version"));
        EXPECT_EQ("T", text(doc, L"information/hasPassword"));
        XCString all;
        doc.toString(all, false);
        EXPECT_EQ(std::string::npos, std::string(all.data()).find("4242")) << all.data();
        EXPECT_EQ("?", text(doc, L"information/password"));
        EXPECT_EQ("220V, 14R", text(doc, L"information/model"));
        EXPECT_EQ("3000000000", text(doc, L"information/primaryTension"));
        EXPECT_EQ("70", text(doc, L"information/backlightDisplay"));
        EXPECT_EQ("0.57", text(doc, L"information/cosinus?id=1?/valueCosine"));
        EXPECT_EQ("1", text(doc, L"information/cosinus?id=1?/typeCosine"));
        EXPECT_EQ(c.steps, text(doc, L"information/steps"));
        int alarms = 0;
        for (int id = 0; id < 20; ++id)
            alarms += doc.getRoot()->findNodeFormat(L"alarms/alarmCfg?id=%d?", id) ? 1 : 0;
        EXPECT_EQ(18, alarms);
        EXPECT_EQ("1", text(doc, L"alarms/alarmCfg?id=3?/enable"));
        EXPECT_EQ("2", text(doc, L"alarms/alarmCfg?id=3?/exit"));
        EXPECT_EQ("1.50", text(doc, L"alarms/alarmCfg?id=6?/current"));
        EXPECT_EQ("260", text(doc, L"alarms/alarmCfg?id=7?/superior"));
        EXPECT_EQ("4294967295", text(doc, L"alarms/alarmCfg?id=16?/steps"));
        EXPECT_EQ("2", text(doc, L"alarms/alarmCfg?id=17?/exit"));
        EXPECT_EQ("1", text(doc, L"alarms/alarmCfg?id=17?/enable"));
    }
}

// A document read and sent back unchanged writes what was read; an edited
// cos phi target is sent rounded (0.57 as 57).
TEST_F(RopodAgainstSlave, WritesBackWhatWasRead) {
    RopodFixture fixture;
    for (int i = 0; i < 5; ++i)
        fixture.registers[4389 + i] = 10 + i;
    for (int i = 0; i < 8; ++i)
        fixture.registers[4400 + i] = 80 + i;
    for (int i = 0; i < 17; ++i) {
        fixture.registers[4437 + i] = i % 2;
        fixture.registers[4464 + i] = i % 3;
    }
    fixture.registers[4428] = 2;
    fixture.registers[4429] = 1;
    startSlave(fixture);
    auto d = makeDriver();
    XmlDocument doc;
    ASSERT_EQ(0, request(*d, 1, doc)) << requestText();
    ASSERT_EQ(0, request(*d, 2, doc)) << requestText();
    std::string writes;
    for (const std::string& r : requests())
        if (r.compare(0, 7, "set 16 ") == 0)
            writes += r + "\n";
    EXPECT_EQ("set 16 addr 4389 values 10,11,12,13,14\n"
              "set 16 addr 4400 values 80,81,82,83,84,85,86,87\n"
              "set 16 addr 4437 values 0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0\n"
              "set 16 addr 4464 values 0,1,2,0,1,2,0,1,2,0,1,2,0,1,2,0,1\n"
              "set 16 addr 4428 values 2,1\n",
              writes);

    doc.getRoot()->findNode(L"information/cosinus?id=2?")->setChildText(L"valueCosine", L"0.57");
    std::remove(log.c_str());
    ASSERT_EQ(0, request(*d, 2, doc));
    EXPECT_NE(std::string::npos, requestText().find("set 16 addr 4400 values 80,81,57,83,84,85,86,87"))
        << requestText();
}

// A document that lacks an element the writer needs, or holds a value its
// register cannot hold, is refused before anything is written.
TEST_F(RopodAgainstSlave, RefusesAnIncompleteDocumentBeforeAnyWrite) {
    startSlave(RopodFixture());
    auto d = makeDriver();
    XmlDocument read;
    ASSERT_EQ(0, request(*d, 1, read));
    XCString good;
    read.toString(good, false);
    struct Case {
        const char* name;
        const wchar_t* remove; // an element to take out
        const wchar_t* path;   // or an element to set
        const wchar_t* value;
    };
    const Case cases[] = {
        {"alarm 17 missing", L"alarms/alarmCfg?id=17?", nullptr, nullptr},
        {"a cos phi target missing", L"information/cosinus?id=0?", nullptr, nullptr},
        {"an exit missing", L"alarms/alarmCfg?id=4?/exit", nullptr, nullptr},
        {"no alarms", L"alarms", nullptr, nullptr},
        {"a word too large", nullptr, L"alarms/alarmCfg?id=2?/enable", L"70000"},
        {"not a number", nullptr, L"information/statusDisplay", L"abc"},
        {"negative", nullptr, L"information/cosinus?id=3?/typeCosine", L"-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmlDocument doc;
        ASSERT_TRUE(doc.parse(good.data()));
        if (c.remove) {
            XmlNode* gone = doc.getRoot()->findNode(c.remove);
            ASSERT_NE(nullptr, gone);
            doc.getRoot()->removeChild(gone);
        } else {
            doc.getRoot()->setChildText(c.path, c.value);
        }
        std::remove(log.c_str());
        EXPECT_EQ(XCDriverDeviceROPOD::REQUEST_BAD_DOCUMENT, request(*d, 2, doc));
        EXPECT_EQ(std::string::npos, requestText().find("set ")) << requestText();
    }
}

// The counter resets are single coils; the station change with the speed
// kept writes the station register alone, a speed change the speed
// register first.
TEST_F(RopodAgainstSlave, CommandsStationAndSpeed) {
    RopodFixture fixture;
    fixture.registers[4209] = 1;
    fixture.registers[4210] = 0; // 9600 baud
    startSlave(fixture);
    auto d = makeDriver();
    XmlDocument none;
    EXPECT_EQ(0, request(*d, 14, none));
    EXPECT_EQ(0, request(*d, 23, none));
    std::string r = requestText();
    EXPECT_NE(std::string::npos, r.find("set 5 addr 560 values 1")) << r;
    EXPECT_NE(std::string::npos, r.find("set 5 addr 592 values 1")) << r;

    struct Case {
        int station, speed, result;
        const char* writes;
    };
    const Case cases[] = {{7, 0, 1, "set 16 addr 4209 values 7\n"},
                          {0, 13, 1, ""},
                          {0, 14, 1, "set 16 addr 4210 values 1\nset 16 addr 4209 values 1\n"},
                          {5, 15, 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.station) + " " + std::to_string(c.speed));
        std::remove(log.c_str());
        EXPECT_EQ(c.result, d->setDeviceBaudRate(&line, c.station, c.speed));
        std::string writes;
        for (const std::string& w : requests())
            if (w.compare(0, 4, "set ") == 0)
                writes += w + "\n";
        EXPECT_EQ(c.writes, writes);
    }
}

// A device of another kind at the station (without the regulator's
// firmware and model registers) gets no set-up write and no command.
TEST_F(RopodAgainstSlave, AnotherDeviceGetsNoWrites) {
    RopodFixture fixture;
    fixture.extraArgs = {"--absent", "4:4144=4"};
    startSlave(fixture);
    auto d = makeDriver();
    XmlDocument doc;
    doc.createRoot(L"deviceCfg");
    for (int type : {1, 2, 14, 23})
        EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, request(*d, type, doc)) << type;
    EXPECT_EQ(std::string::npos, requestText().find("set ")) << requestText();
    EXPECT_EQ(XCDriver::REQUEST_UNSUPPORTED, request(*d, 9, doc));
}

} // namespace
