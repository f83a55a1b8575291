#include <gtest/gtest.h>

#include <atomic>
#include <cwchar>
#include <map>
#include <ctime>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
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
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSVariable.h"
#include "selections/XCReadCapacitorsSetupXmlCreatorBOKOS.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "support/RunProgram.h"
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

// The Unix time of the clock a request line wrote
// ("set 16 addr 58112 values day,month,year,hour,minute,second"), which the
// regulator holds in the site's local time; -1 for another line.
std::time_t bokosClockWritten(const std::string& line) {
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (std::sscanf(line.c_str(), "set 16 addr 58112 values %d,%d,%d,%d,%d,%d", &day, &month, &year, &hour,
                    &minute, &second) != 6)
        return -1;
    return static_cast<std::time_t>(
        XCDateTime::localToUtc(XCDateTime(year, month, day, hour, minute, second, 0, 0)).toUnixSeconds());
}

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
        stopPump();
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

    // A stand-in of the line's polling thread: poll steps until stopped.
    void startPump(XCDriverDeviceBOKOS& d) {
        pumping = true;
        pump = std::thread([this, &d] {
            while (pumping.load())
                d.pollStep(&line);
        });
    }
    void stopPump() {
        pumping = false;
        if (pump.joinable())
            pump.join();
    }
    // The register writes (function 16) in the slave's log.
    std::vector<std::string> writes16() {
        std::vector<std::string> out;
        for (const std::string& l : requests())
            if (l.compare(0, 7, "set 16 ") == 0)
                out.push_back(l);
        return out;
    }

    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
    std::thread pump;
    std::atomic<bool> pumping{false};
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

// The device's maxima and minima restart once a record was stored, before
// the next read; the store ticks in between (the line runs one each
// second) store nothing and leave the device's peaks held.
TEST_F(BokosAgainstSlave, StoredRecordRestartsTheDeviceMaximaBeforeTheNextRead) {
    startSlave(BokosFixture());
    auto d = makeDriver();
    cycle(*d);
    for (int period = 0; period < 2; ++period) {
        const XCDateTime due = d->getNextStoreTime();
        d->onStoreTick(due);
        EXPECT_TRUE(d->isResetMaxMinPending());
        size_t before = requests().size();
        EXPECT_EQ(1, d->pollStep(&line));
        std::vector<std::string> r = requests();
        ASSERT_GE(r.size(), before + 3);
        EXPECT_EQ("fc 15 addr 12304 count 1", r[before]);
        EXPECT_EQ("set 15 addr 12304 values 1", r[before + 1]);
        EXPECT_EQ("fc 4 addr 0 count 54", r[before + 2]);
        cycle(*d);
        // Ticks of the same period: no restart, the cycle reads at once.
        for (int tick = 0; tick < 3; ++tick) {
            d->onStoreTick(due);
            EXPECT_FALSE(d->isResetMaxMinPending());
            before = requests().size();
            EXPECT_EQ(1, d->pollStep(&line));
            r = requests();
            ASSERT_GE(r.size(), before + 1);
            EXPECT_EQ("fc 4 addr 0 count 54", r[before]);
            cycle(*d);
        }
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
        const std::time_t clock = bokosClockWritten(writes[0]);
        ASSERT_NE(-1, clock) << writes[0];
        EXPECT_LE(before - 1, clock);
        EXPECT_GE(after + 1, clock);
    }
}

// ---- set-up document, commands, speed and capacitor steps ----

// Set-up registers of a regulator: measuring set-up, ratios (a primary
// voltage above 2^31), wiring, capacitor 3 and alarms 0 and 10.
BokosFixture bokosSetupFixture() {
    BokosFixture f;
    std::map<int, unsigned>& r = f.registers;
    r[12577] = 30;
    r[12578] = 60;
    r[12592] = 95;
    r[12593] = 1;
    r[12400] = 0xFFFF; // 4294901760
    r[12403] = 400;
    r[12405] = 1000;
    r[12407] = 5;
    r[12480] = 200;
    r[12482] = 5;
    r[12484] = 100;
    r[12486] = 1;
    r[12497] = 1;
    r[12498] = 7;
    r[12499] = 1;
    r[12502] = 1;
    r[12530] = 25;
    r[12546] = 1;
    r[12561] = 400;
    r[12564] = 1;
    // Alarm 0: max 3000000000, min 10, delay 5, output NO, relay ON.
    r[12800] = 0xB2D0;
    r[12801] = 0x5E00;
    r[12803] = 10;
    r[12805] = 5;
    r[12807] = 1;
    r[12809] = 1;
    // Alarm 10: delay 9, output 2 (NC), relay ON.
    r[12965] = 9;
    r[12967] = 2;
    r[12969] = 1;
    return f;
}

size_t bokosCount(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

std::string bokosXml(const XmlDocument& document) {
    XCString xml;
    document.toString(xml, false);
    return std::string(xml.data());
}

TEST_F(BokosAgainstSlave, SetupDocumentFollowsTheVariant) {
    struct Case {
        unsigned variantRegister;
        unsigned firmware;
        const char* model;
        bool currents;
    };
    const Case cases[] = {{55, 235, "MESO-VOND-TAL", true},
                          {57, 241, "MESO-VOND", true},
                          {12, 235, "LORU", false},
                          {95, 235, "UNKNOWN", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        BokosFixture f = bokosSetupFixture();
        f.variantRegister = c.variantRegister;
        f.firmware = c.firmware;
        startSlave(f);
        auto d = makeDriver();
        cycle(*d);
        const size_t before = requests().size();
        XmlDocument document;
        XCHttpTaskProgress progress;
        ASSERT_EQ(0, d->deviceRequest(&line, 1, &progress, &document));
        const std::string xml = bokosXml(document);
        EXPECT_NE(std::string::npos, xml.find(std::string("<model>") + c.model + "</model>")) << xml;
        EXPECT_EQ(16u, bokosCount(xml, "<capacitor>"));
        EXPECT_EQ(11u, bokosCount(xml, "<alarm>"));
        for (const char* element :
             {"<primaryCurrentCapacitor>", "<secondaryCurrentLeakage>", "<currentL1>", "<directionVoltage>"})
            EXPECT_EQ(c.currents ? 1u : 0u, bokosCount(xml, element)) << element;
        // The device's blocks in order, after the identity check.
        std::vector<int> expected = {12336, 12304, 12368, 12576, 12592, 12400};
        if (c.currents)
            expected.insert(expected.end(), {12480, 12484, 12496});
        expected.push_back(12528);
        for (int n = 0; n < 11; ++n)
            expected.push_back(12800 + 16 * n);
        EXPECT_EQ(expected, readAddresses(before));
        if (c.currents) {
            EXPECT_DOUBLE_EQ(100.0, progress.getPercentDone());
        }
    }

    // The values of the variant with currents.
    BokosFixture f = bokosSetupFixture();
    startSlave(f);
    auto d = makeDriver();
    cycle(*d);
    XmlDocument document;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &document));
    const std::string xml = bokosXml(document);
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode) << xml;
    for (const char* part :
         {"<deviceCfg><information><version>2.35</version><model>MESO-VOND-TAL</model><timeOff>30</timeOff>"
          "<timeRecord>60</timeRecord><valueCosine>0.95</valueCosine><typeCosine>CAPACITIVE</typeCosine>"
          "<currentL1>V1 I1</currentL1><currentL2>V2 I2</currentL2><currentL3>V3 I3</currentL3>"
          "<directionL1>S2-S1</directionL1><directionL2>S1-S2</directionL2><directionL3>S1-S2</directionL3>"
          "<directionVoltage>INDIRECT</directionVoltage></information>",
          "<transformationRelation><primaryVoltage>4294901760</primaryVoltage><secondaryVoltage>400"
          "</secondaryVoltage><primaryCurrent>1000</primaryCurrent><secondaryCurrent>5</secondaryCurrent>"
          "<primaryCurrentCapacitor>200</primaryCurrentCapacitor><secondaryCurrentCapacitor>5"
          "</secondaryCurrentCapacitor><primaryCurrentLeakage>100</primaryCurrentLeakage>"
          "<secondaryCurrentLeakage>1</secondaryCurrentLeakage></transformationRelation>",
          "<alarm><num>0</num><output>NO</output><max>3000000000</max><min>10</min><relay>ON</relay>"
          "<delay>5</delay></alarm>",
          "<alarm><num>1</num><output>DISABLE</output><max>0</max><min>0</min><relay>OFF</relay>",
          "<alarm><num>10</num><output>NC</output>",
          "<capacitor><num>2</num><power>25</power><decimals>1</decimals></capacitor>",
          "<powerUnits>kVAr</powerUnits><voltage>400</voltage><voltageDecimals>0</voltageDecimals>"
          "<voltageUnits>V</voltageUnits><connection>WYE</connection><compensation>PH-PH</compensation>"})
        EXPECT_NE(std::string::npos, xml.find(part)) << part << "\n" << xml;
}

TEST_F(BokosAgainstSlave, SetupReadEndsAtABlockTheDeviceDoesNotAnswer) {
    BokosFixture f = bokosSetupFixture();
    f.extraArgs = {"--absent", "4:12528=38"};
    startSlave(f);
    auto d = makeDriver();
    cycle(*d);
    XmlDocument document;
    EXPECT_EQ(4100, d->deviceRequest(&line, 1, nullptr, &document));
    const std::string xml = bokosXml(document);
    EXPECT_NE(std::string::npos, xml.find("<primaryCurrent>1000</primaryCurrent>")) << xml;
    EXPECT_EQ(0u, bokosCount(xml, "<capacitor>"));
    EXPECT_EQ(0u, bokosCount(xml, "<alarm>"));
}

TEST_F(BokosAgainstSlave, AlarmSetupWrittenBlockByBlockKeepingWhatTheDocumentLeavesOut) {
    startSlave(bokosSetupFixture());
    auto d = makeDriver();
    cycle(*d);
    XmlDocument document;
    ASSERT_TRUE(document.parse("<deviceCfg><alarms>"
                               "<alarm><num>0</num><max>150</max><output>OPEN</output></alarm>"
                               "<alarm><num>10</num><min>7</min><delay></delay><output>DISABLE</output>"
                               "<relay>OFF</relay></alarm>"
                               "<alarm><num>11</num><max>1</max></alarm>"
                               "</alarms></deviceCfg>"));
    XCHttpTaskProgress progress;
    ASSERT_EQ(0, d->deviceRequest(&line, 2, &progress, &document));
    // Alarm 0 keeps min, delay and relay; alarm 10 its max and delay.
    const std::vector<std::string> expected = {"set 16 addr 12800 values 0,150,0,10,0,5,0,2,0,1",
                                               "set 16 addr 12960 values 0,0,0,7,0,9,0,0,0,0"};
    EXPECT_EQ(expected, writes16());
    EXPECT_DOUBLE_EQ(100.0, progress.getPercentDone());
    const XCDriverDeviceBOKOS::CAlarmCfg zero = d->getAlarmConfig(0);
    EXPECT_EQ(150u, zero.max);
    EXPECT_EQ(10u, zero.min);
    EXPECT_EQ(2u, zero.output);
    const XCDriverDeviceBOKOS::CAlarmCfg ten = d->getAlarmConfig(10);
    EXPECT_EQ(7u, ten.min);
    EXPECT_EQ(0u, ten.output);
    EXPECT_EQ(0u, ten.relay);
}

TEST_F(BokosAgainstSlave, AlarmSetupWithAValueItsRegistersCannotHoldWritesNothing) {
    startSlave(bokosSetupFixture());
    auto d = makeDriver();
    cycle(*d);
    for (const char* value : {"<max>4294967296</max>", "<min>abc</min>", "<delay>-1</delay>"}) {
        SCOPED_TRACE(value);
        XmlDocument document;
        const std::string text = std::string("<deviceCfg><alarms><alarm><num>0</num><max>1</max></alarm>"
                                             "<alarm><num>3</num>") +
                                 value + "</alarm></alarms></deviceCfg>";
        ASSERT_TRUE(document.parse(text.c_str()));
        EXPECT_EQ(4608, d->deviceRequest(&line, 2, nullptr, &document));
    }
    // Without alarms there is nothing to write.
    XmlDocument document;
    ASSERT_TRUE(document.parse("<deviceCfg><information><model>X</model></information></deviceCfg>"));
    EXPECT_EQ(0, d->deviceRequest(&line, 2, nullptr, &document));
    EXPECT_TRUE(writes16().empty());
    EXPECT_EQ(3000000000u, d->getAlarmConfig(0).max);
}

TEST_F(BokosAgainstSlave, ClockAndCounterResetGoToTheVerifiedDevice) {
    startSlave(BokosFixture());
    auto d = makeDriver();
    cycle(*d);
    size_t before = requests().size();
    const std::time_t sent = std::time(nullptr);
    EXPECT_EQ(0, d->deviceRequest(&line, 9, nullptr, nullptr));
    std::vector<std::string> r = requests();
    ASSERT_GE(r.size(), before + 2);
    const std::time_t clock = bokosClockWritten(r.back());
    ASSERT_NE(-1, clock) << r.back();
    EXPECT_LE(sent - 1, clock);
    EXPECT_GE(std::time(nullptr) + 1, clock);

    before = requests().size();
    EXPECT_EQ(0, d->deviceRequest(&line, 14, nullptr, nullptr));
    r = requests();
    ASSERT_GE(r.size(), before + 2);
    EXPECT_EQ("fc 15 addr 12320 count 1", r[r.size() - 2]);
    EXPECT_EQ("set 15 addr 12320 values 1", r.back());

    // Another device at the station gets neither.
    BokosFixture other;
    other.identityText = "475";
    startSlave(other);
    EXPECT_EQ(4104, d->deviceRequest(&line, 9, nullptr, nullptr));
    EXPECT_EQ(4104, d->deviceRequest(&line, 14, nullptr, nullptr));
    for (const std::string& l : requests())
        EXPECT_NE(0, l.compare(0, 4, "set ")) << l;
}

TEST_F(BokosAgainstSlave, SpeedAndStationWrittenAsOneBlock) {
    BokosFixture f;
    f.registers[12433] = 1;
    f.registers[12434] = 1; // 19200 baud
    f.registers[12435] = 77;
    startSlave(f);
    auto d = makeDriver();
    for (int code : {13, 14, 15, 4097})
        EXPECT_TRUE(d->isBaudRateSupported(code)) << code;
    for (int code : {0, 9, 12, 16})
        EXPECT_FALSE(d->isBaudRateSupported(code)) << code;
    EXPECT_TRUE(d->canSetBaudRate());

    struct Case {
        int station;
        int speed;
        int result;
        const char* written; // "" nothing
    };
    const Case cases[] = {{0, 12, 0, ""},
                          {0, 14, 1, ""},
                          {0, 0, 1, ""},
                          {0, 15, 1, "set 16 addr 12432 values 0,1,2,0,0,0"},
                          {7, 0, 1, "set 16 addr 12432 values 0,7,1,0,0,0"},
                          {5, 4097, 1, "set 16 addr 12432 values 0,5,3,0,0,0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.station) + " " + std::to_string(c.speed));
        const size_t before = writes16().size();
        EXPECT_EQ(c.result, d->setDeviceBaudRate(&line, c.station, c.speed));
        const std::vector<std::string> w = writes16();
        if (*c.written) {
            ASSERT_EQ(before + 1, w.size());
            EXPECT_EQ(c.written, w.back());
        } else {
            EXPECT_EQ(before, w.size());
        }
    }
    // A speed code the device does not know asks nothing of it.
    const size_t before = requests().size();
    EXPECT_EQ(0, d->setDeviceBaudRate(&line, 3, 12));
    EXPECT_EQ(before, requests().size());
}

TEST_F(BokosAgainstSlave, CapacitorStepsForcedAndReadBackThroughThePollingThread) {
    BokosFixture f;
    f.oneBank = true;
    f.registers[12720] = 0x0011; // steps 1 and 5 ON
    f.registers[12721] = 0xFFEF; // step 5 OFF
    startSlave(f);
    auto d = makeDriver();
    // Not identified yet: refused at once, nothing asked of the device.
    XCDriverDeviceBOKOS::CCapacitorsCfg table;
    EXPECT_EQ(0, d->requestStepStates(table));
    EXPECT_EQ(0, d->requestStepForcing(table));
    EXPECT_TRUE(requests().empty());

    cycle(*d);
    startPump(*d);
    ASSERT_EQ(1, d->requestStepStates(table));
    // OFF wins over ON.
    EXPECT_EQ(1, table.states[0]);
    EXPECT_EQ(0, table.states[4]);
    EXPECT_EQ(2, table.states[1]);

    XCDriverDeviceBOKOS::CCapacitorsCfg forcing;
    forcing.states[2] = 1;
    forcing.states[4] = 0;
    ASSERT_EQ(1, d->requestStepForcing(forcing));
    std::vector<std::string> w = writes16();
    ASSERT_FALSE(w.empty());
    EXPECT_EQ("set 16 addr 12720 values 4,65519", w.back());
    XCDriverDeviceBOKOS::CCapacitorsCfg back;
    ASSERT_EQ(1, d->requestStepStates(back));
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(k == 2 ? 1 : k == 4 ? 0 : 2, back.states[k]) << k;
    stopPump();

    // Nobody polls: the request ends within its limit, and a later poll
    // step finds nothing to serve.
    d->setStepRequestLimitMs(300);
    XCDriverDeviceBOKOS::CCapacitorsCfg late;
    late.states[0] = 0;
    EXPECT_EQ(0, d->requestStepForcing(late));
    XCDriverDeviceBOKOS::CCapacitorsCfg unread;
    EXPECT_EQ(0, d->requestStepStates(unread));
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(2, unread.states[k]);
    const size_t before = writes16().size();
    cycle(*d);
    EXPECT_EQ(before, writes16().size());
}

// The set-up page of the steps: nothing before identification; read through
// the polling thread, the lists show each step's state; with nobody
// polling, the page is empty once the request's limit has passed.
TEST_F(BokosAgainstSlave, StepsSetupPageReadThroughThePollingThread) {
    BokosFixture f;
    f.oneBank = true;
    f.registers[12720] = 0x0011; // steps 1 and 5 ON
    f.registers[12721] = 0xFFEF; // step 5 OFF
    startSlave(f);
    auto d = makeDriver();
    const std::wstring name = L"Regulator" + std::wstring(71, L'x');
    d->setName(name.c_str());
    XCDriverLayoutMetrics metrics;
    metrics.setupDefault(76, 76, 10);
    XCString page("stale");
    EXPECT_EQ(1, XCReadCapacitorsSetupXmlCreatorBOKOS(d.get(), &metrics).build(page));
    EXPECT_TRUE(page.isEmpty());
    EXPECT_TRUE(requests().empty());

    cycle(*d);
    startPump(*d);
    EXPECT_EQ(1, XCReadCapacitorsSetupXmlCreatorBOKOS(d.get(), &metrics).build(page));
    stopPump();
    const std::string xml(page.data(), static_cast<size_t>(page.length()));
    ASSERT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode) << xml;
    const auto xpath = [&](const std::string& path) {
        const ProgramResult r = runProgram({"/usr/bin/xmllint", "--xpath", path, "-"}, xml);
        std::string out = r.exitCode == 0 ? r.output : std::string();
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    };
    EXPECT_EQ("2", xpath("count(/readSetup/requestMsg)"));
    EXPECT_EQ("IDS_00326", xpath("string(/readSetup/requestMsg[1]//textId)"));
    EXPECT_EQ("IDS_32897", xpath("string(/readSetup/requestMsg[2]//textId)"));
    EXPECT_EQ("14", xpath("count(//comboBox)"));
    // An 80-character device name is kept whole in the list ids.
    const std::string narrow(name.begin(), name.end());
    EXPECT_EQ("capacitor0:" + narrow + ".status", xpath("string((//comboBox)[1]/id)"));
    EXPECT_EQ("capacitor13:" + narrow + ".status", xpath("string((//comboBox)[14]/id)"));
    // Step 1 ON, step 5 OFF, the others AUTO; one option selected each.
    const char* selected[14] = {"ON",   "AUTO", "AUTO", "AUTO", "OFF",  "AUTO", "AUTO",
                                "AUTO", "AUTO", "AUTO", "AUTO", "AUTO", "AUTO", "AUTO"};
    for (int step = 0; step < 14; ++step) {
        const std::string list =
            "//comboBox[id='capacitor" + std::to_string(step) + ":" + narrow + ".status']";
        EXPECT_EQ("1", xpath("count(" + list + "/option[selected='T'])")) << step;
        EXPECT_EQ(selected[step], xpath("string(" + list + "/option[selected='T']//textStr)")) << step;
    }
    // Steps 1, 3 ... on the left, 2, 4 ... on the right.
    EXPECT_EQ("capacitor1:" + narrow + ".status",
              xpath("string(//box/horizontal/vertical[2]/horizontal[1]/comboBox/id)"));

    d->setStepRequestLimitMs(300);
    EXPECT_EQ(1, XCReadCapacitorsSetupXmlCreatorBOKOS(d.get(), &metrics).build(page));
    EXPECT_TRUE(page.isEmpty());
}

TEST(BokosStepStateText, NamesTheThreeStatesOnly) {
    XCDriverDeviceBOKOS::CCapacitorsCfg table;
    table.states[0] = 0;
    table.states[1] = 1;
    table.states[3] = 7;
    const struct {
        int step;
        const wchar_t* text;
    } cases[] = {{0, L"OFF"}, {1, L"ON"}, {2, L"AUTO"}, {3, L""}, {15, L"AUTO"}, {16, L""}, {-1, L""}};
    for (const auto& c : cases)
        EXPECT_EQ(0, std::wcscmp(c.text, XCDriverDeviceBOKOS::stepStateText(table, c.step).data())) << c.step;
}

TEST_F(BokosAgainstSlave, UnitSetupReachesTheCodesAndTheirMaximaOnly) {
    auto d = makeDriver();
    XmlDocument units;
    ASSERT_TRUE(units.parse("<units><unit><name>V</name><factor>3</factor><decimals>1</decimals></unit>"
                            "<unit><name>PF</name><factor>3</factor><decimals>2</decimals></unit></units>"));
    d->applyUnits(units.getRoot());
    struct Case {
        uint32_t code;
        int factor;
        int decimals;
    };
    const XCVSVariable* untouched = d->findVariableByCode(240);
    ASSERT_TRUE(untouched);
    const int f0 = untouched->getDisplayUnitsFactor(), d0 = untouched->getDisplayDecimals();
    // V: 0-7 with maxima, 186-188; PF (decimals only): 28-31 with maxima,
    // 160-163. Code 240 (an order of the harmonics) keeps its format.
    const Case cases[] = {{0, 3, 1},  {7, 3, 1},   {87, 3, 1},  {186, 3, 1},  {188, 3, 1},
                          {28, 0, 2}, {108, 0, 2}, {160, 0, 2}, {240, f0, d0}};
    for (const Case& c : cases) {
        const XCVSVariable* v = d->findVariableByCode(c.code);
        ASSERT_TRUE(v) << c.code;
        EXPECT_EQ(c.factor, v->getDisplayUnitsFactor()) << c.code;
        EXPECT_EQ(c.decimals, v->getDisplayDecimals()) << c.code;
    }
}

} // namespace
