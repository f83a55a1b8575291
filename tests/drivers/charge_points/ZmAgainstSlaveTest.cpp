/*
 * Checks the ZM driver end to end: a pymodbus slave serves its registers, a second Python process
 * plays the authorisation service, and the driver polls over a pty line. Tests change registers
 * between cycles with setRegisters(), then compare the driver's variables and plug states with the
 * requests in the slave's log. ZmSlaveFixture describes the slave's start state, ZmHooks leads the
 * driver's tag checks to the service's port, and ZmRecordSet collects history rows. The slave must
 * be up before the first cycle, which identifies the device. The last test needs neither process
 * and works on stored records alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../lines/LinePeers.h"
#include "ChargePointTestSupport.h"
#include "drivers/charge_points/XCDriverDeviceZM.h"
#include "drivers/charge_points/XCDriverVarsDeviceZM.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexMEKES.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCHostPath.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"

// The ZM charge point against a pymodbus slave on a pty pair (the slave's
// request log shows what went on the wire) and, for its tag checks, a
// stand-in of the server's authorisation service.

namespace {

typedef XCDriverVarsDeviceZM ZmVars;

// A two-plug ZM, serial 910000123, firmware "5.10", plug 2 in charging
// mode 3 (1008 = 2), pulses 2000; plug 1's counter reads 0x0001 0x86A0.
struct ZmSlaveFixture {
    // 32-bit values take two registers, high word first: 0x0001 0x86A0 is 100000, which the driver
    // shows as 100.0 in AE1, and 0x363D 0x7FFB is the serial 910000123. The firmware is text, two
    // characters to a register: 0x352E is "5." and 0x3130 is "10".
    std::map<int, unsigned> registers = {
        {0, 0x0001},  {1, 0x86A0},     {1008, 2},       {1011, 0x08},    {1015, 0},
        {1016, 2000}, {10000, 0x363D}, {10001, 0x7FFB}, {10002, 0x352E}, {10003, 0x3130},
    };
    // Each entry is handed to the slave as one --refuse-once argument, such as "16:135=1" for a
    // write with function 16 at address 135.
    std::vector<std::string> refusals;

    // Turns the map into the slave's command line, one text per range: the last one reads
    // "10000=13885,32763,13614,12592". A register inside a range but not in the map is served as
    // 0; an entry outside the three ranges is not passed on.
    std::vector<std::string> args(const std::string& log) const {
        std::vector<std::string> a = {"--log", log, "--one-bank"};
        const struct { int first, count; } ranges[] = {{0, 400}, {1000, 20}, {10000, 4}};
        for (const auto& range : ranges) {
            std::string text = std::to_string(range.first) + "=";
            for (int r = range.first; r < range.first + range.count; ++r) {
                auto it = registers.find(r);
                text +=
                    (r == range.first ? "" : ",") + std::to_string(it == registers.end() ? 0 : it->second);
            }
            a.push_back("--registers");
            a.push_back(text);
        }
        for (const std::string& r : refusals) {
            a.push_back("--refuse-once");
            a.push_back(r);
        }
        return a;
    }
};

// The events, and this server's HTTP port as the stand-in's.
class ZmHooks : public ChargeEventCapture {
public:
    // Stays 0 until startStub() has read the port the service listens on.
    int ownHttpPort() const override { return port; }
    XCWString systemUserName() const override { return XCWString(L"system"); }
    XCWString systemUserPassword() const override { return XCWString(L"zm-secret-password"); }
    int port = 0;
};

// Receives the result of queryHistory(). Rows are keyed by their time in seconds, and a cell's
// number is the position of its variable code in the list given to the constructor.
class ZmRecordSet : public HistoryRecordSet {
public:
    // Cells live in a map so that a cell the query never filled is absent, and a test can tell it
    // from a stored 0.
    struct ZmRow : Row {
        void setDouble(int cell, double value) override { cells[cell].setDouble(value); }
        void setValue(int cell, const XCValue& value) override { cells[cell] = value; }
        std::map<int, XCValue> cells;
    };
    explicit ZmRecordSet(std::vector<uint32_t> codes) : m_codes(std::move(codes)) {}
    XCTimeSpan getRecordPeriod() const override { return period; }
    void setRecordPeriod(const XCTimeSpan& p) override { period = p; }
    std::vector<Requested> requestedVariables(XCDriver&) override {
        std::vector<Requested> out;
        for (size_t i = 0; i < m_codes.size(); ++i)
            out.push_back({m_codes[i], static_cast<int>(i)});
        return out;
    }
    // A second call for the same second returns the same row, so several variables can fill it.
    // The map owns the rows through pointers, which keeps a returned row valid when others are
    // inserted.
    Row* findOrInsertRecord(const XCDateTime& time) override {
        std::unique_ptr<ZmRow>& row = rows[time.toUnixSeconds()];
        if (!row)
            row.reset(new ZmRow());
        return row.get();
    }
    XCTimeSpan period{0, 0, 0, 900, 0, 0};
    std::map<uint32_t, std::unique_ptr<ZmRow>> rows;

private:
    std::vector<uint32_t> m_codes;
};

// Holds the line, the two helper processes and the captured events for one test. The slave and the
// service are started by the tests themselves, since their start state differs from case to case.
class ZmAgainstSlave : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ready());
        log = pty.root() + "/requests.log";
        static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
        line.setTimeOut(1000);
        ASSERT_EQ(1, line.open());
    }
    void TearDown() override {
        line.close();
        slave.reset();
        stub.reset();
    }
    // Ends the old slave and removes its log first, so the requests found later all belong to the
    // new one. The global startSlave() needs its :: because this method hides it.
    void startSlave(const ZmSlaveFixture& fixture) {
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu", pty.slaveEnd()};
        for (const std::string& a : fixture.args(log))
            args.push_back(a);
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    // The service announces itself with a line "PORT n"; the number after those five characters
    // goes into the hooks. It must be set before the cycle in which a charge begins, for the
    // driver asks for the port through them.
    void startStub(const std::string& answer) {
        stub.reset(new PeerProcess(
            {"/usr/bin/python3", TELVARO_PEERS_DIR "/authorization_stub.py", "--answer", answer}));
        const std::string ready = stub->readLine(30000);
        ASSERT_EQ(0u, ready.rfind("PORT ", 0)) << ready << stub->errorOutput();
        hooks.port = std::stoi(ready.substr(5));
    }
    // The name is "ZM" followed by the id, so Z1 becomes ZMZ1, the name the authorisation request
    // and the charge record are compared with. Using the same id again picks up what the earlier
    // driver left in its .xaux file.
    std::unique_ptr<XCDriverDeviceZM> makeZm(const char* id = "Z1") {
        const DriverTypeRegistration* registration = modelRegistry().byName("ZM");
        EXPECT_TRUE(registration && registration->device.create);
        std::unique_ptr<XCDriverDeviceZM> zm(
            static_cast<XCDriverDeviceZM*>(registration->device.create(registration->device.variant)));
        XmlDocument config;
        const std::string text = std::string("<driver><id>") + id + "</id><name>ZM" + id +
                                 "</name><stNum>1</stNum><historic>T</historic></driver>";
        EXPECT_EQ(1, config.parse(text.c_str()));
        EXPECT_EQ(1, zm->loadConfig(config.getRoot()));
        zm->start();
        return zm;
    }
    // Polls until a cycle is complete (at most 40 calls).
    void cycle(XCDriverDeviceZM& zm) {
        for (int calls = 0; calls < 40 && zm.pollStep(&line) == 1; ++calls) {
        }
    }
    // A missing file gives an empty text, so a search in it simply fails and the expectation
    // prints what was there.
    std::string auxFile(const char* id = "Z1") const {
        std::ifstream in(XCHostPath::map((std::string("/cfg/") + id + ".xaux").c_str()));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> logLines(const char* prefix) {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if (l.compare(0, std::char_traits<char>::length(prefix), prefix) == 0)
                out.push_back(l);
        return out;
    }
    void clearLog() { std::ofstream(log, std::ios::trunc); }
    // Returns -1 for a variable that has no value yet; an unknown name is a test failure of its
    // own.
    double value(XCDriverDeviceZM& zm, const wchar_t* name) {
        double v = -1;
        XCVSVariable* var = zm.findVariable(name);
        EXPECT_TRUE(var) << "no variable";
        if (var && var->getValueStatus() != 0)
            var->getValueDouble(v);
        return v;
    }
    // An unknown name gives false just like a disabled variable.
    bool enabled(XCDriverDeviceZM& zm, const wchar_t* name) {
        XCVSVariable* var = zm.findVariable(name);
        return var && var->isEnabled();
    }
    // Only marks the value as forced. It reaches the device when the pending values are written,
    // and until that succeeds forced() stays true.
    bool force(XCDriverDeviceZM& zm, const wchar_t* name, double v) {
        XCDriver::VariableHandle handle = 0;
        return zm.getVariableHandle(name, handle) && zm.forceVariableDouble(handle, v);
    }
    bool forced(XCDriverDeviceZM& zm, const wchar_t* name) {
        XCVSVariable* var = zm.findVariable(name);
        return var && var->hasForcedValue();
    }
    // Splits each value into high and low byte, so 1500 goes out as 0x05 0xDC. The write uses the
    // driver's own line and shows up in the slave's log as a "set 16" line too, which is why tests
    // clear the log after preparing registers.
    bool setRegisters(int first, const std::vector<unsigned>& values) {
        std::vector<uint8_t> data;
        for (unsigned v : values) {
            data.push_back(static_cast<uint8_t>(v >> 8));
            data.push_back(static_cast<uint8_t>(v & 0xFF));
        }
        XCModBusTransaction t(40, 0);
        return XCDriver::writeRegistersWithRetry(t, &line, 1, first, static_cast<int>(values.size()),
                                                 data.data(), 16, 3);
    }
    // The requests the stand-in received so far, waiting for `count` of
    // them at most a while each.
    std::vector<std::string> stubRequests(size_t count) {
        // stubSeen keeps what earlier calls have read, so the count is a total since it was last
        // cleared and not a number of new requests. An empty line means that nothing came within
        // 20 s and ends the wait; lines that are not requests are dropped.
        while (stubSeen.size() < count) {
            const std::string next = stub->readLine(20000);
            if (next.empty())
                break;
            if (next.rfind("REQ ", 0) == 0)
                stubSeen.push_back(next);
        }
        return stubSeen;
    }

    // Members are destroyed in reverse order, so the line and both processes go before the pty
    // pair and the settings.
    PtyPair pty;
    ChargeTestSettings settings{"/cfg"};
    ZmHooks hooks;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    std::unique_ptr<PeerProcess> stub;
    std::vector<std::string> stubSeen;
    XCDriverConnectionGRS line;
};

TEST_F(ZmAgainstSlave, IdentifiesByFirmwareAndReadsTheMode3RegistersOfItsMode3PlugOnly) {
    startSlave(ZmSlaveFixture());
    std::unique_ptr<XCDriverDeviceZM> zm = makeZm();
    cycle(*zm);
    ASSERT_EQ(XCDriver::STATUS_OK, zm->getStatus());
    EXPECT_DOUBLE_EQ(5.10, zm->getFirmwareVersion());
    // Register 1008 holds one bit per plug: its 2 selects plug 2 alone, and a 3 would select both.
    EXPECT_FALSE(zm->isMode3Plug(1));
    EXPECT_TRUE(zm->isMode3Plug(2));
    for (const wchar_t* name :
         {L"STATE_VE", L"REDUCTIONPOWER", L"SIGNAL_LEVEL", L"SIGNAL_RCC", L"CC", L"CCC"}) {
        const std::wstring base(name);
        EXPECT_FALSE(enabled(*zm, (base + L"1").c_str())) << base;
        EXPECT_TRUE(enabled(*zm, (base + L"2").c_str())) << base;
    }
    EXPECT_TRUE(enabled(*zm, L"LIMITTIME"));
    EXPECT_TRUE(enabled(*zm, L"SERIAL1"));
    EXPECT_FALSE(enabled(*zm, L"STOPPED1"));
    // The price is 1080000 divided by the pulses setting: 1080000 / 2000 = 540.
    EXPECT_DOUBLE_EQ(540.0, value(*zm, L"EKWH"));
    EXPECT_DOUBLE_EQ(100.0, value(*zm, L"AE1"));
    EXPECT_EQ(0, zm->getPlugState(1));
    // There are only two plugs; a number beyond them gives -99 and not a state.
    EXPECT_EQ(-99, zm->getPlugState(3));

    // With the price known a cycle skips step 1 and, before firmware 6.08,
    // still reads the stop registers.
    clearLog();
    cycle(*zm);
    // The whole list is compared, so the order of the reads and the absence of any further one are
    // checked as well.
    EXPECT_EQ(
        (std::vector<std::string>{"fc 4 addr 0 count 24", "fc 4 addr 256 count 4", "fc 4 addr 168 count 2",
                                  "fc 4 addr 174 count 2", "fc 4 addr 180 count 2", "fc 4 addr 186 count 2",
                                  "fc 4 addr 192 count 2", "fc 4 addr 1017 count 2", "fc 4 addr 1019 count 1",
                                  "fc 4 addr 72 count 2", "fc 4 addr 156 count 2", "fc 4 addr 1005 count 6",
                                  "fc 4 addr 317 count 2"}),
        logLines("fc 4"));

    // The set-up read holds the price setting, the work modes and the
    // mode-3 plugs.
    XmlDocument setup;
    ASSERT_EQ(0, zm->deviceRequest(&line, 1, nullptr, &setup));
    XCWString text;
    setup.getRoot()->getChildText(text, L"information/version", L"");
    EXPECT_STREQ(L"5.10", text.data());
    setup.getRoot()->getChildText(text, L"information/pulsosEuro1", L"");
    EXPECT_STREQ(L"2000", text.data());
    setup.getRoot()->getChildText(text, L"information/workMode4", L"");
    EXPECT_STREQ(L"2", text.data());
    setup.getRoot()->getChildText(text, L"information/mode3", L"");
    // One letter per plug: F for plug 1, T for plug 2. The current limit that follows is present
    // only for the plug in mode 3.
    EXPECT_STREQ(L"FT", text.data());
    EXPECT_TRUE(setup.getRoot()->findNode(L"information/iMax2"));
    EXPECT_FALSE(setup.getRoot()->findNode(L"information/iMax1"));
}

TEST_F(ZmAgainstSlave, OlderFirmwareAndOtherModelsAndThePriceOfThePulses) {
    ZmSlaveFixture fixture;
    fixture.registers[10002] = 0x332E; // "3.90"
    fixture.registers[10003] = 0x3930;
    startSlave(fixture);
    std::unique_ptr<XCDriverDeviceZM> zm = makeZm();
    cycle(*zm);
    ASSERT_EQ(XCDriver::STATUS_OK, zm->getStatus());
    // STATE_VE2 is off although register 1008 still selects plug 2, so with firmware 3.90 the
    // mode-3 variables stay disabled whatever that register says.
    for (const wchar_t* name : {L"EKWH", L"OPENHAT", L"REMOTEACTION1", L"REMOTEACTION2", L"SERIAL1",
                                L"SERIAL2", L"STATE_VE2", L"LIMITTIME"})
        EXPECT_FALSE(enabled(*zm, name)) << name;
    XmlDocument setup;
    ASSERT_EQ(0, zm->deviceRequest(&line, 1, nullptr, &setup));
    const XmlNode* information = setup.getRoot()->findNode(L"information");
    ASSERT_TRUE(information);
    std::vector<std::wstring> keys;
    for (auto it = information->childrenBegin(); it != information->childrenEnd(); ++it)
        keys.push_back((*it)->getName().data());
    EXPECT_EQ((std::vector<std::wstring>{L"version", L"mode3"}), keys);

    // The price of a pulses setting, and the setting written for a price.
    const struct {
        unsigned pulses;
        double price;
    } prices[] = {{0, 999.999999}, {1080, 999.999999}, {1081, 999.074931}, {2000, 540.0}};
    // 1080000 / 1081 gives 999.074931. At 1080 pulses the quotient would be 1000, which is held to
    // 999.999999, and 0 pulses gives that same upper limit instead of a division by zero.
    for (const auto& p : prices)
        EXPECT_DOUBLE_EQ(p.price, XCDriverDeviceZM::priceValue(p.pulses)) << p.pulses;
    // The reverse way is limited at both ends. A price of 0.01 would need 108000000 pulses and
    // gets 16776960; a price of 2000 would need 540 and gets 1080, the setting of the highest
    // price.
    EXPECT_EQ(16776960u, XCDriverDeviceZM::pulsesOfPrice(0.01));
    EXPECT_EQ(1080u, XCDriverDeviceZM::pulsesOfPrice(2000.0));

    // Another model's serial: status 66; the identity check tells it too.
    ASSERT_TRUE(setRegisters(10000, {0x364C, 0xC1C0})); // 911000000
    // The driver identified itself with the old serial, so this result shows that verifyIdentity()
    // reads the registers again.
    EXPECT_EQ(XCDriver::REQUEST_OTHER_DEVICE, zm->verifyIdentity(&line));
    std::unique_ptr<XCDriverDeviceZM> other = makeZm("Z2");
    cycle(*other);
    EXPECT_EQ(XCDriver::STATUS_OTHER_MODEL, other->getStatus());
}

TEST_F(ZmAgainstSlave, PlugStatesFollowTheOutputsAndEachChargeEndsOnce) {
    startSlave(ZmSlaveFixture());
    std::unique_ptr<XCDriverDeviceZM> zm = makeZm();
    cycle(*zm);
    // Drops the events of the first cycle, so the counts at the end cover the steps alone.
    hooks.take();
    // Each row: the registers set before a cycle, then plug 1's state.
    const struct {
        // The rows build on each other, since registers keep their values between steps. The
        // second row, for example, changes only the output and leaves register 156 at 1.
        std::vector<std::pair<int, unsigned>> set;
        int state;
    } steps[] = {
        {{{156, 1}, {72, 1}}, 8},     // the charge output (device-authorised: no call)
        {{{72, 0}}, 11},              // the output falls: the charge has ended
        {{}, 0},                      // one cycle later the plug is free
        {{{9, 0x4200}}, 1},           // a tag at the plug
        {{{9, 0}, {1005, 0x20}}, -2}, // out of service
        {{{72, 1}}, -2},              // out of service beats the output
        {{{1005, 0}, {72, 0}}, 0},
    };
    for (size_t k = 0; k < sizeof steps / sizeof steps[0]; ++k) {
        for (const auto& r : steps[k].set)
            ASSERT_TRUE(setRegisters(r.first, {r.second}));
        // Exactly one cycle per row, because state 11 lasts for a single cycle: another one here
        // would already show the plug free.
        cycle(*zm);
        EXPECT_EQ(steps[k].state, zm->getPlugState(1)) << "step " << k;
        EXPECT_EQ(steps[k].state, static_cast<int>(value(*zm, L"WORK_STATE1"))) << "step " << k;
    }
    const std::vector<int> codes = chargeEventCodes(hooks.take());
    // The output comes on twice in the steps, but the second time the plug is out of service, so
    // the two event codes still appear once each.
    EXPECT_EQ(1, std::count(codes.begin(), codes.end(), 101));
    EXPECT_EQ(1, std::count(codes.begin(), codes.end(), 102));
}

TEST_F(ZmAgainstSlave, ForcedCommandsAreWrittenAndAFailedOneStaysForced) {
    ZmSlaveFixture fixture;
    // The first write to register 135, the one STOP1 goes to, is refused; the next one passes.
    fixture.refusals = {"16:135=1"};
    startSlave(fixture);
    std::unique_ptr<XCDriverDeviceZM> zm = makeZm();
    cycle(*zm);
    clearLog();
    ASSERT_TRUE(force(*zm, L"STOP1", 1));
    ASSERT_TRUE(force(*zm, L"REDUCTIONPOWER2", 250));
    ASSERT_TRUE(force(*zm, L"EKWH", 0.01));
    ASSERT_TRUE(force(*zm, L"OUT_OF_SERVICE2", 1));
    ASSERT_TRUE(force(*zm, L"OPENHAT", 1));
    // One refused write makes the result 0 but does not hold up the others, so EKWH and
    // OUT_OF_SERVICE2 are no longer forced afterwards.
    EXPECT_EQ(0, zm->writePendingValues(&line));
    EXPECT_TRUE(forced(*zm, L"STOP1"));
    EXPECT_TRUE(zm->isWritePending());
    EXPECT_FALSE(forced(*zm, L"EKWH"));
    EXPECT_FALSE(forced(*zm, L"OUT_OF_SERVICE2"));
    // The forced 0.01 does not come back. The setting was limited to 16776960 pulses, and the
    // variable shows the price these stand for: 1080000 / 16776960 = 0.064374.
    EXPECT_DOUBLE_EQ(0.064374, value(*zm, L"EKWH"));
    EXPECT_EQ(1, zm->writePendingValues(&line));
    EXPECT_FALSE(zm->isWritePending());
    // The driver writes in its own order, not in the order of forcing. 16776960 is 0xFFFF00 and
    // goes out as 255 and 65280, the reduction of 250 is held to 99, and 64 is the service bit of
    // plug 2. Register 135 comes last because only the second call got it through.
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 1015 values 255,65280", "set 16 addr 153 values 65535",
                                        "set 16 addr 175 values 99", "set 16 addr 1005 values 64",
                                        "set 16 addr 135 values 65535"}),
              logLines("set"));

    // The plug commands force their command variables.
    EXPECT_EQ(0, zm->stopCharge(2, 0));
    EXPECT_TRUE(forced(*zm, L"REMOTEACTION2"));
    EXPECT_EQ(0, zm->enablePlug(1));
    EXPECT_TRUE(forced(*zm, L"OUT_OF_SERVICE1"));
    // Plug 3 does not exist, so the command is turned down with -2.
    EXPECT_EQ(-2, zm->disablePlug(3, 2));
    // The remote action on a free plug releases it (2) and reads its tag.
    ASSERT_TRUE(setRegisters(8, {0x0100, 0}));
    clearLog();
    EXPECT_EQ(1, zm->writePendingValues(&line));
    // The new state is there right after the write, with no cycle in between.
    EXPECT_EQ(2, zm->getPlugState(2));
    EXPECT_EQ(0, zm->getPlugState(1));
    // Plug 1 is in service already: register 1005 is read, not written.
    EXPECT_FALSE(forced(*zm, L"OUT_OF_SERVICE1"));
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 157 values 0"}), logLines("set"));
    // A speed change to the speed the device runs at, without a station,
    // writes nothing.
    clearLog();
    // The result is 1 although nothing goes out, so a speed that needs no change counts as done.
    EXPECT_EQ(1, zm->setDeviceBaudRate(&line, 0, 0));
    EXPECT_TRUE(logLines("set").empty());
}

TEST_F(ZmAgainstSlave, TheSetUpWriteWritesWhatTheFirmwareKnowsAndIdentifiesAgain) {
    startSlave(ZmSlaveFixture());
    std::unique_ptr<XCDriverDeviceZM> zm = makeZm();
    cycle(*zm);
    ASSERT_FALSE(zm->needsIdentification());
    XmlDocument setup;
    ASSERT_EQ(1,
              setup.parse("<deviceCfg><information><pulsosEuro1>3000</pulsosEuro1><euros>5</euros>"
                          "<timeLimit>6</timeLimit><timeReset>7</timeReset><workMode1>1</workMode1>"
                          "<workMode2>2</workMode2><workMode3>0</workMode3><workMode4>3</workMode4>"
                          "<workMode5>0</workMode5><workMode6>9</workMode6><iMax1>16</iMax1><iMax2>32</iMax2>"
                          "<noChargeTime>60</noChargeTime></information></deviceCfg>"));
    clearLog();
    ASSERT_EQ(0, zm->deviceRequest(&line, 2, nullptr, &setup));
    // Each element of the document has its own write, and the order is fixed. The pulses take two
    // registers, 0 and 3000; the six work modes go to 1005 up to 1010.
    EXPECT_EQ((std::vector<std::string>{
                  "set 16 addr 1015 values 0,3000", "set 16 addr 1012 values 5", "set 16 addr 1013 values 6",
                  "set 16 addr 1014 values 7", "set 16 addr 1005 values 1", "set 16 addr 1006 values 2",
                  "set 16 addr 1007 values 0", "set 16 addr 1008 values 3", "set 16 addr 1009 values 0",
                  "set 16 addr 1010 values 9", "set 16 addr 1017 values 16", "set 16 addr 1018 values 32",
                  "set 16 addr 1019 values 60"}),
              logLines("set"));
    // The price follows from the written setting at once, 1080000 / 3000 = 360, before any cycle
    // has read it back.
    EXPECT_DOUBLE_EQ(360.0, value(*zm, L"EKWH"));
    // A set-up write can change which plugs are in mode 3, and with them the enabled variables, so
    // the driver has to identify the device anew.
    EXPECT_TRUE(zm->needsIdentification());
    // The next cycle identifies again: both plugs are now in mode 3.
    cycle(*zm);
    // workMode4 went to register 1008 as 3, which sets the bits of both plugs.
    EXPECT_TRUE(zm->isMode3Plug(1));
    EXPECT_TRUE(enabled(*zm, L"STATE_VE1"));
}

// The charge of plug 1 once its output comes on with a tag: the stand-in
// answers as the case says.
TEST_F(ZmAgainstSlave, ARefusedOrUnansweredTagStopsTheChargeAfterAtMostThreeCalls) {
    // An answer naming the device by name or by id authorises the charge. Other answers, the empty
    // one included, settle the matter after one call, whereas a malformed answer, an error status
    // or silence is tried three times before the charge is refused.
    const struct {
        const char* answer;
        bool authorized;
        size_t calls;
    } cases[] = {
        {"name=ZMZ1", true, 1}, {"id=Z1", true, 1},      {"refuse", false, 1},     {"devices", false, 1},
        {"empty", false, 1},    {"malformed", false, 3}, {"status=501", false, 3}, {"silent", false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        startSlave(ZmSlaveFixture());
        startStub(c.answer);
        // The new service starts with no requests, so those of the case before must not count
        // towards its total.
        stubSeen.clear();
        std::unique_ptr<XCDriverDeviceZM> zm = makeZm();
        // This cycle sees plug 1 with its output off, so the output set below is the start of a
        // charge for the next cycle.
        cycle(*zm);
        // The tag's words come low word first, each with its bytes swapped: 0x3412 gives 0x1234
        // and 0x7856 gives 0x5678.
        ASSERT_TRUE(setRegisters(8, {0x3412, 0x7856})); // tag 0x56781234
        ASSERT_TRUE(setRegisters(72, {1}));
        clearLog();
        cycle(*zm);
        const std::vector<std::string> requests = stubRequests(c.calls);
        ASSERT_EQ(c.calls, requests.size());
        EXPECT_NE(std::string::npos, requests[0].find("REQ PUT /services/chargePointsInterface/"
                                                      "authorizedDevices.xml"));
        // The request carries the tag as hex, filled up to ten digits.
        EXPECT_NE(std::string::npos, requests[0].find("<tag>0056781234</tag>")) << requests[0];
        EXPECT_NE(std::string::npos, requests[0].find("<device><id>Z1</id><name>ZMZ1</name></device>"))
            << requests[0];
        EXPECT_EQ(c.authorized, zm->getChargeRecord(0).authorized != 0);
        // A refused charge leaves its record closed with state 0; plug 1 is record 0.
        EXPECT_EQ(c.authorized ? 1 : 0, zm->getChargeRecord(0).chargeState);
        cycle(*zm);
        const std::vector<std::string> sets = logLines("set");
        // Register 135 is the stop command of plug 1. The log was cleared before the charge began,
        // so a stop written in either of the two cycles is found.
        const bool stopped =
            std::find(sets.begin(), sets.end(), "set 16 addr 135 values 65535") != sets.end();
        EXPECT_EQ(!c.authorized, stopped);
        // The check is made once per charge.
        EXPECT_EQ(c.calls, stubRequests(c.calls).size());
        stub.reset();
        slave.reset();
    }
}

TEST_F(ZmAgainstSlave, ADeviceAuthorisedChargeMakesNoCallAndLeavesOneRecordWhenItEnds) {
    // The clock stands still unless advanced, which makes the begin, end and duration below exact
    // numbers.
    ChargeTestClock clock(1767225600); // 2026-01-01 00:00:00 UTC
    startSlave(ZmSlaveFixture());
    startStub("refuse");
    std::unique_ptr<XCDriverDeviceZM> zm = makeZm();
    cycle(*zm);
    // Register 156 marks the charge as authorised by the device.
    ASSERT_TRUE(setRegisters(156, {0xFFFF}));
    // 0xD204 with its bytes swapped is 0x04D2 = 1234. The meter of plug 1 below counts in
    // thousandths, so 1500 is 1.5 kWh.
    ASSERT_TRUE(setRegisters(8, {0xD204, 0})); // tag 1234
    ASSERT_TRUE(setRegisters(2, {0, 1500}));   // 1.5 kWh so far
    ASSERT_TRUE(setRegisters(256, {0, 77}));   // SERIAL1
    ASSERT_TRUE(setRegisters(72, {1}));
    cycle(*zm);
    EXPECT_EQ(2.0, value(*zm, L"MODE1"));
    EXPECT_EQ(1, zm->getChargeRecord(0).chargeState);
    EXPECT_EQ(1767225600.0, value(*zm, L"BEGINDATE1"));
    EXPECT_NE(std::string::npos, auxFile().find("<state>1</state>")) << auxFile();
    // The base's plug records stay in the same file.
    EXPECT_NE(std::string::npos, auxFile().find("<plugs>")) << auxFile();

    // The open charge survives a restart: its begin and duration are back.
    zm->stop();
    // The driver is destroyed completely, so whatever the next one knows about the charge must
    // come from the file.
    zm.reset();
    clock.advance(300);
    zm = makeZm();
    EXPECT_EQ(1, zm->getChargeRecord(0).chargeState);
    EXPECT_EQ(1767225600.0, value(*zm, L"BEGINDATE1"));
    // The 300 s passed while no driver existed and count all the same, since the duration runs
    // from the stored begin. It is there before the first poll.
    EXPECT_EQ(300.0, value(*zm, L"TIME1"));
    // Two cycles with the output still on must neither end the restored charge nor take it for a
    // new one.
    cycle(*zm);
    cycle(*zm);
    EXPECT_EQ(1, zm->getChargeRecord(0).authorized);

    clock.advance(300);
    ASSERT_TRUE(setRegisters(72, {0}));
    cycle(*zm);
    // The begin plus 2 x 300 s, the advance during the restart and the one after it.
    EXPECT_EQ(1767226200.0, value(*zm, L"ENDDATE1"));
    EXPECT_EQ(600.0, value(*zm, L"TIME1"));
    EXPECT_EQ(0, zm->getChargeRecord(0).chargeState);
    EXPECT_EQ(0u, stubRequests(0).size());

    // The month's charge file holds one record, read by an independent
    // reader.
    wchar_t path[1024];
    zm->getDataFilePath(path, 1024, XCDateTime(1767225600.0), 14);
    ASSERT_TRUE(path[0]);
    // Takes each wide character as one byte, which holds for a plain ASCII path such as this one.
    const std::string narrow(path, path + std::wcslen(path));
    const ProgramResult dump = runProgram(
        {"/usr/bin/python3", TELVARO_PEERS_DIR "/virtual_file.py", "dump", XCHostPath::map(narrow)});
    ASSERT_EQ(0, dump.exitCode) << dump.output;
    const size_t record = dump.output.find("\nrecord ");
    ASSERT_NE(std::string::npos, record) << dump.output;
    // Searching again from one character further on must find nothing, which proves that there is
    // a single record.
    EXPECT_EQ(std::string::npos, dump.output.find("\nrecord ", record + 1)) << dump.output;
    // The record is stamped with the begin of the charge and holds its end in field 100. The
    // blanks around a field keep 300=1.5 from matching a longer number such as 1.55.
    for (const char* field :
         {" 1767225600.0 0=1.0 ", " 100=1767226200.0 ", " 300=1.5 ", " 400=1234.0 ", " 500=77.0"})
        EXPECT_NE(std::string::npos, dump.output.find(field)) << field << dump.output;

    // The code after kTMEKES stands for plug 2. It had no charge, so its column stays without a
    // cell in the row of plug 1.
    ZmRecordSet records({ZmVars::kTMEKES, ZmVars::kTMEKES + 1});
    ASSERT_TRUE(zm->queryHistory(records, XCDateTime(1767225000.0), XCDateTime(1767230000.0)));
    ASSERT_EQ(1u, records.rows.size());
    const ZmRecordSet::ZmRow& row = *records.rows.begin()->second;
    ASSERT_EQ(1u, row.cells.count(0));
    EXPECT_EQ(0u, row.cells.count(1));
    // The cast gives null when the cell holds no complex value of this type, and the assertion
    // below then ends the test before the pointer is used.
    const XCValueComplexMEKES* charge =
        dynamic_cast<const XCValueComplexMEKES*>(row.cells.at(0).getComplex());
    ASSERT_TRUE(charge);
    EXPECT_EQ(1234.0, charge->tag);
    EXPECT_EQ(77.0, charge->serial);
    EXPECT_STREQ(L"ZMZ1.1", charge->socket.data());
}

TEST(ZmHistory, CountersGiveTheirIncreaseAndPowersTheirStoredValue) {
    ScratchFolder scratch;
    // Sends the driver's file paths into the scratch folder, so the records written below start
    // from nothing.
    XCHostPath::setRoot(scratch.path());
    ChargeTestSettings settings{"/cfg"};
    ChargeEventCapture events;
    XCDriverDeviceZM zm;
    XmlDocument config;
    ASSERT_EQ(1, config.parse("<driver><id>Z8</id><name>ZM8</name><stNum>1</stNum>"
                              "<savePeriod>900</savePeriod></driver>"));
    ASSERT_EQ(1, zm.loadConfig(config.getRoot()));
    const double t0 = 1767225600.0;
    const struct {
        double counter, power;
    } readings[] = {{100.0, 1.0}, {500.0, 2.0}, {400.0, 3.0}, {450.5, 4.0}};
    // Four records are written, stamped t0 + 900 to t0 + 3600 s. The third counter is lower than
    // the second on purpose, to show what happens when a counter goes back.
    for (size_t k = 0; k < 4; ++k) {
        zm.findVariableByCode(ZmVars::kAE)->setValueDouble(readings[k].counter);
        zm.findVariableByCode(ZmVars::kAPI)->setValueDouble(readings[k].power);
        zm.prepareStoreRecord();
        // Records stamp the end of their period.
        zm.writeStdRecord(XCDateTime(t0 + 900.0 * (k + 1)));
    }
    // The order fixes the columns used below: 0 is the increase, 1 and 2 the counter at the begin
    // and end of the period, 3 the power.
    ZmRecordSet records({ZmVars::kAE, ZmVars::kAEB, ZmVars::kAEE, ZmVars::kAPI, ZmVars::kTMEKES});
    ASSERT_TRUE(zm.queryHistory(records, XCDateTime(t0), XCDateTime(t0 + 3600)));
    // Gives -1 when the row or the cell is absent. No reading in this test is negative, so -1
    // cannot be mistaken for a stored value.
    auto cell = [&](double row, int column) {
        auto it = records.rows.find(static_cast<uint32_t>(row));
        if (it == records.rows.end() || it->second->cells.count(column) == 0)
            return -1.0;
        return it->second->cells.at(column).getDouble();
    };
    // The record of 00:30 fills the row of 00:15.
    EXPECT_DOUBLE_EQ(400.0, cell(t0 + 900, 0));
    // The row at t0 + 900 lies between the first two records: it begins at 100, ends at 500, and
    // the increase is 400.
    EXPECT_DOUBLE_EQ(100.0, cell(t0 + 900, 1));
    EXPECT_DOUBLE_EQ(500.0, cell(t0 + 900, 2));
    // The power is the stored value, not an increase.
    EXPECT_DOUBLE_EQ(2.0, cell(t0 + 900, 3));
    // A counter that went back leaves its cell empty.
    EXPECT_EQ(-1.0, cell(t0 + 1800, 0));
    // Only the counter's cell is dropped: the power in the same row is still filled, from the
    // record that ends the period.
    EXPECT_DOUBLE_EQ(3.0, cell(t0 + 1800, 3));
    // The count goes on from the lower reading: 450.5 - 400 = 50.5.
    EXPECT_DOUBLE_EQ(50.5, cell(t0 + 2700, 0));
    XCHostPath::resetRoot();
}

} // namespace
