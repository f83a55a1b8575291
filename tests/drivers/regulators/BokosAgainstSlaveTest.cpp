#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "BokosSlaveFixture.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/regulators/XCDriverDeviceBOKOS.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSVariable.h"
#include "support/ScratchFolder.h"

// The BOKOS regulator polled against a pymodbus slave holding a BOKOS
// fixture on a pty pair; the slave's request log shows what went on the
// wire.

namespace {

// The first register of each read step of the regulator's cycle, as the
// device documents them.
const int kStepAddress[56] = {0,    54,   512,  620,  1024, 2560, 2624, 2688, 2816, 2880, 2944, 3072,
                              3136, 3200, 2562, 2626, 2690, 2818, 2882, 2946, 3074, 3138, 3202, 1536,
                              6144, 6160, 6176, 6192, 6208, 6224, 6240, 6256, 6272, 6288, 6336, 5936,
                              5888, 5898, 6400, 6416, 6432, 6448, 6464, 6480, 6496, 6512, 6528, 6392,
                              336,  848,  6560, 6568, 8192, 8240, 6629, 6624};

class BokosAgainstSlave : public ::testing::Test {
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
    void startSlave(const BokosFixture& fixture, const std::string& mode = "good") {
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu", pty.slaveEnd(), "--mode", mode};
        for (const std::string& a : fixture.args(log))
            args.push_back(a);
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    std::unique_ptr<XCDriverDeviceBOKOS> makeDriver() {
        const DriverTypeRegistration* type = modelRegistry().byName("BOKOS");
        EXPECT_TRUE(type && type->device.create);
        std::unique_ptr<XCDriverDeviceBOKOS> d(
            static_cast<XCDriverDeviceBOKOS*>(type->device.create(type->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"B1");
        e->setChildText(L"name", L"BOKOS1");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"10");
        EXPECT_EQ(1, d->loadConfig(e));
        d->start();
        return d;
    }
    // Polls one whole cycle (at most 80 calls); the number of calls that
    // asked to be called again.
    int cycle(XCDriverDeviceBOKOS& d) {
        int calls = 0;
        while (calls < 80 && d.pollStep(&line) == 1)
            ++calls;
        return calls;
    }
    std::vector<std::string> requests() {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if (l.compare(0, 3, "fc ") == 0 || l.compare(0, 4, "set ") == 0)
                out.push_back(l);
        return out;
    }
    // The first registers of the function-4 reads from the index on.
    std::vector<int> readAddresses(size_t from) {
        std::vector<int> out;
        const std::vector<std::string> r = requests();
        for (size_t i = from; i < r.size(); ++i) {
            int address = 0, count = 0;
            if (std::sscanf(r[i].c_str(), "fc 4 addr %d count %d", &address, &count) == 2)
                out.push_back(address);
        }
        return out;
    }
    double value(XCDriverDeviceBOKOS& d, const wchar_t* name) {
        double v = -1;
        XCVSVariable* var = d.findVariable(name);
        EXPECT_TRUE(var) << "no variable";
        if (var)
            var->getValueDouble(v);
        return v;
    }

    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
};

TEST_F(BokosAgainstSlave, IdentifiesVariantNineAndDecodesTheCycle) {
    startSlave(BokosFixture());
    auto d = makeDriver();
    cycle(*d);
    EXPECT_EQ(1, d->getStatus());
    EXPECT_EQ(9, d->getVariantCode());
    EXPECT_EQ(235, d->getFirmwareVersion());
    EXPECT_TRUE(d->isCapacitorCurrentMeasured());
    EXPECT_TRUE(d->isLeakageCurrentMeasured());

    // Identification: identity, firmware, variant, the measured currents,
    // nine alarm blocks, leakage and lost-current alarms, the clock (in
    // time: not written).
    std::vector<std::string> expected = {"fc 4 addr 12336 count 20", "fc 4 addr 12304 count 1",
                                         "fc 4 addr 12368 count 1", "fc 4 addr 12688 count 1",
                                         "fc 4 addr 6576 count 1"};
    for (int i = 0; i < 9; ++i)
        expected.push_back("fc 4 addr " + std::to_string(12800 + 16 * i) + " count 10");
    expected.push_back("fc 4 addr 12944 count 10");
    expected.push_back("fc 4 addr 12960 count 10");
    expected.push_back("fc 4 addr 12448 count 6");
    const std::vector<std::string> r = requests();
    ASSERT_GE(r.size(), expected.size());
    EXPECT_EQ(expected, std::vector<std::string>(r.begin(), r.begin() + expected.size()));

    EXPECT_DOUBLE_EQ(230.12, value(*d, L"VI1"));
    EXPECT_DOUBLE_EQ(5.0, value(*d, L"AI1"));
    EXPECT_DOUBLE_EQ(100.0, value(*d, L"API1"));
    // A negative active power goes to the exported variables of its phase.
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"API2"));
    EXPECT_DOUBLE_EQ(0.5, value(*d, L"NAPI2"));
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"VAI2"));
    EXPECT_DOUBLE_EQ(-7.0, value(*d, L"NVAI2"));
    // No current on phase 2: no current distortion, whatever is read.
    EXPECT_DOUBLE_EQ(12.3, value(*d, L"DAI1"));
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"DAI2"));
    // Step connection times are shown in hours, as their unit says.
    EXPECT_DOUBLE_EQ(5.0, value(*d, L"C1TM"));
}

TEST_F(BokosAgainstSlave, VisitsTheStepsOfItsVariant) {
    struct Case {
        const char* name;
        unsigned variantRegister, firmware, capacitorOff;
        int variant;
        std::set<int> skipped;
    };
    const std::set<int> noCurrents = {11, 12, 13, 20, 21, 22, 29, 33, 48, 49, 50, 51, 52, 53, 54, 55};
    const Case cases[] = {
        {"variant 9, capacitor currents measured", 55, 235, 0, 9, {}},
        {"variant 5 (firmware 229), no capacitor current", 55, 229, 1, 5, {11, 12, 13, 20, 21, 22, 52, 53}},
        {"variant 5 (firmware 240)", 55, 240, 0, 5, {52, 53}},
        {"variant 1 (8 steps)", 15, 235, 0, 1, noCurrents},
        {"unknown variant", 95, 100, 0, -1, noCurrents},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BokosFixture f;
        f.variantRegister = c.variantRegister;
        f.firmware = c.firmware;
        f.capacitorCurrentOff = c.capacitorOff;
        startSlave(f);
        auto d = makeDriver();
        cycle(*d); // identification and a first cycle
        EXPECT_EQ(c.variant, d->getVariantCode());
        const size_t before = requests().size();
        cycle(*d);
        std::vector<int> expected;
        for (int s = 0; s < 56; ++s)
            if (!c.skipped.count(s))
                expected.push_back(kStepAddress[s]);
        EXPECT_EQ(expected, readAddresses(before));
        EXPECT_EQ(1, d->getStatus());
    }
}

TEST_F(BokosAgainstSlave, NoMaximaMarkerEndsTheCycleUndecoded) {
    BokosFixture f;
    f.firstMaximum = 2147483649u;
    startSlave(f);
    auto d = makeDriver();
    cycle(*d);
    for (int round = 0; round < 2; ++round) {
        const size_t before = requests().size();
        cycle(*d);
        // The maxima block carries the marker: the cycle ends there and
        // starts again at step 0, without an error or a change of status.
        EXPECT_EQ((std::vector<int>{0, 54, 512}), readAddresses(before));
        EXPECT_EQ(0, d->getErrorCount());
        EXPECT_EQ(1, d->getStatus());
        EXPECT_EQ(0, d->getPollStepIndex());
    }
    XCVSVariable* vmx1 = d->findVariable(L"VMX1");
    ASSERT_TRUE(vmx1);
    double v = -1;
    EXPECT_FALSE(vmx1->getValueDouble(v) && v != 0.0) << v;
}

TEST_F(BokosAgainstSlave, AnotherIdentityTextOnlyRepeatsTheIdentification) {
    BokosFixture f;
    f.identityText = "475";
    startSlave(f);
    auto d = makeDriver();
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(2, d->pollStep(&line));
        EXPECT_EQ(66, d->getStatus());
        EXPECT_EQ(0, d->getErrorCount());
    }
    EXPECT_EQ(std::vector<std::string>(3, "fc 4 addr 12336 count 20"), requests());
    EXPECT_EQ(-1, d->getVariantCode());
}

TEST_F(BokosAgainstSlave, BadAnswersCountAsErrorsUpToTheTimeOut) {
    for (const char* mode : {"silence", "badcrc", "shortpoll"}) {
        SCOPED_TRACE(mode);
        startSlave(BokosFixture(), mode);
        auto d = makeDriver();
        d->setMaxErrors(2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(1, d->pollStep(&line));
            EXPECT_EQ(4, d->getStatus());
        }
        EXPECT_EQ(2, d->getErrorCount());
        EXPECT_EQ(2, d->pollStep(&line));
        EXPECT_EQ(34, d->getStatus());
        EXPECT_EQ(-1, d->getVariantCode());
    }
}

TEST_F(BokosAgainstSlave, ShortAnswerInTheCycleIsReadAgain) {
    // Identification on a good slave, then a slave that cuts every answer
    // short: the step fails, counts an error and stays where it is.
    startSlave(BokosFixture());
    auto d = makeDriver();
    cycle(*d);
    const double voltage = value(*d, L"VI1");
    BokosFixture changed;
    changed.voltage1 = 11111;
    startSlave(changed, "shortpoll");
    EXPECT_EQ(1, d->pollStep(&line));
    EXPECT_EQ(1, d->getErrorCount());
    EXPECT_EQ(0, d->getPollStepIndex());
    EXPECT_DOUBLE_EQ(voltage, value(*d, L"VI1"));
}

TEST_F(BokosAgainstSlave, StoreTickRestartsTheDeviceMaximaBeforeTheNextRead) {
    startSlave(BokosFixture());
    auto d = makeDriver();
    cycle(*d);
    for (int tick = 0; tick < 2; ++tick) {
        XCDateTime now;
        now.setToNowUtc();
        d->onStoreTick(now);
        const size_t before = requests().size();
        EXPECT_EQ(1, d->pollStep(&line));
        const std::vector<std::string> r = requests();
        ASSERT_GE(r.size(), before + 3);
        EXPECT_EQ("fc 15 addr 12304 count 1", r[before]);
        EXPECT_EQ("set 15 addr 12304 values 1", r[before + 1]);
        EXPECT_EQ("fc 4 addr 0 count 54", r[before + 2]);
        cycle(*d);
    }
    // A reset of a variable asks for the same restart.
    EXPECT_TRUE(d->resetVariable(XCDriver::makeHandle(80))); // VMX1
    EXPECT_TRUE(d->isResetMaxMinPending());
    const size_t before = requests().size();
    d->pollStep(&line);
    EXPECT_EQ("fc 15 addr 12304 count 1", requests().at(before));
    EXPECT_FALSE(d->isResetMaxMinPending());
}

TEST_F(BokosAgainstSlave, ClockFiveMinutesOffIsSetToLocalTime) {
    for (int lag : {400, -400, 200}) {
        SCOPED_TRACE(lag);
        BokosFixture f;
        f.clockLagSeconds = lag;
        startSlave(f);
        auto d = makeDriver();
        const std::time_t before = std::time(nullptr);
        cycle(*d);
        const std::time_t after = std::time(nullptr);
        EXPECT_EQ(1, d->getStatus());
        std::vector<std::string> writes;
        for (const std::string& l : requests())
            if (l.compare(0, 4, "set ") == 0)
                writes.push_back(l);
        if (lag == 200) {
            EXPECT_TRUE(writes.empty());
            continue;
        }
        ASSERT_EQ(1u, writes.size());
        std::tm sent = {};
        ASSERT_EQ(6,
                  std::sscanf(writes[0].c_str(), "set 16 addr 58112 values %d,%d,%d,%d,%d,%d", &sent.tm_mday,
                              &sent.tm_mon, &sent.tm_year, &sent.tm_hour, &sent.tm_min, &sent.tm_sec))
            << writes[0];
        sent.tm_mon -= 1;
        sent.tm_year -= 1900;
        sent.tm_isdst = -1;
        const std::time_t clock = std::mktime(&sent);
        EXPECT_LE(before - 1, clock);
        EXPECT_GE(after + 1, clock);
    }
}

} // namespace
