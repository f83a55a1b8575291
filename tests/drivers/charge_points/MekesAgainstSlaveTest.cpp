/*
 * Runs the charge-point driver through whole poll cycles against a Modbus slave process and
 * compares its variables, plug states, files and the slave's request log. MekesFixture describes
 * the registers the slave starts with, and the test class joins slave and driver through a pty
 * pair. Tests act either by forcing variables, which the driver then writes, or by setting slave
 * registers directly, as if the device had changed by itself. Two further tests need no slave:
 * they fill the variables by hand, write records and read them back through queryHistory.
 * MekesRecordSet collects those history reads by second and column.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../lines/LinePeers.h"
#include "ChargePointTestSupport.h"
#include "drivers/charge_points/XCDriverDeviceMEKES.h"
#include "drivers/charge_points/XCDriverVarsDeviceMEKES.h"
#include "drivers/framework/DataFileNames.h"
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

// The MEKES charge point against a pymodbus slave on a pty pair; the
// slave's request log shows what went on the wire.

namespace {

typedef XCDriverVarsDeviceMEKES MekesVars;

// A two-plug device, serial 906000001, firmware "1.03x"; plug 1's energy
// counter reads 0x0001 0x86A0.
struct MekesFixture {
    // High register first: 0x36007681 is 906000001, just inside the serial range the driver
    // accepts.
    unsigned serialHigh = 0x3600, serialLow = 0x7681;
    unsigned plugs = 2;
    // One block of twelve registers with 32-bit values as high and low halves. The first pair,
    // 0x000186A0, is 100000 and is published as 100.0; the next two, 500 and 3000, become 0.5 and
    // 3.0.
    std::vector<unsigned> plug1 = {0x0001, 0x86A0, 0, 0x01F4, 0, 0x0BB8, 0x0100, 1, 0, 0, 0, 0};
    // Each entry is passed to the slave as one refusal; "16:73=1" turns down the first function 16
    // write to register 73.
    std::vector<std::string> refusals;

    // Turns the fixture into the slave's command line, giving each register range as
    // "first=v1,v2,...".
    std::vector<std::string> args(const std::string& log) const {
        std::vector<std::string> a = {"--log", log, "--one-bank"};
        auto regs = [&a](int first, const std::vector<unsigned>& values) {
            std::string text = std::to_string(first) + "=";
            for (size_t i = 0; i < values.size(); ++i)
                text += (i ? "," : "") + std::to_string(values[i]);
            a.push_back("--registers");
            a.push_back(text);
        };
        // 93 registers from address 0: six plug blocks of twelve (0 to 71), the six outputs from
        // 72, and further on the switches from 84. All are zero except plug 1's block, which is
        // copied over the start.
        std::vector<unsigned> blocks(12 * 6 + 6 + 6 + 3 + 6, 0);
        std::copy(plug1.begin(), plug1.end(), blocks.begin());
        regs(0, blocks);
        regs(1000, {1, 0x0100, 0x0100, 0, 0});
        regs(1025, {0});
        // Serial in 10000 and 10001, version text in the next three registers, plug count in 10005
        // and 10006. The count is split like the serial, so 2 becomes 0 and 2.
        regs(10000, {serialHigh, serialLow, 0x312E, 0x3033, 0x7800, plugs >> 16, plugs & 0xFFFF});
        for (const std::string& r : refusals) {
            a.push_back("--refuse-once");
            a.push_back(r);
        }
        return a;
    }
};

// The cells of a history read, complex payloads kept whole.
class MekesRecordSet : public HistoryRecordSet {
public:
    // A cell exists only once the driver has set it, so count() on the map tells "no value" from a
    // value of zero.
    struct MekesRow : Row {
        void setDouble(int cell, double value) override { cells[cell].setDouble(value); }
        void setValue(int cell, const XCValue& value) override { cells[cell] = value; }
        std::map<int, XCValue> cells;
    };
    // The order of the codes fixes the columns: the first code asked for fills cell 0, the second
    // cell 1.
    explicit MekesRecordSet(std::vector<uint32_t> codes) : m_codes(std::move(codes)) {}
    XCTimeSpan getRecordPeriod() const override { return period; }
    void setRecordPeriod(const XCTimeSpan& p) override { period = p; }
    std::vector<Requested> requestedVariables(XCDriver&) override {
        std::vector<Requested> out;
        for (size_t i = 0; i < m_codes.size(); ++i)
            out.push_back({m_codes[i], static_cast<int>(i)});
        return out;
    }
    // Rows are keyed by whole seconds, so two values of the same second land in one row. The set
    // keeps ownership of the row; the returned pointer stays valid while the set lives, because
    // rows are never removed.
    Row* findOrInsertRecord(const XCDateTime& time) override {
        std::unique_ptr<MekesRow>& row = rows[time.toUnixSeconds()];
        if (!row)
            row.reset(new MekesRow());
        return row.get();
    }
    // Matches the savePeriod of 900 that the counter test configures.
    XCTimeSpan period{0, 0, 0, 900, 0, 0};
    std::map<uint32_t, std::unique_ptr<MekesRow>> rows;

private:
    std::vector<uint32_t> m_codes;
};

// Gives null for a plain value and for a complex value of another class, so callers assert on the
// result before they read through it.
const XCValueComplexMEKES* mekesPayload(const XCValue& value) {
    return value.getType() == XCValue::TypeComplex
               ? dynamic_cast<const XCValueComplexMEKES*>(value.getComplex())
               : nullptr;
}

// Each test gets its own pty pair, line and settings, and starts the slave itself so that it can
// choose the registers and refusals first.
class MekesAgainstSlave : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ready());
        log = pty.root() + "/requests.log";
        static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
        line.setTimeOut(500);
        ASSERT_EQ(1, line.open());
    }
    // The driver's end is closed before the slave process goes away.
    void TearDown() override {
        line.close();
        slave.reset();
    }
    void startSlave(const MekesFixture& fixture) {
        // The old slave has to end before its log is removed, so that the new one begins with an
        // empty log.
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu", pty.slaveEnd()};
        for (const std::string& a : fixture.args(log))
            args.push_back(a);
        // The leading "::" selects the free helper; without it the name would resolve to this
        // method. A failed ASSERT leaves only this method, not the calling test.
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    // Builds the driver through the model registry, so the registration is exercised as well. The
    // station number 1 is also the unit that setRegisters writes to. The checks are EXPECTs
    // because gtest's ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<XCDriverDeviceMEKES> makeMekes(const char* id = "M1") {
        const DriverTypeRegistration* registration = modelRegistry().byName("MEKES");
        EXPECT_TRUE(registration && registration->device.create);
        std::unique_ptr<XCDriverDeviceMEKES> mekes(
            static_cast<XCDriverDeviceMEKES*>(registration->device.create(registration->device.variant)));
        XmlDocument config;
        const std::string text = std::string("<driver><id>") + id + "</id><name>CP" + id +
                                 "</name><stNum>1</stNum><historic>T</historic></driver>";
        EXPECT_EQ(1, config.parse(text.c_str()));
        EXPECT_EQ(1, mekes->loadConfig(config.getRoot()));
        mekes->start();
        return mekes;
    }
    // Polls until a cycle is complete (at most 30 calls).
    void cycle(XCDriverDeviceMEKES& mekes) {
        // A result of 1 means the cycle has more steps. The limit keeps a driver that never
        // finishes from hanging the test; reaching it is not reported here, so the tests check
        // status or values afterwards.
        for (int calls = 0; calls < 30 && mekes.pollStep(&line) == 1; ++calls) {
        }
    }
    // Maps the driver's path to the real file in the scratch area. A missing file reads as an
    // empty string, so the searches in it fail and print it.
    std::string auxFile(const char* id = "M1") const {
        std::ifstream in(XCHostPath::map((std::string("/cfg/") + id + ".xaux").c_str()));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Selects by the start of the line: "set" picks writes such as "set 16 addr 72 values 65535",
    // "fc 4" the reads with function 4.
    std::vector<std::string> logLines(const char* prefix) {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if (l.compare(0, std::char_traits<char>::length(prefix), prefix) == 0)
                out.push_back(l);
        return out;
    }
    // Empties the log without restarting the slave, so the next check sees only later requests.
    void clearLog() { std::ofstream(log, std::ios::trunc); }
    // Returns -1 for a missing variable or one without a valid status, which keeps "not read"
    // apart from a real 0. The EXPECT does not stop the test, hence the second check of the
    // pointer.
    double value(XCDriverDeviceMEKES& mekes, const wchar_t* name) {
        double v = -1;
        XCVSVariable* var = mekes.findVariable(name);
        EXPECT_TRUE(var) << "no variable";
        if (var && var->getValueStatus() != 0)
            var->getValueDouble(v);
        return v;
    }
    // Only marks the value as wanted; the write to the device follows in a later poll cycle or in
    // writePendingValues.
    bool force(XCDriverDeviceMEKES& mekes, const wchar_t* name, double v) {
        XCDriver::VariableHandle handle = 0;
        return mekes.getVariableHandle(name, handle) && mekes.forceVariableDouble(handle, v);
    }
    // True while a forced value is held, which the tests use to see whether a write is still
    // outstanding.
    bool forced(XCDriverDeviceMEKES& mekes, const wchar_t* name) {
        XCVSVariable* var = mekes.findVariable(name);
        return var && var->hasForcedValue();
    }
    // Changes the slave over the same line, without the driver object knowing. Registers go high
    // byte first: 0x3600 is sent as 0x36, 0x00.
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

    PtyPair pty;
    ChargeTestSettings settings{"/cfg"};
    ChargeEventCapture events;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
};

TEST_F(MekesAgainstSlave, IdentifiesATwoPlugDeviceAndReadsItsPlugsAndOutputs) {
    startSlave(MekesFixture());
    std::unique_ptr<XCDriverDeviceMEKES> mekes = makeMekes();
    cycle(*mekes);
    ASSERT_EQ(XCDriver::STATUS_OK, mekes->getStatus());
    // The number comes from the version text: "1.03x" gives 103.
    EXPECT_EQ(103, mekes->getFirmwareVersion());
    EXPECT_EQ(2, mekes->getDevicePlugs());
    EXPECT_EQ(2, mekes->getInstalledPlugs());
    EXPECT_EQ(100.0, value(*mekes, L"AE1"));
    EXPECT_DOUBLE_EQ(0.5, value(*mekes, L"AEP1"));
    EXPECT_DOUBLE_EQ(3.0, value(*mekes, L"API1"));
    EXPECT_EQ(1.0, value(*mekes, L"CC1"));
    EXPECT_EQ(0.0, value(*mekes, L"AUX1"));
    // Plugs 3 to 6 are not shown; ONOFF2 serves plugs 3 and 4.
    EXPECT_TRUE(mekes->findVariable(L"AE2")->isEnabled());
    EXPECT_FALSE(mekes->findVariable(L"AE3")->isEnabled());
    EXPECT_FALSE(mekes->findVariable(L"ONOFF2")->isEnabled());
    // The identification wrote the plug count beside the plug records.
    const std::string aux = auxFile();
    EXPECT_NE(std::string::npos, aux.find("<numberPlugs>2</numberPlugs>")) << aux;
    EXPECT_NE(std::string::npos, aux.find("<plugs>")) << aux;
    // The flag reads 0 for a plug the device has and 1 for one it lacks.
    EXPECT_EQ(0.0, value(*mekes, L"EXIST2"));
    EXPECT_EQ(1.0, value(*mekes, L"EXIST3"));
    // A plug that reads nothing after "not read yet" waits (7).
    EXPECT_EQ(7, mekes->getPlugState(1));
    // The state held inside the driver is also published as a variable.
    EXPECT_EQ(7.0, value(*mekes, L"WORK_STATE1"));
    // A cycle of a two-plug device reads both blocks and the outputs.
    clearLog();
    cycle(*mekes);
    EXPECT_EQ(
        (std::vector<std::string>{"fc 4 addr 0 count 12", "fc 4 addr 12 count 12", "fc 4 addr 72 count 6"}),
        logLines("fc 4"));
}

// Checks both edges of the serial range, 906000000 and 906999999, and the nearest number outside
// each.
TEST_F(MekesAgainstSlave, AcceptsOnlyItsOwnSerialRangeAndHoldsThePlugCountToSix) {
    MekesFixture fixture;
    startSlave(fixture);
    std::unique_ptr<XCDriverDeviceMEKES> mekes = makeMekes();
    const struct {
        unsigned serial;
        int answer;
    } cases[] = {{905999999u, XCDriver::REQUEST_OTHER_DEVICE},
                 {906000000u, XCDriver::REQUEST_DONE},
                 {906999999u, XCDriver::REQUEST_DONE},
                 {907000000u, XCDriver::REQUEST_OTHER_DEVICE}};
    for (const auto& c : cases) {
        // Splits the serial into high and low registers, as the fixture does.
        ASSERT_TRUE(setRegisters(10000, {c.serial >> 16, c.serial & 0xFFFF}));
        EXPECT_EQ(c.answer, mekes->verifyIdentity(&line)) << c.serial;
    }
    // The poll refuses another model with status 66.
    cycle(*mekes);
    // The slave still holds the last serial of the table, 907000000, so the order of the cases
    // matters here.
    EXPECT_EQ(XCDriver::STATUS_OTHER_MODEL, mekes->getStatus());

    // Plug counts outside 1..6 from the device.
    ASSERT_TRUE(setRegisters(10000, {0x3600, 0x7681}));
    // 0x10001 has a low register of 1; the expected 6 shows that the high register counts too.
    // Zero is raised to 1, and 9 is cut to 6.
    const struct {
        unsigned reported;
        int held;
    } counts[] = {{9, 6}, {0x10001, 6}, {0, 1}, {4, 4}};
    for (const auto& c : counts) {
        ASSERT_TRUE(setRegisters(10005, {c.reported >> 16, c.reported & 0xFFFF}));
        ASSERT_TRUE(mekes->identify(&line, false)) << c.reported;
        EXPECT_EQ(c.held, mekes->getDevicePlugs()) << c.reported;
    }
    // The information block names the model by its plug count.
    XmlDocument document;
    // The last case left the driver with 4 plugs, which is why the model is expected to end in
    // "L4".
    ASSERT_EQ(0, mekes->deviceRequest(&line, 1, nullptr, &document));
    XCWString text;
    document.getRoot()->getChildText(text, L"information/version", L"");
    EXPECT_STREQ(L"1.03x", text.data());
    document.getRoot()->getChildText(text, L"information/model", L"");
    EXPECT_STREQ(L"MEKES-L4", text.data());
    ASSERT_TRUE(setRegisters(10005, {0, 1}));
    ASSERT_TRUE(mekes->identify(&line, false));
    ASSERT_EQ(0, mekes->deviceRequest(&line, 1, nullptr, &document));
    document.getRoot()->getChildText(text, L"information/model", L"");
    EXPECT_STREQ(L"MEKES-SL", text.data());
}

TEST_F(MekesAgainstSlave, AReservedChargeIsSwitchedOnAndOffAndLeavesItsRecord) {
    // Replaces the wall clock until the end of the test, so the dates can be compared exactly.
    ChargeTestClock clock(1767225600); // 2026-01-01 00:00:00 UTC
    startSlave(MekesFixture());
    std::unique_ptr<XCDriverDeviceMEKES> mekes = makeMekes();
    cycle(*mekes);
    ASSERT_EQ(XCDriver::STATUS_OK, mekes->getStatus());
    clearLog();
    // The reservation supplies the tag of the charge; forcing the output then starts it.
    ASSERT_TRUE(force(*mekes, L"RESERVED1", 1234));
    ASSERT_TRUE(force(*mekes, L"DO1", 1));
    cycle(*mekes);
    // One write only: the output goes to register 72 as 65535 for "on", while the reservation
    // never goes to the device.
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 72 values 65535"}), logLines("set"));
    // The start of the charge copies the reserved tag and dates both the request and the begin
    // with the test clock.
    EXPECT_EQ(1234.0, value(*mekes, L"SERIAL1"));
    EXPECT_EQ(1767225600.0, value(*mekes, L"REQUESTDATE1"));
    EXPECT_EQ(1767225600.0, value(*mekes, L"BEGINDATE1"));
    EXPECT_EQ(0.0, value(*mekes, L"CONSUMED_CREDITS1"));
    EXPECT_FALSE(mekes->isWritePending());
    // The reservation is kept in the auxiliary file.
    EXPECT_NE(std::string::npos, auxFile().find("<reserved1>1234")) << auxFile();

    clock.advance(600);
    clearLog();
    ASSERT_TRUE(force(*mekes, L"DO1", 0));
    cycle(*mekes);
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 72 values 0"}), logLines("set"));
    // Ten minutes after the begin: 1767225600 + 600.
    EXPECT_EQ(1767226200.0, value(*mekes, L"ENDDATE1"));
    // Ending the charge clears the reservation and the serial, yet the record checked below still
    // carries 1234, so it has to take the tag before they are cleared.
    EXPECT_EQ(0.0, value(*mekes, L"RESERVED1"));
    EXPECT_EQ(0.0, value(*mekes, L"SERIAL1"));

    // The month's charge file holds one record, dated by the begin, read by
    // an independent reader.
    wchar_t path[1024];
    XCDateTime begin(1767225600.0);
    // The begin date selects the month's file, not the end date.
    mekes->getDataFilePath(path, 1024, begin, 14);
    ASSERT_TRUE(path[0]);
    const std::string narrow(path, path + std::wcslen(path));
    const ProgramResult dump = runProgram(
        {"/usr/bin/python3", TELVARO_PEERS_DIR "/virtual_file.py", "dump", XCHostPath::map(narrow)});
    ASSERT_EQ(0, dump.exitCode) << dump.output;
    // Looks for a first record and then for a second one after it, so exactly one is accepted.
    const size_t record = dump.output.find("\nrecord ");
    ASSERT_NE(std::string::npos, record) << dump.output;
    EXPECT_EQ(std::string::npos, dump.output.find("\nrecord ", record + 1)) << dump.output;
    EXPECT_NE(std::string::npos, dump.output.find(" 1767225600.0 0=1.0 ")) << dump.output;
    EXPECT_NE(std::string::npos, dump.output.find(" 400=1234.0 ")) << dump.output;

    // TMEKES1 returns it; TMEKES2 (another plug) stays empty.
    MekesRecordSet records({MekesVars::kTMEKES, MekesVars::kTMEKES + 1});
    ASSERT_TRUE(mekes->queryHistory(records, XCDateTime(1767225000.0), XCDateTime(1767230000.0)));
    ASSERT_EQ(1u, records.rows.size());
    const MekesRecordSet::MekesRow& row = *records.rows.begin()->second;
    EXPECT_EQ(1767225600u, records.rows.begin()->first);
    ASSERT_EQ(1u, row.cells.count(0));
    EXPECT_EQ(0u, row.cells.count(1));
    const XCValueComplexMEKES* charge = mekesPayload(row.cells.at(0));
    ASSERT_TRUE(charge);
    EXPECT_EQ(1, charge->plug);
    EXPECT_EQ(1234.0, charge->tag);
    EXPECT_EQ(1234.0, charge->serial);
    EXPECT_DOUBLE_EQ(0.5, charge->energy);
    EXPECT_EQ(1767226200.0, charge->end.toUnixTime());
    // Built from the configured name "CPM1", a dot and the plug number.
    EXPECT_STREQ(L"CPM1.1", charge->socket.data());
}

TEST_F(MekesAgainstSlave, EveryForcedOutputAndSwitchIsWrittenAndAFailedOneStaysPending) {
    MekesFixture fixture;
    // The first write of plug 2's output is turned down.
    fixture.refusals = {"16:73=1"};
    startSlave(fixture);
    std::unique_ptr<XCDriverDeviceMEKES> mekes = makeMekes();
    cycle(*mekes);
    clearLog();
    ASSERT_TRUE(force(*mekes, L"DO1", 1));
    ASSERT_TRUE(force(*mekes, L"DO2", 1));
    ASSERT_TRUE(force(*mekes, L"ONOFF1", 1));
    // The result is 0 because one write failed, but the pass does not stop there: ONOFF1, which
    // comes after DO2, is written and released.
    ASSERT_EQ(0, mekes->writePendingValues(&line));
    EXPECT_TRUE(mekes->isWritePending());
    EXPECT_FALSE(forced(*mekes, L"DO1"));
    EXPECT_TRUE(forced(*mekes, L"DO2"));
    EXPECT_FALSE(forced(*mekes, L"ONOFF1"));
    // Only the refused output is still pending, so the second pass adds one write, the last in the
    // expected log.
    ASSERT_EQ(1, mekes->writePendingValues(&line));
    EXPECT_FALSE(mekes->isWritePending());
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 72 values 65535", "set 16 addr 84 values 65535",
                                        "set 16 addr 73 values 65535"}),
              logLines("set"));
}

TEST_F(MekesAgainstSlave, CommandsOfPlugTwoUseTheFirstSwitchAndResetActsOnThePlugAsked) {
    startSlave(MekesFixture());
    std::unique_ptr<XCDriverDeviceMEKES> mekes = makeMekes();
    cycle(*mekes);
    // After a single cycle the plug still waits (7), and only a free plug can be reserved, so the
    // state is set to 0 by hand.
    mekes->setMekesPlugState(2, 0);
    ASSERT_EQ(0, mekes->reservePlugForTag(2, XCWString(L"04A1B2C3D4"), 0));
    EXPECT_TRUE(forced(*mekes, L"ONOFF1"));
    XCVSVariable* reserved = mekes->findVariable(L"RESERVED2");
    double tag = 0;
    reserved->getForcedDouble(tag);
    // The tag is read as hexadecimal and only its low 32 bits are kept: "04A1B2C3D4" loses its
    // leading 04 and becomes 2712847316.
    EXPECT_EQ(static_cast<double>(0xA1B2C3D4u), tag);
    clearLog();
    cycle(*mekes);
    const std::vector<std::string> sets = logLines("set");
    // Searched for rather than compared as a list, so neither the order nor other writes matter.
    // The reservation turned on both the plug's output at 73 and its switch at 84.
    EXPECT_NE(sets.end(), std::find(sets.begin(), sets.end(), "set 16 addr 73 values 65535"));
    EXPECT_NE(sets.end(), std::find(sets.begin(), sets.end(), "set 16 addr 84 values 65535"));
    EXPECT_EQ(8, mekes->getPlugState(2));

    // A plug that is not free is not reserved; a free plug has no charge to
    // stop.
    EXPECT_EQ(-2, mekes->reservePlugForTag(2, XCWString(L"1"), 0));
    // Plug 1 is free, which gives 3; plug 3 does not exist on this device, which gives -2.
    EXPECT_EQ(3, mekes->stopCharge(1, 0));
    EXPECT_EQ(-2, mekes->stopCharge(3, 0));
    ASSERT_EQ(0, mekes->stopCharge(2, 0));
    EXPECT_TRUE(forced(*mekes, L"ONOFF1"));
    // Starts at -1 so that a read that delivers nothing cannot pass for the expected 0.
    double off = -1;
    mekes->findVariable(L"ONOFF1")->getForcedDouble(off);
    EXPECT_EQ(0.0, off);

    // The reset of plug 2 clears plug 2's deferred disable, whatever global
    // number the plug has.
    ASSERT_TRUE(mekes->deferDisable(2, 0));
    // Gives the plug a global number different from its place in the device; the reset still takes
    // the local number 2.
    mekes->setPlugNumber(2, 5);
    EXPECT_EQ(0, mekes->resetPlug(2));
    EXPECT_FALSE(mekes->isDisableDeferred(2));
    EXPECT_EQ(0, mekes->getPlugState(2));
}

TEST_F(MekesAgainstSlave, PlugStatesFollowTheOutputAndATimeOutMarksEveryPlug) {
    startSlave(MekesFixture());
    std::unique_ptr<XCDriverDeviceMEKES> mekes = makeMekes();
    cycle(*mekes);
    cycle(*mekes); // 7 -> 0 (not reserved)
    EXPECT_EQ(0, mekes->getPlugState(1));
    // Switches the output on in the slave, not through the driver, so the state change comes
    // purely from what is read back.
    ASSERT_TRUE(setRegisters(72, {0xFFFF}));
    cycle(*mekes);
    EXPECT_EQ(8, mekes->getPlugState(1));
    ASSERT_TRUE(setRegisters(72, {0}));
    cycle(*mekes);
    // State 11 lasts for one cycle after the output goes off, then the plug is free again.
    EXPECT_EQ(11, mekes->getPlugState(1));
    cycle(*mekes);
    EXPECT_EQ(0, mekes->getPlugState(1));
    // A tag shown without the output: 1.
    ASSERT_TRUE(setRegisters(11, {0x0042}));
    cycle(*mekes);
    EXPECT_EQ(1, mekes->getPlugState(1));
    EXPECT_EQ(66.0, value(*mekes, L"TAG1"));

    // Ending the slave process leaves the line open but silent, so every further request runs into
    // the time-out.
    slave.reset();
    for (int calls = 0; calls < 20 && mekes->getStatus() != XCDriver::STATUS_TIMEOUT; ++calls)
        mekes->pollStep(&line);
    ASSERT_EQ(XCDriver::STATUS_TIMEOUT, mekes->getStatus());
    // One more step is taken after the time-out status, and the plug states are checked only then.
    mekes->pollStep(&line);
    EXPECT_EQ(-1, mekes->getPlugState(1));
    EXPECT_EQ(XCDriverDeviceMEKES::kErrorNoAnswer, mekes->getPlugError(1));
    EXPECT_EQ(-1, mekes->getPlugState(2));
    // The values stay published.
    EXPECT_EQ(100.0, value(*mekes, L"AE1"));
}

// Writes charge records directly, with no line or slave, and reads them back to see which plugs
// share a row.
TEST(MekesCharges, OnlyChargesThatBeganInTheSameSecondShareARecord) {
    ScratchFolder scratch;
    XCHostPath::setRoot(scratch.path());
    ChargeTestSettings settings{"/cfg"};
    ChargeEventCapture events;
    std::unique_ptr<XCDriverDeviceMEKES> mekes(new XCDriverDeviceMEKES());
    XmlDocument config;
    ASSERT_EQ(1, config.parse("<driver><id>M9</id><name>CP9</name><stNum>1</stNum></driver>"));
    ASSERT_EQ(1, mekes->loadConfig(config.getRoot()));
    // The configuration here has no historic entry, so it is switched on by hand.
    mekes->setHistoric(true);
    // Plays a finished charge: fills the variables a record is made from, then writes it. The
    // request lies 10 seconds before the begin and the end 100 seconds after.
    auto charge = [&](int plug, double begin, double tag) {
        auto set = [&](uint32_t group, double v) {
            XCVSVariable* variable = mekes->findVariableByCode(MekesVars::plugCode(group, plug));
            // No device has been identified here, so each variable is enabled before it gets its
            // value.
            variable->enable();
            variable->setValueDouble(v);
        };
        set(MekesVars::kREQUESTDATE, begin - 10);
        set(MekesVars::kBEGINDATE, begin);
        set(MekesVars::kENDDATE, begin + 100);
        set(MekesVars::kRESERVED, tag);
        set(MekesVars::kSERIAL, tag);
        set(MekesVars::kAEP, plug * 1.5);
        return mekes->writeChargeRecord(plug);
    };
    const double t0 = 1767225600.0;
    // Written first although it began 60 seconds later, so the records at t0 arrive behind a newer
    // one and must neither join nor disturb it.
    ASSERT_TRUE(charge(2, t0 + 60, 22)); // a later charge of plug 2
    ASSERT_TRUE(charge(1, t0, 11));      // plug 1 alone at t0
    ASSERT_TRUE(charge(3, t0, 33));      // plug 3 in the same second
    EXPECT_FALSE(charge(4, t0 + 5, 0));  // no tag: no record

    MekesRecordSet records({MekesVars::kTMEKES, MekesVars::kTMEKES + 1, MekesVars::kTMEKES + 2});
    ASSERT_TRUE(mekes->queryHistory(records, XCDateTime(t0 - 100), XCDateTime(t0 + 1000)));
    // Row t0 holds plugs 1 and 3, row t0 + 60 holds plug 2; the charge without a tag left no row
    // at t0 + 5.
    ASSERT_EQ(2u, records.rows.size());
    const MekesRecordSet::MekesRow& first = *records.rows.at(static_cast<uint32_t>(t0));
    ASSERT_TRUE(mekesPayload(first.cells.at(0)));
    EXPECT_EQ(11.0, mekesPayload(first.cells.at(0))->tag);
    ASSERT_TRUE(mekesPayload(first.cells.at(2)));
    EXPECT_EQ(33.0, mekesPayload(first.cells.at(2))->tag);
    // Plug 2 has no cell in the shared row, since its charge began in another second.
    EXPECT_EQ(0u, first.cells.count(1));
    // The later charge stays whole and alone.
    const MekesRecordSet::MekesRow& later = *records.rows.at(static_cast<uint32_t>(t0 + 60));
    ASSERT_TRUE(mekesPayload(later.cells.at(1)));
    EXPECT_EQ(22.0, mekesPayload(later.cells.at(1))->tag);
    EXPECT_EQ(0u, later.cells.count(0));
    XCHostPath::resetRoot();
}

} // namespace

namespace {

// The energy per period from the stored counter readings, and the readings
// at the start and the end of each period (AE1B, AE1E); a counter that went
// back gives its period no energy.
TEST(MekesCounters, EnergyPerPeriodFromTheStoredReadings) {
    ScratchFolder scratch;
    XCHostPath::setRoot(scratch.path());
    ChargeTestSettings settings{"/cfg"};
    ChargeEventCapture events;
    XCDriverDeviceMEKES mekes;
    XmlDocument config;
    ASSERT_EQ(1, config.parse("<driver><id>M8</id><name>CP8</name><stNum>1</stNum>"
                              "<savePeriod>900</savePeriod></driver>"));
    ASSERT_EQ(1, mekes.loadConfig(config.getRoot()));
    const double t0 = 1767225600.0;
    // The readings are stored at the ends of four periods: 100 at t0 + 900, 500 at t0 + 1800, 400
    // at t0 + 2700 and 450.5 at t0 + 3600.
    const double readings[] = {100.0, 500.0, 400.0, 450.5};
    for (size_t k = 0; k < 4; ++k) {
        mekes.findVariableByCode(MekesVars::plugCode(MekesVars::kAE, 1))->setValueDouble(readings[k]);
        // Called after the new reading is set and before the record is written, in each round.
        mekes.prepareStoreRecord();
        mekes.writeStdRecord(XCDateTime(t0 + 900.0 * (k + 1)));
    }
    // Column 0 is the energy of the period, column 1 the reading at its start, column 2 the
    // reading at its end.
    MekesRecordSet records({MekesVars::kAE, MekesVars::kAEB, MekesVars::kAEE});
    ASSERT_TRUE(mekes.queryHistory(records, XCDateTime(t0), XCDateTime(t0 + 3600)));
    // Returns -1 when the row or the cell is missing; no reading or energy expected here is
    // negative, so the two cannot be confused.
    auto cell = [&](double row, int column) {
        auto it = records.rows.find(static_cast<uint32_t>(row));
        if (it == records.rows.end() || it->second->cells.count(column) == 0)
            return -1.0;
        return it->second->cells.at(column).getDouble();
    };
    // Each row is the start of its period; the first has no reading before.
    EXPECT_EQ(-1.0, cell(t0, 0));
    // The period from t0 + 900 to t0 + 1800 runs from 100 to 500.
    EXPECT_DOUBLE_EQ(400.0, cell(t0 + 900, 0));
    // Here the counter falls from 500 to 400, so the cell is absent rather than -100 or 0.
    EXPECT_EQ(-1.0, cell(t0 + 1800, 0));
    // The fall does not spoil the following period, which counts from the new reading: 450.5 -
    // 400.
    EXPECT_DOUBLE_EQ(50.5, cell(t0 + 2700, 0));
    EXPECT_DOUBLE_EQ(100.0, cell(t0 + 900, 1));
    EXPECT_DOUBLE_EQ(500.0, cell(t0 + 900, 2));
    EXPECT_DOUBLE_EQ(400.0, cell(t0 + 2700, 1));
    EXPECT_DOUBLE_EQ(450.5, cell(t0 + 2700, 2));
    XCHostPath::resetRoot();
}

} // namespace
