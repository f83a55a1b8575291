#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../lines/LinePeers.h"
#include "ChargePointTestSupport.h"
#include "drivers/charge_points/XCDriverDevicePOSEL.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/xml/XmlDocument.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCHostPath.h"
#include "support/ScratchFolder.h"

// The POSEL charge point against a pymodbus slave on a pty pair; the
// slave's request log shows what went on the wire.

namespace {

// Registers 0..7 (readings), 0x500..0x505 (settings), the communication
// set-up 0x3000/0x3001 and the identification 0x3500.
struct PoselFixture {
    std::vector<unsigned> readings = {899, 16, 'B', 0, 0, 0, 0, 0};
    std::vector<unsigned> settings = {0, 32, 0, 0, 0, 0};
    unsigned identity = 0x480C;
    unsigned speed = 2;

    std::vector<std::string> args(const std::string& log) const {
        std::vector<std::string> a = {"--log", log, "--one-bank"};
        auto regs = [&a](int first, const std::vector<unsigned>& values) {
            std::string text = std::to_string(first) + "=";
            for (size_t i = 0; i < values.size(); ++i)
                text += (i ? "," : "") + std::to_string(values[i]);
            a.push_back("--registers");
            a.push_back(text);
        };
        regs(0, readings);
        regs(0x500, settings);
        regs(0x3000, {1, speed});
        regs(0x3500, {identity});
        return a;
    }
};

// Sets registers of the slave as another master of the line would, so a
// test can change what the device reports between two cycles.
bool poselSetReadings(XCDriverConnectionGRS& line, int first, const std::vector<unsigned>& values) {
    std::vector<uint8_t> data;
    for (unsigned v : values) {
        data.push_back(static_cast<uint8_t>(v >> 8));
        data.push_back(static_cast<uint8_t>(v & 0xFF));
    }
    XCModBusTransaction t(40, 0);
    return XCDriver::writeRegistersWithRetry(t, &line, 1, first, static_cast<int>(values.size()), data.data(),
                                             16, 3);
}

// The percentages a request reports.
class PoselProgressRecord : public XCHttpTaskProgress {
public:
    void setPercentDone(double percent) override { seen.push_back(percent); }
    std::vector<double> seen;
};

class PoselAgainstSlave : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ready());
        log = scratch.path() + "/requests.log";
        static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
        line.setTimeOut(300);
        ASSERT_EQ(1, line.open());
    }
    void TearDown() override {
        line.close();
        slave.reset();
    }
    void startSlave(const PoselFixture& fixture) {
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu", pty.slaveEnd()};
        for (const std::string& a : fixture.args(log))
            args.push_back(a);
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    std::unique_ptr<XCDriverDevicePOSEL> makePosel(const std::string& name = "P1") {
        const DriverTypeRegistration* registration = modelRegistry().byName("POSEL");
        EXPECT_TRUE(registration && registration->device.create);
        std::unique_ptr<XCDriverDevicePOSEL> posel(
            static_cast<XCDriverDevicePOSEL*>(registration->device.create(registration->device.variant)));
        XmlDocument config;
        const std::string text = "<driver><id>P1</id><name>" + name + "</name><stNum>1</stNum></driver>";
        EXPECT_EQ(1, config.parse(text.c_str()));
        EXPECT_EQ(1, posel->loadConfig(config.getRoot()));
        posel->runStart();
        posel->start();
        return posel;
    }
    // Polls until a cycle is complete (at most 20 calls).
    void cycle(XCDriverDevicePOSEL& posel) {
        for (int calls = 0; calls < 20 && posel.pollStep(&line) == 1; ++calls) {
        }
    }
    std::string auxFile() const {
        std::ifstream in(XCHostPath::map("/cfg/P1.xaux"));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> writes() {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if (l.compare(0, 4, "set ") == 0)
                out.push_back(l);
        return out;
    }
    double value(XCDriverDevicePOSEL& posel, const wchar_t* name) {
        double v = -1;
        XCVSVariable* var = posel.findVariable(name);
        EXPECT_TRUE(var) << "no variable";
        if (var)
            var->getValueDouble(v);
        return v;
    }
    bool setValue(XCDriverDevicePOSEL& posel, const wchar_t* name, double v) {
        XCDriver::VariableHandle handle = 0;
        return posel.getVariableHandle(name, handle) && posel.setVariableDouble(handle, v);
    }
    bool force(XCDriverDevicePOSEL& posel, const wchar_t* name, double v) {
        XCDriver::VariableHandle handle = 0;
        return posel.getVariableHandle(name, handle) && posel.forceVariableDouble(handle, v);
    }

    PtyPair pty;
    ScratchFolder scratch;
    // The configuration folder below the host root the pty pair sets.
    ChargeTestSettings settings{"/cfg"};
    ChargeEventCapture events;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
};

TEST_F(PoselAgainstSlave, IdentifiesPollsAndReportsThePlug) {
    startSlave(PoselFixture());
    std::unique_ptr<XCDriverDevicePOSEL> posel = makePosel();
    cycle(*posel);
    EXPECT_EQ(XCDriver::STATUS_OK, posel->getStatus());
    EXPECT_EQ(12, posel->getVersion());
    EXPECT_EQ(899.0, value(*posel, L"ANRCCC"));
    EXPECT_EQ(1.0, value(*posel, L"CC"));
    EXPECT_EQ(32.0, value(*posel, L"INTENSITY"));
    EXPECT_EQ(6, posel->getPlugState(1));
    EXPECT_EQ(16.0, posel->getCordCurrent());
    EXPECT_EQ(16.0, posel->getDeviceLimitCurrent());
    // The first reading after a start posts the plug's state, no charge.
    std::vector<std::string> posted = events.take();
    EXPECT_EQ((std::vector<int>{100}), chargeEventCodes(posted));

    // Another model's code: status 66 and nothing else is read.
    PoselFixture other;
    other.identity = 0x4A0C;
    startSlave(other);
    std::unique_ptr<XCDriverDevicePOSEL> wrong = makePosel();
    cycle(*wrong);
    EXPECT_EQ(XCDriver::STATUS_OTHER_MODEL, wrong->getStatus());
    EXPECT_EQ(XCDriver::REQUEST_OTHER_DEVICE, wrong->verifyIdentity(&line));
}

TEST_F(PoselAgainstSlave, TheRelayGivesTheChargeItsTimesAndThePilotItsEvents) {
    ChargeTestClock clock(1700000000);
    startSlave(PoselFixture());
    std::unique_ptr<XCDriverDevicePOSEL> posel = makePosel();
    cycle(*posel);
    events.take();
    // The car asks for current and the relay closes: a charge starts.
    ASSERT_TRUE(poselSetReadings(line, 2, {'C', 0, 0, 1}));
    cycle(*posel);
    std::vector<std::string> posted = events.take();
    EXPECT_EQ((std::vector<int>{100, 101}), chargeEventCodes(posted));
    XCDriverDeviceBaseCharge::PlugRecord record;
    posel->getPlugRecord(1, record);
    EXPECT_FALSE(record.chargeId.isNull());
    char guid[40];
    ASSERT_EQ(2u, posted.size());
    EXPECT_NE(std::string::npos, posted[1].find("<beginDate>1700000000.000000</beginDate>")) << posted[1];
    EXPECT_NE(std::string::npos, auxFile().find(record.chargeId.toText(guid)));
    EXPECT_NE(std::string::npos, auxFile().find("<state>8</state>")) << auxFile();

    clock.advance(90);
    cycle(*posel);
    EXPECT_EQ(90.0, value(*posel, L"TIME"));
    ASSERT_TRUE(poselSetReadings(line, 2, {'A', 0, 0, 0}));
    clock.advance(30);
    cycle(*posel);
    EXPECT_EQ(1700000120.0, value(*posel, L"ENDDATE"));
    EXPECT_EQ(120.0, value(*posel, L"TIME"));
    EXPECT_EQ((std::vector<int>{100}), chargeEventCodes(events.take()));
    EXPECT_EQ(0, posel->getPlugState(1));
}

TEST_F(PoselAgainstSlave, ACableIsPresentBetweenZeroAndNineHundred) {
    for (unsigned presence : {0u, 899u, 900u}) {
        SCOPED_TRACE(presence);
        PoselFixture fixture;
        fixture.readings[0] = presence;
        startSlave(fixture);
        std::unique_ptr<XCDriverDevicePOSEL> posel = makePosel();
        cycle(*posel);
        EXPECT_EQ(presence == 899u ? 1.0 : 0.0, value(*posel, L"CC"));
        EXPECT_EQ(presence == 899u ? 16.0 : 0.0, posel->getCordCurrent());
    }
}

TEST_F(PoselAgainstSlave, CurrentLimitsBecomeAReductionTheDeviceCanHold) {
    struct Case {
        unsigned intensity;
        double amperes;
        int result;
        const char* written; // at 0x500 (1280), nothing when null
    };
    const Case cases[] = {
        {32, 3, 0, "set 16 addr 1280 values 81"},  // 6 A: 81.25 %
        {70, 100, 0, "set 16 addr 1280 values 0"}, // 70 A: no reduction
        {32, 50, 0, "set 16 addr 1280 values 0"},  // above the rated current: none, not 156
        {32, 0, 0, "set 16 addr 1280 values 0"},   // the rated current itself
        {100, 3, 0, "set 16 addr 1280 values 94"}, // 94 %
        {0, 10, -5, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.intensity) + " A rated, limit " + std::to_string(c.amperes));
        PoselFixture fixture;
        fixture.settings[1] = c.intensity;
        startSlave(fixture);
        std::unique_ptr<XCDriverDevicePOSEL> posel = makePosel();
        cycle(*posel);
        EXPECT_EQ(c.result, posel->setCurrentLimitAllPlugs(c.amperes));
        cycle(*posel);
        const std::vector<std::string> sent = writes();
        if (c.written) {
            ASSERT_EQ(1u, sent.size());
            EXPECT_EQ(c.written, sent[0]);
            EXPECT_FALSE(posel->isWritePending());
        } else {
            EXPECT_TRUE(sent.empty());
        }
    }
}

TEST_F(PoselAgainstSlave, ForcedSettingsAreWrittenAsTheDeviceTakesThem) {
    startSlave(PoselFixture());
    std::unique_ptr<XCDriverDevicePOSEL> posel = makePosel();
    cycle(*posel);
    // Disabled at every start: a force is refused.
    EXPECT_FALSE(force(*posel, L"VOLTAGE_ALARM_DELAY", 300));
    posel->findVariable(L"VOLTAGE_ALARM_DELAY")->enable();
    EXPECT_TRUE(force(*posel, L"VOLTAGE_ALARM_DELAY", 300));
    EXPECT_TRUE(force(*posel, L"EOUTPILOT", 1));
    cycle(*posel);
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 1282 values 1", "set 16 addr 1285 values 300"}),
              writes());
    EXPECT_EQ(1.0, value(*posel, L"EOUTPILOT"));

    // Station and speed: station 0 at the speed already set writes nothing.
    std::remove(log.c_str());
    EXPECT_EQ(1, posel->setDeviceBaudRate(&line, 0, 14));
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(1, posel->setDeviceBaudRate(&line, 5, 14));
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 12288 values 5,2"}), writes());
    EXPECT_EQ(0, posel->setDeviceBaudRate(&line, 5, 11));

    // The set-up document: rated current and version; its write goes to
    // 0x501 and 0x503.
    XmlDocument document;
    EXPECT_EQ(0, posel->deviceRequest(&line, 1, nullptr, &document));
    XCWString text;
    document.getRoot()->getChildText(text, L"information/intensity", L"");
    EXPECT_EQ(std::wstring(L"32"), text.data());
    document.getRoot()->getChildText(text, L"information/version", L"");
    EXPECT_EQ(std::wstring(L"1.2"), text.data());
    std::remove(log.c_str());
    document.getRoot()->setChildText(L"information/intensity", L"16");
    PoselProgressRecord progress;
    EXPECT_EQ(0, posel->deviceRequest(&line, 2, &progress, &document));
    ASSERT_FALSE(progress.seen.empty());
    EXPECT_EQ(100.0, progress.seen.back());
    for (double percent : progress.seen)
        EXPECT_LE(percent, 100.0);
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 1281 values 16", "set 16 addr 1283 values 16"}),
              writes());
}

TEST_F(PoselAgainstSlave, PilotStatesAsPlugStates) {
    std::unique_ptr<XCDriverDevicePOSEL> posel = makePosel();
    struct Case {
        double outOfService, error, pilot, relay;
        int state;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},     {0, 0, 'A', 0, 0},  {0, 0, 'B', 0, 6},  {0, 0, 'C', 0, 8},
        {0, 0, 'D', 1, 8},   {0, 0, 'D', 0, -1}, {0, 0, 'E', 0, -1}, {0, 0, 'F', 0, -2},
        {0, 0, 'G', 0, -99}, {0, 1, 'C', 1, -1}, {1, 1, 'C', 1, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pilot);
        ASSERT_TRUE(setValue(*posel, L"OUT_OF_SERVICE", c.outOfService));
        ASSERT_TRUE(setValue(*posel, L"ERROR", c.error));
        ASSERT_TRUE(setValue(*posel, L"STCHPLUG", c.pilot));
        ASSERT_TRUE(setValue(*posel, L"RELEOUT", c.relay));
        EXPECT_EQ(c.state, posel->readPilotState());
    }
    // The unit set-up: the amperes' factor and decimals for INTENSITY, the
    // percent's decimals for PREDUCTION.
    XmlDocument units;
    ASSERT_TRUE(units.parse("<units><unit><name>A</name><factor>-3</factor><decimals>2</decimals></unit>"
                            "<unit><name>PR</name><factor>-3</factor><decimals>1</decimals></unit></units>"));
    posel->applyUnits(units.getRoot());
    EXPECT_EQ(-3, posel->findVariable(L"INTENSITY")->getDisplayUnitsFactor());
    EXPECT_EQ(2, posel->findVariable(L"INTENSITY")->getDisplayDecimals());
    EXPECT_EQ(0, posel->findVariable(L"PREDUCTION")->getDisplayUnitsFactor());
    EXPECT_EQ(1, posel->findVariable(L"PREDUCTION")->getDisplayDecimals());

    // The reduced current is held to 6..70 A.
    setValue(*posel, L"INTENSITY", 32);
    setValue(*posel, L"PREDUCTION", 90);
    EXPECT_EQ(6.0, posel->getReduceCurrent());
    setValue(*posel, L"PREDUCTION", 50);
    EXPECT_EQ(16.0, posel->getReduceCurrent());
}

TEST_F(PoselAgainstSlave, FragmentsAndEventsStayWellFormedWithMarkupInNames) {
    startSlave(PoselFixture());
    std::unique_ptr<XCDriverDevicePOSEL> posel = makePosel("Bay &amp; &lt;2&gt;");
    cycle(*posel);
    XCString text;
    std::vector<std::string> fragments;
    for (int (XCDriverDevicePOSEL::*writer)(XCString&, int) :
         {&XCDriverDevicePOSEL::writePlugInfoXml, &XCDriverDevicePOSEL::writePlugStateXml,
          &XCDriverDevicePOSEL::writeChargeInfoXml, &XCDriverDevicePOSEL::writeChargeStateXml}) {
        EXPECT_EQ(1, (posel.get()->*writer)(text, 1));
        fragments.push_back(text.data());
        EXPECT_EQ(0, (posel.get()->*writer)(text, 2));
        EXPECT_TRUE(text.isEmpty());
    }
    posel->writeStateXml(text);
    fragments.push_back("<s>" + std::string(text.data()) + "</s>");
    posel->writeDescriptionXml(text);
    fragments.push_back("<d>" + std::string(text.data()) + "</d>");
    for (const std::string& e : events.take())
        fragments.push_back(e);
    for (const std::string& f : fragments)
        EXPECT_TRUE(chargeXmlWellFormed(f)) << f;
    EXPECT_NE(std::string::npos, fragments[0].find("<name>Bay &amp; &lt;2&gt;.1</name>")) << fragments[0];
    EXPECT_NE(std::string::npos, fragments[0].find("<chargeMode>3</chargeMode><plugCurrent>32</plugCurrent>"))
        << fragments[0];
}

} // namespace
