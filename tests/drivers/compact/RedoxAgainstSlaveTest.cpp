#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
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
    "fc 4 addr 0 count 70",     "fc 4 addr 262 count 70",   "fc 4 addr 356 count 70",  "fc 4 addr 70 count 12",
    "fc 4 addr 332 count 12",   "fc 4 addr 426 count 12",   "fc 4 addr 82 count 12",   "fc 4 addr 94 count 42",
    "fc 4 addr 136 count 42",   "fc 4 addr 178 count 42",   "fc 4 addr 220 count 42",  "fc 4 addr 2600 count 2",
    "fc 4 addr 2602 count 30",  "fc 4 addr 2632 count 2",   "fc 4 addr 2634 count 30", "fc 4 addr 2664 count 2",
    "fc 4 addr 2666 count 30",  "fc 4 addr 2696 count 2",   "fc 4 addr 2698 count 30", "fc 4 addr 2728 count 2",
    "fc 4 addr 2730 count 30",  "fc 4 addr 2760 count 2",   "fc 4 addr 2762 count 30", "fc 4 addr 20001 count 1",
    "fc 4 addr 2001 count 1",   "fc 4 addr 20000 count 1",  "fc 4 addr 10020 count 3", "fc 4 addr 10024 count 3",
    "fc 4 addr 10028 count 3",  "fc 4 addr 10032 count 3",  "fc 4 addr 512 count 4"};

class RedoxAgainstSlave : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ready());
        data.reset(new DataFolder());
        log = logFolder.path() + "/requests.log";
        static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
        line.setTimeOut(200);
        ASSERT_EQ(1, line.open());
    }
    void TearDown() override {
        line.close();
        slave.reset();
    }
    void startSlave(const RedoxFixture& fixture, const std::vector<std::string>& extra = {}) {
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu", pty.slaveEnd()};
        for (const std::string& a : fixture.args(log))
            args.push_back(a);
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    std::unique_ptr<XCDriverDeviceREDOX> makeDriver() {
        const DriverTypeRegistration* registration = modelRegistry().byName("REDOX");
        EXPECT_TRUE(registration && registration->device.create);
        std::unique_ptr<XCDriverDeviceREDOX> d(
            static_cast<XCDriverDeviceREDOX*>(registration->device.create(registration->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"R1");
        e->setChildText(L"name", L"REDOX1");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"10");
        EXPECT_EQ(1, d->loadConfig(e));
        d->start();
        return d;
    }
    // Polls one whole cycle; the number of calls.
    int cycle(XCDriverDeviceREDOX& d) {
        int calls = 1;
        while (calls < 60 && d.pollStep(&line) == 1)
            ++calls;
        return calls;
    }
    std::vector<std::string> requests(const char* prefix = "") {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if ((l.compare(0, 3, "fc ") == 0 || l.compare(0, 4, "set ") == 0) &&
                l.compare(0, std::char_traits<char>::length(prefix), prefix) == 0)
                out.push_back(l);
        return out;
    }
    std::vector<std::string> writes() { return requests("set "); }
    std::vector<std::string> reads() { return requests("fc "); }
    double value(XCDriverDeviceREDOX& d, const wchar_t* name) {
        double v = -1;
        XCVSVariable* var = d.findVariable(name);
        EXPECT_TRUE(var) << "no variable";
        if (var)
            var->getValueDouble(v);
        return v;
    }
    bool hasValue(XCDriverDeviceREDOX& d, const wchar_t* name) {
        XCVSVariable* var = d.findVariable(name);
        return var && var->getValueStatus() != 0;
    }
    static std::string text(const XmlDocument& doc, const wchar_t* path) {
        XCWString t;
        doc.getRoot()->getChildText(t, path, L"(none)");
        XCString narrow;
        wideToUtf8(narrow, t);
        return narrow.data();
    }

    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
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
    std::vector<std::string> expected = {"fc 4 addr 1400 count 2",  "fc 1 addr 10000 count 96",
                                         "fc 4 addr 11000 count 10", "fc 4 addr 11010 count 10",
                                         "fc 4 addr 11020 count 10", "fc 4 addr 11030 count 10",
                                         "fc 4 addr 1500 count 2",   "fc 4 addr 11142 count 1",
                                         "fc 16 addr 11142 count 1", "fc 4 addr 10100 count 1",
                                         "fc 4 addr 10060 count 2",  "fc 4 addr 11110 count 2",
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
        {"sliding window", 0, {0, 0}, false, 3, "4.10", 3, {}, {"fc 4 addr 344 count 12", "fc 4 addr 516 count 4"}},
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
