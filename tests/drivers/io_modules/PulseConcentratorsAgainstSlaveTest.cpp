/*
 * Drives the four drivers from configuration to stored history and checks them from both sides: by
 * the values they hold and by the requests the slave logged. The fixture opens the line once per
 * test; a test then starts a slave with chosen registers, builds a driver from its registration
 * and an XML element, and steps it by hand, with no thread or clock of its own. Starting a slave
 * clears the log, so expected requests count from the latest start. The table, configuration and
 * history tests need no slave, and the history tests collect rows in a record set kept in memory.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/io_modules/XCDriverDeviceNOBAX.h"
#include "drivers/io_modules/XCDriverDeviceSAKAS.h"
#include "drivers/io_modules/XCDriverDeviceVISAL.h"
#include "drivers/io_modules/XCDriverDeviceVISALA.h"
#include "drivers/io_modules/XCDriverVarsDeviceNOBAX.h"
#include "drivers/io_modules/XCDriverVarsDeviceSAKAS.h"
#include "drivers/io_modules/XCDriverVarsDeviceVISALA.h"
#include "drivers/lines/XCConnectionRS.h"
#include "foundation/sys/WidePath.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSUseInfo.h"
#include "model/variables/XCVSVariable.h"
#include "model/variables/XCVSVariableFlow.h"
#include "support/RunProgram.h"

// The pulse concentrators NOBAX, SAKAS, VISAL and VISALA polled against a
// pymodbus RTU slave on a pty pair (station 1): decoding, forced writes,
// set-up requests, line speed, records and history.

namespace {

// Common base of the models under test. Fixture helpers take this type, so one helper serves each
// model.
typedef XCDriverDevicePulseConcentrator PulseConcentratorDriver;

// Turns wide text into UTF-8 so that it can be compared and printed by the test macros. The
// returned std::string is a copy, so it outlives the local buffer.
std::string concentratorNarrow(const XCWString& text) {
    XCString narrow;
    wideToUtf8(narrow, text);
    return narrow.data();
}

// The slave's identity registers of each model: NOBAX firmware 15 at 4,
// the others a serial number of their millions at 10000 or 13571.
std::vector<std::string> concentratorIdentity(const char* type) {
    // A std::string makes the comparisons below compare text, not pointers.
    const std::string t(type);
    // The single register 4 lies inside the block 2 to 55 that the NOBAX cycle reads, so a test
    // that fills this block must put 15 at its third place again.
    if (t == "NOBAX")
        return {"--registers", "4=15"};
    if (t == "SAKAS") // 917000123 = 0x36A8 0xBE7B
        return {"--registers", "10000=0x36A8,0xBE7B", "--registers", "1400=0x0056,0x312E,0x3200"};
    // The block starts three registers before the serial number: 13568 to 13570 hold the version,
    // which the tests expect back as "V2.1", and the serial number begins at 13571.
    if (t == "VISAL") // 903000001 = 0x35D2 0xD041
        return {"--registers", "13568=0x0056,0x322E,0x3100,0x35D2,0xD041"};
    // 907000001 = 0x3610 0xEEC1
    return {"--registers", "13568=0x0056,0x322E,0x3100,0x3610,0xEEC1"};
}

// Owns the line, the slave process and the folders of one test. The test body picks the slave's
// registers and the model, so nothing is polled before it asks for it.
class PulseConcentrators : public ::testing::Test {
protected:
    // The port and the time-out are set before the line opens. A failed assertion here makes gtest
    // skip the test body, so the tests may rely on an open line.
    void SetUp() override {
        ASSERT_TRUE(pty.ready());
        data.reset(new DataFolder());
        log = logFolder.path() + "/requests.log";
        static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
        // Generous answer waits: a loaded machine must not make the line
        // retry and break the order of the exchanges.
        line.setTimeOut(500);
        ASSERT_EQ(1, line.open());
    }
    // The line is closed while its peer still runs, and the slave process ends afterwards.
    void TearDown() override {
        line.close();
        slave.reset();
    }
    // Replaces the running slave, if there is one, and starts the log anew. The extra arguments
    // follow the identity ones, and tests rely on this order: a later "4=14" has to win over the
    // identity's "4=15". A failed assertion in here leaves this helper but not the calling test.
    void startSlave(const char* type, const std::vector<std::string>& extra = {}) {
        slave.reset();
        // Without this, requests() would also return what an earlier slave of the same test was
        // asked.
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu", pty.slaveEnd(), "--log", log};
        for (const std::string& a : concentratorIdentity(type))
            args.push_back(a);
        args.insert(args.end(), extra.begin(), extra.end());
        // The leading colons reach the free function, which the member of the same name hides.
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    // The model of the type through its registration, loaded from the
    // driver element with the given children.
    std::unique_ptr<PulseConcentratorDriver> make(const char* type, const std::string& children = "",
                                                  int station = 1) {
        // EXPECT is used throughout this helper because gtest's ASSERT macros cannot stand in a
        // function that returns a value.
        const DriverTypeRegistration* registration = modelRegistry().byName(type);
        EXPECT_TRUE(registration && registration->device.create);
        // The registration hands out a new object through a base pointer; the cast shows that it
        // is a pulse concentrator, and the unique_ptr takes ownership.
        std::unique_ptr<PulseConcentratorDriver> d(dynamic_cast<PulseConcentratorDriver*>(
            registration->device.create(registration->device.variant)));
        EXPECT_NE(nullptr, d.get());
        XmlDocument config;
        // The store period of 300 seconds is what the record test later finds in its file header.
        // The children are inserted as raw XML, so text in them must already be escaped.
        const std::string xml = "<driver><id>P1</id><name>Pulses</name><stNum>" + std::to_string(station) +
                                "</stNum><savePeriod>300</savePeriod>" + children + "</driver>";
        EXPECT_TRUE(config.parse(xml.c_str()));
        EXPECT_EQ(1, d->loadConfig(config.getRoot()));
        // Starting comes after loading, so the driver starts with the configured periods and
        // flows.
        d->start();
        return d;
    }
    // Polls until a step returns something other than 1, which means that the cycle has no further
    // step. The result counts the calls, the last one included: a model with four reads gives 4.
    // The limit of 30 ends the loop for a driver that never finishes.
    int cycle(PulseConcentratorDriver& d) {
        int calls = 1;
        while (calls < 30 && d.pollStep(&line) == 1)
            ++calls;
        return calls;
    }
    // Returns the value the variable itself holds, without the factor that getVariableValue()
    // applies. A missing variable fails the test and gives -1.
    double raw(PulseConcentratorDriver& d, const wchar_t* name) {
        XCVSVariable* v = d.findVariable(name);
        EXPECT_NE(nullptr, v) << concentratorNarrow(XCWString(name));
        double out = -1.0;
        if (v)
            v->getValueDouble(out);
        return out;
    }
    // Returns the log lines that begin with the prefix, in the order the slave wrote them. "set "
    // selects register writes that took effect, since a refused write gives no such line; an empty
    // prefix selects the whole log.
    std::vector<std::string> requests(const char* prefix) {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if (l.compare(0, std::string(prefix).size(), prefix) == 0)
                out.push_back(l);
        return out;
    }
    // Marks the value as forced and sends nothing: the write goes out with the next poll cycle or
    // a call of writePendingValues(). An unknown name gives false, because the handle lookup comes
    // first.
    bool force(PulseConcentratorDriver& d, const wchar_t* name, double value) {
        XCDriver::VariableHandle handle = 0;
        return d.getVariableHandle(name, handle) && d.forceVariableDouble(handle, value);
    }

    // Members are destroyed from the last to the first, so the pty pair outlives the line and the
    // slave process that use it.
    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
};

// ------------------------------------------------------------------ tables

TEST(PulseConcentratorTables, CodesStoreCodesAndRanges) {
    // Each row samples one group of a model's variables. Store codes run on within a group: C7 is
    // the seventh counter, so 1750 + 6 = 1756, and CT25 is 1775 + 24 = 1799. The pulse commands
    // accept the single value 1, while a plain input or output takes 0 and 1.
    const struct {
        const char* type;
        const wchar_t* name;
        uint32_t code;
        int32_t storeCode; // -1: not stored
        double maximum;    // -1: enumerated
        std::vector<int> enumValues;
    } cases[] = {
        {"NOBAX", L"C7", 30, 1756, 4294967295.0, {}},   {"NOBAX", L"DI24", 23, -1, -1, {0, 1}},
        {"NOBAX", L"F24", 119, -1, 4294967295.0, {}},   {"SAKAS", L"CT25", 124, 1799, 4294967295.0, {}},
        {"SAKAS", L"CT3E", 152, -1, 4294967295.0, {}},  {"SAKAS", L"F25", 199, -1, 4294967295.0, {}},
        {"VISAL", L"DO4", 23, -1, -1, {0, 1}},          {"VISAL", L"DOP1", 24, -1, -1, {1}},
        {"VISALA", L"AI1", 14, 1788, 4294967295.0, {}}, {"VISALA", L"DOP2", 13, -1, -1, {1}},
        {"VISALA", L"C2", 3, 1751, 4294967295.0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + concentratorNarrow(XCWString(c.name)));
        const DriverTypeRegistration* registration = modelRegistry().byName(c.type);
        ASSERT_NE(nullptr, registration);
        // The table is built by the registration without a driver or a line, so a wrong row shows
        // up here and not as a wrong reading.
        std::unique_ptr<XCDriverVars> table(registration->makeTable(XCWString(c.type).data()));
        ASSERT_NE(nullptr, table.get());
        ASSERT_TRUE(table->createVariables());
        XCVSVariable* v = table->findVariableByName(c.name);
        ASSERT_NE(nullptr, v);
        EXPECT_EQ(c.code, v->getCode());
        const XCVSStoreInfo* store = v->getStoreInfo();
        // A variable that is not stored has no store info at all, which the rows express as -1.
        EXPECT_EQ(c.storeCode, store ? store->getStoreCode() : -1);
        VariableInfo info;
        ASSERT_TRUE(table->getVariableInfoWithRange(c.code, info));
        // Compared for each row, so a counter must also have an empty list of enumerated values.
        EXPECT_EQ(c.enumValues, std::vector<int>(info.enumValues.begin(), info.enumValues.end()));
        // Enumerated rows carry -1 as their maximum and skip the range check. For the others
        // 4294967295 is the largest value of a 32-bit counter.
        if (c.maximum > 0) {
            EXPECT_EQ(0.0, info.minimum);
            EXPECT_EQ(c.maximum, info.maximum);
        }
    }
}

// The own codes run from 0 to the last one without a gap, and the next code must be free. The last
// NOBAX code, 119, is that of F24, and the last SAKAS code, 199, that of F25. A row added to a
// table moves its limit here.
TEST(PulseConcentratorTables, EachTableHoldsItsOwnRowsBesideTheStandardOnes) {
    const struct {
        const char* type;
        uint32_t lastCode;
    } cases[] = {{"NOBAX", 119}, {"SAKAS", 199}, {"VISAL", 27}, {"VISALA", 17}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const DriverTypeRegistration* registration = modelRegistry().byName(c.type);
        std::unique_ptr<XCDriverVars> table(registration->makeTable(XCWString(c.type).data()));
        ASSERT_TRUE(table->createVariables());
        for (uint32_t code = 0; code <= c.lastCode; ++code)
            EXPECT_NE(nullptr, table->findVariable(code)) << code;
        EXPECT_EQ(nullptr, table->findVariable(c.lastCode + 1));
    }
}

// "FIRST=0,0,..." with `count` zeros, so that a read of that range finds
// the slave's store.
std::string concentratorZeros(int first, int count, const std::vector<int>& head = {}) {
    // The head replaces the first zeros: first 128, count 50 and head {0, 7} give "128=0,7,0,..."
    // up to register 177. Head entries beyond the count are dropped, so the block never grows past
    // the range the driver reads.
    std::string out = std::to_string(first) + "=";
    for (int i = 0; i < count; ++i)
        out += (i ? "," : "") +
               std::to_string(i < static_cast<int>(head.size()) ? head[static_cast<size_t>(i)] : 0);
    return out;
}

// ------------------------------------------------------------------ polling

// Every model's cycle decoded: counters high word first, inputs from their
// bit sets, outputs, and VISALA's analog inputs over 0 to 1024 for 0 to
// 20 mA (4 mA being zero for a 4-20 mA input).
TEST_F(PulseConcentrators, EachModelsCycleIsDecoded) {
    // Traced for AI1: 512 of 1024 is 10 mA, and on a 4-20 mA input over 0 to 100 that is (10 - 4)
    // / 16 * 100 = 37.5. The same count on the 0-20 mA input AI2 gives 50. A count of 0 on AI3 is
    // 4 mA below its zero, hence -25, and the full count on AI4 gives 100.
    const std::string analog = "<analogInputs>"
                               "<analogInput><num>1</num><type>4-20 mA</type></analogInput>"
                               "<analogInput><num>2</num><type>0-20 mA</type></analogInput>"
                               "<analogInput><num>3</num><type>4-20 mA</type></analogInput>"
                               "<analogInput><num>4</num><type>4-20 mA</type><zero>0</zero>"
                               "<fullScale>100</fullScale></analogInput></analogInputs>";
    // In the NOBAX block registers 2 and 3 are the inputs, high word first: bit 7 of register 2 is
    // DI24 and bit 0 of register 3 is DI1. C1 follows at 8 and 9, where 0x0001 and 0x86A0 make
    // 65536 + 34464 = 100000. SAKAS has its input words the other way round, so DI17 is bit 0 of
    // register 1; its CT1 is 1 * 65536 + 60 = 65596. For VISAL the value 5 sets bits 0 and 2, the
    // first and third input or output.
    const struct {
        const char* type;
        std::vector<std::string> registers;
        std::string config;
        std::vector<std::pair<const wchar_t*, double>> values;
        std::vector<std::string> reads;
    } cases[] = {
        {"NOBAX",
         {concentratorZeros(2, 54, {0x0080, 0x0001, 15, 0, 0, 0, 0x0001, 0x86A0, 0, 0, 0xFFFF, 0xFFFF})},
         "",
         {{L"C1", 100000}, {L"C3", 4294967295.0}, {L"DI1", 1}, {L"DI24", 1}, {L"DI2", 0}, {L"DI23", 0}},
         {"fc 3 addr 2 count 54"}},
        {"SAKAS",
         {"0=1,1", concentratorZeros(128, 50, {0, 7}), concentratorZeros(178, 50, {1, 60}), "243=0,0"},
         "",
         {{L"DI1", 1}, {L"DI17", 1}, {L"DI2", 0}, {L"C1", 7}, {L"CT1", 65596}},
         {"fc 4 addr 0 count 2", "fc 4 addr 128 count 50", "fc 4 addr 178 count 50",
          "fc 4 addr 243 count 2"}},
        {"VISAL",
         {"0=0,5,0,6,0,0,0,0", "8192=5", "4096=5"},
         "",
         {{L"C1", 5},
          {L"C2", 6},
          {L"DI1", 1},
          {L"DI2", 0},
          {L"DI3", 1},
          {L"DO1", 1},
          {L"DO2", 0},
          {L"DO3", 1}},
         {"fc 4 addr 0 count 8", "fc 4 addr 8192 count 1", "fc 4 addr 4096 count 1"}},
        {"VISALA",
         {"0=0,9,0,0", "8192=2", "4096=1", "1280=512,512,0,1024"},
         analog,
         {{L"C1", 9},
          {L"DI2", 1},
          {L"DO1", 1},
          {L"AI1", 37.5},
          {L"AI2", 50.0},
          {L"AI3", -25.0},
          {L"AI4", 100.0}},
         {"fc 4 addr 0 count 4", "fc 4 addr 8192 count 1", "fc 4 addr 4096 count 1",
          "fc 4 addr 1280 count 4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::vector<std::string> extra;
        for (const std::string& r : c.registers)
            extra.insert(extra.end(), {"--registers", r});
        startSlave(c.type, extra);
        std::unique_ptr<PulseConcentratorDriver> d = make(c.type, c.config);
        // Nothing has been exchanged yet, so there is no version to show.
        EXPECT_EQ(std::wstring(L""), d->getEmptyText());
        // One step per read of the values. The identity reads do not add a step; they belong to
        // the first one.
        EXPECT_EQ(static_cast<int>(c.reads.size()), cycle(*d));
        // VISAL shows the version it read at identification.
        EXPECT_EQ(std::string(c.type) == "VISAL" ? "V2.1" : "",
                  concentratorNarrow(XCWString(d->getEmptyText())));
        // Fatal, because the values below mean nothing after a failed cycle.
        ASSERT_EQ(1, d->getStatus());
        EXPECT_TRUE(d->hasNewData());
        for (const auto& v : c.values)
            EXPECT_DOUBLE_EQ(v.second, raw(*d, v.first)) << concentratorNarrow(XCWString(v.first));
        // The log holds the identity reads as well as those of the cycle.
        std::vector<std::string> reads = requests("fc ");
        // The identity read comes first.
        ASSERT_EQ(c.reads.size() + 1 + (std::string(c.type) == "SAKAS" || std::string(c.type) == "VISAL"),
                  reads.size());
        // The tail is compared, so the order of the cycle's reads counts and not just their
        // presence.
        EXPECT_EQ(c.reads,
                  std::vector<std::string>(reads.end() - static_cast<long>(c.reads.size()), reads.end()));
    }
}

// Another model answering: status 66 in every cycle, no read of the values
// and 4104 for a set-up request.
TEST_F(PulseConcentrators, AnotherModelIsRefused) {
    // These registers come after the right identity and replace it. For SAKAS, 0x36B8 and 0x00F0
    // make 14008 * 65536 + 240 = 918028528, one million group above the 917 it accepts.
    const struct {
        const char* type;
        std::vector<std::string> identity;
    } cases[] = {{"NOBAX", {"--registers", "4=14"}},
                 {"SAKAS", {"--registers", "10000=0x36B8,0x00F0"}},   // 918 millions
                 {"VISALA", {"--registers", "13571=0x35D2,0xD041"}}}; // a VISAL's serial
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        startSlave(c.type, c.identity);
        std::unique_ptr<PulseConcentratorDriver> d = make(c.type);
        // A result of 2 ends the cycle at its first step. The second poll must ask the device
        // again, so a device exchanged on site is recognised without a restart of the driver.
        EXPECT_EQ(2, d->pollStep(&line));
        EXPECT_EQ(66, d->getStatus());
        EXPECT_EQ(2, d->pollStep(&line));
        EXPECT_EQ(66, d->getStatus());
        XmlDocument setup;
        // The set-up request checks the identity by itself and gives up before it reads any set-up
        // register.
        EXPECT_EQ(4104, d->deviceRequest(&line, 1, nullptr, &setup));
        // Two polls and the identity check, one read each.
        EXPECT_EQ(3u, requests("fc ").size());
    }
}

// A silent device: an error per failed read, the time-out status after
// maxErrors of them, and the cycle is tried again later.
TEST_F(PulseConcentrators, SilentDeviceTimesOut) {
    // The slave answers as station 9 while the driver asks for station 7, so the requests reach
    // the line but get no answer.
    startSlave("NOBAX", {"--station", "9"});
    std::unique_ptr<PulseConcentratorDriver> d = make("NOBAX", "", 7);
    // Shortens the fixture's generous wait, since this test sits through each time-out.
    line.setTimeOut(100);
    int calls = 0;
    // A failed read returns 1 as long as the driver wants another attempt, so this loop ends when
    // it gives up; the limit of 10 guards against one that does not.
    while (calls < 10 && d->pollStep(&line) == 1)
        ++calls;
    EXPECT_EQ(34, d->getStatus());
    // The error count stands one below the maximum once the time-out status is set.
    EXPECT_EQ(d->getMaxErrors() - 1, d->getErrorCount());
}

// ------------------------------------------------------------ forced writes

TEST_F(PulseConcentrators, ForcedCountersAndOutputsReachTheDevice) {
    // NOBAX C5 = 70000: high word to 16, low word to 17, one register each;
    // F5 starts again from the new reading.
    startSlave("NOBAX", {"--registers", concentratorZeros(2, 54, {0, 0, 15, 0, 0, 0, 0, 5})});
    std::unique_ptr<PulseConcentratorDriver> d =
        make("NOBAX", "<flows><flow><num>5</num><enabled>T</enabled></flow></flows>");
    cycle(*d);
    // Ten ticks feed a flow once, which gives F5 the one kept reading that the forced write must
    // then remove.
    for (int i = 0; i < 10; ++i)
        d->onStoreTick(d->getNextStoreTime());
    XCVSVariableFlow* f5 = dynamic_cast<XCVSVariableFlow*>(d->findVariable(L"F5"));
    ASSERT_NE(nullptr, f5);
    ASSERT_EQ(1u, f5->getKeptCount());
    ASSERT_TRUE(force(*d, L"C5", 70000));
    EXPECT_TRUE(d->isWritePending());
    // The cycle sends the pending write before the checks below; no separate call is needed.
    cycle(*d);
    // 70000 is 1 * 65536 + 4464. Counter n sits at 8 + 2 * (n - 1), so C5 is at 16 and 17.
    EXPECT_EQ((std::vector<std::string>{"set 6 addr 16 values 1", "set 6 addr 17 values 4464"}),
              requests("set "));
    EXPECT_FALSE(d->isWritePending());
    // The kept reading belongs to the old count. Had it stayed, the jump to 70000 would count as
    // flow.
    EXPECT_EQ(0u, f5->getKeptCount());
    EXPECT_DOUBLE_EQ(70000, raw(*d, L"C5"));

    // VISAL DO2 with the outputs reading 0x0005: 0x0007 on, then 0x0005 off.
    startSlave("VISAL",
               {"--registers", "0=0,0,0,0,0,0,0,0", "--registers", "8192=0", "--registers", "4096=5"});
    d = make("VISAL");
    cycle(*d);
    // The outputs share one register, so the driver must set or clear bit 1 and keep DO1 and DO3:
    // 5 becomes 7, and 7 becomes 5 again.
    ASSERT_TRUE(force(*d, L"DO2", 1));
    EXPECT_EQ(1, d->writePendingValues(&line));
    ASSERT_TRUE(force(*d, L"DO2", 0));
    EXPECT_EQ(1, d->writePendingValues(&line));
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 4096 values 7", "set 16 addr 4096 values 5"}),
              requests("set "));

    // VISALA pulse commands: 0 only drops the forced mark, 1 pulses output 1.
    startSlave("VISALA", {"--registers", "0=0,0,0,0", "--registers", "4096=0"});
    d = make("VISALA");
    cycle(*d);
    // A pulse has no "off", so a forced 0 counts as done: the call succeeds, the mark goes and the
    // slave sees no write.
    ASSERT_TRUE(force(*d, L"DOP1", 0));
    EXPECT_EQ(1, d->writePendingValues(&line));
    EXPECT_FALSE(d->findVariable(L"DOP1")->hasForcedValue());
    EXPECT_TRUE(requests("set ").empty());
    ASSERT_TRUE(force(*d, L"DOP1", 1));
    EXPECT_EQ(1, d->writePendingValues(&line));
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 5376 values 1"}), requests("set "));
}

// A write the device turns down keeps the value forced and the writes
// pending, so they are tried again; a count no register pair holds is
// dropped unsent.
TEST_F(PulseConcentrators, RefusedWriteStaysPending) {
    // The slave refuses function 16 at register 128, the address of C1, and accepts it elsewhere.
    startSlave("SAKAS", {"--refuse", "16:128=2", "--registers", concentratorZeros(128, 50), "--registers",
                         concentratorZeros(178, 50)});
    std::unique_ptr<PulseConcentratorDriver> d = make("SAKAS");
    ASSERT_TRUE(force(*d, L"C1", 12));
    // CT2 lies two registers after the start of the time counters at 178, and 65537 splits into 1
    // and 1.
    ASSERT_TRUE(force(*d, L"CT2", 65537));
    // This is 2 to the power of 32, one more than two registers can hold. If it were sent, a write
    // to 132 would show up in the log.
    ASSERT_TRUE(force(*d, L"C3", 4294967296.0));
    // The result 0 reports that some write failed, even though the one for CT2 went through.
    EXPECT_EQ(0, d->writePendingValues(&line));
    EXPECT_TRUE(d->isWritePending());
    EXPECT_TRUE(d->findVariable(L"C1")->hasForcedValue());
    // The time counters are written all the same.
    EXPECT_FALSE(d->findVariable(L"CT2")->hasForcedValue());
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 180 values 1,1"}), requests("set "));
}

// ---------------------------------------------------------------- requests

// Progress as a request reports it.
class ConcentratorProgress : public XCHttpTaskProgress {
public:
    // Passes the figure on to the base class and notes it, so a test can look at the figures
    // reported during a request and not just the last.
    void setPercentDone(double percent) override {
        XCHttpTaskProgress::setPercentDone(percent);
        seen.push_back(percent);
    }
    // Gives -1 when nothing was reported, so a request that is silent about its progress fails the
    // comparison with 100.
    double highest() const {
        double h = -1;
        for (double p : seen)
            h = p > h ? p : h;
        return h;
    }
    // Grows over several requests that share the object; a later check of the highest figure
    // covers the earlier ones too.
    std::vector<double> seen;
};

// Follows one document through its life: request 1 fills it, the test edits it as a user would,
// and request 2 writes what was marked.
TEST_F(PulseConcentrators, NobaxSetUpReadAndCounterPreset) {
    startSlave("NOBAX", {"--registers", concentratorZeros(2, 54, {0, 0, 15, 0, 0, 0, 0x0001, 0x86A0})});
    std::unique_ptr<PulseConcentratorDriver> d = make("NOBAX");
    XmlDocument setup;
    ConcentratorProgress progress;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, &progress, &setup));
    // This is the firmware number from register 4, the same one that the identity check looks at.
    EXPECT_EQ(15, setup.getRoot()->getChildInt(L"information/version", -1));
    // One entry per counter, whether its count is zero or not.
    EXPECT_EQ(24, setup.getRoot()->findNode(L"counters")->childCount());
    XCWString text;
    setup.getRoot()->getChildText(text, L"counters/counter?num=0?/value", L"");
    EXPECT_EQ("100000", concentratorNarrow(text));
    setup.getRoot()->getChildText(text, L"counters/counter?num=0?/changed", L"");
    // Entries start out unmarked, so a document sent back unedited presets no counter.
    EXPECT_EQ("F", concentratorNarrow(text));
    EXPECT_EQ(100.0, progress.highest());
    setup.setPath(L"/setup.xml");
    ASSERT_TRUE(setup.save());
    // The external parser checks that the saved file is well-formed, independently of the
    // program's own XML code.
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", data->root + "/setup.xml"}).exitCode);

    // Counter 1 (num counts from 0) preset to 65536: 0x0001 to 10, 0 to 11;
    // entries not marked changed stay out.
    XmlNode* counter = setup.getRoot()->findNode(L"counters/counter?num=1?");
    counter->setChildText(L"value", L"65536");
    counter->setChildText(L"changed", L"T");
    ASSERT_EQ(0, d->deviceRequest(&line, 2, &progress, &setup));
    EXPECT_EQ((std::vector<std::string>{"set 6 addr 10 values 1", "set 6 addr 11 values 0"}),
              requests("set "));
    // A value that is no count is refused before anything is written.
    counter->setChildText(L"value", L"-1");
    EXPECT_EQ(PulseConcentratorDriver::REQUEST_BAD_DOCUMENT, d->deviceRequest(&line, 2, &progress, &setup));
    EXPECT_EQ(2u, requests("set ").size());
}

// The timers read by request 1 and written back unchanged by request 2 give
// the device the same timer registers: one entry per timer, zero or not.
TEST_F(PulseConcentrators, VisalTimersSurviveARoundTrip) {
    // Each register holds two timers, the low byte first. 0x0500 gives 0 and 5, and 0x0003 gives 3
    // and 0, which is the expected list below.
    startSlave("VISAL", {"--registers", "0=0,1,0,2,0,3,0,4", "--registers", "9472=0x0500,0x0003"});
    std::unique_ptr<PulseConcentratorDriver> d = make("VISAL");
    XmlDocument setup;
    ConcentratorProgress progress;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, &progress, &setup));
    XCWString version;
    setup.getRoot()->getChildText(version, L"information/version", L"");
    EXPECT_EQ("V2.1", concentratorNarrow(version));
    const XmlNode* timers = setup.getRoot()->findNode(L"timers");
    ASSERT_NE(nullptr, timers);
    EXPECT_EQ(4, timers->childCount());
    const int expected[] = {0, 5, 3, 0};
    for (int k = 0; k < 4; ++k) {
        wchar_t path[48];
        std::swprintf(path, 48, L"timers/timer?num=%d?/value", k);
        EXPECT_EQ(expected[k], setup.getRoot()->getChildInt(path, -1)) << k;
    }
    EXPECT_EQ(100.0, progress.highest());
    ASSERT_EQ(0, d->deviceRequest(&line, 2, &progress, &setup));
    // 5 * 256 + 0 = 1280. The counters are in the document too, but as none is marked changed,
    // this is the one write.
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 9472 values 1280,3"}), requests("set "));
    EXPECT_LE(progress.highest(), 100.0);
}

// A VISALA read that fails at the timers every attempt: 4100, and the
// counters read by each attempt are listed once.
TEST_F(PulseConcentrators, VisalaRetriesListNoEntryTwice) {
    // The counters can be read but the timers cannot, so each attempt gets through the first part
    // of the request before it fails.
    startSlave("VISALA", {"--registers", "0=0,1,0,2", "--absent", "4:9472=2"});
    std::unique_ptr<PulseConcentratorDriver> d = make("VISALA");
    XmlDocument setup;
    ConcentratorProgress progress;
    EXPECT_EQ(4100, d->deviceRequest(&line, 1, &progress, &setup));
    // Two entries for two counters: an attempt must not add to what the one before it left in the
    // document.
    EXPECT_EQ(2, setup.getRoot()->findNode(L"counters")->childCount());
    // The whole request is tried as often as the driver's error limit allows.
    EXPECT_EQ(static_cast<size_t>(d->getMaxErrors()), requests("fc 4 addr 9472").size());
    // Repeated attempts report their steps again, and the figure must still not pass 100.
    EXPECT_LE(progress.highest(), 100.0);
}

TEST_F(PulseConcentrators, SakasSetUpBitsAreReadModifiedAndWritten) {
    // The third block fills 240 to 247: the minimum time per pulse is at 240, the states of the
    // time counters start at 241, the time base is at 245 and the modes start at 246.
    startSlave("SAKAS", {"--registers", concentratorZeros(128, 50), "--registers", concentratorZeros(178, 50),
                         "--registers", concentratorZeros(240, 8, {20, 0x0002, 0, 0, 0, 7, 0, 0})});
    std::unique_ptr<PulseConcentratorDriver> d = make("SAKAS");
    XmlDocument setup;
    ConcentratorProgress progress;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, &progress, &setup));
    XCWString version;
    setup.getRoot()->getChildText(version, L"information/version", L"");
    EXPECT_EQ("V1.2", concentratorNarrow(version));
    EXPECT_EQ(20, setup.getRoot()->getChildInt(L"configuration/mintimeperpulse/value", -1));
    EXPECT_EQ(7, setup.getRoot()->getChildInt(L"configuration/timebase/value", -1));
    // Numbers count from 0 and match the bit: 0x0002 in register 241 is state 1.
    EXPECT_EQ(1, setup.getRoot()->getChildInt(L"timecountersstate/timecounterstate?num=1?/value", -1));
    // 25 modes do not fit in one register, so modes and states take two registers each, the low
    // one first.
    EXPECT_EQ(25, setup.getRoot()->findNode(L"timecountersmode")->childCount());
    EXPECT_EQ(100.0, progress.highest());

    // Mode 3 is bit 3 of register 246, value 8. The other modes were read as 0 and stay 0.
    XmlNode* mode = setup.getRoot()->findNode(L"timecountersmode/timecountermode?num=3?");
    mode->setChildText(L"value", L"1");
    mode->setChildText(L"changed", L"T");
    ASSERT_EQ(0, d->deviceRequest(&line, 2, &progress, &setup));
    // Mode bit 3 set; the states keep the device's bit 1.
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 246 values 8,0", "set 16 addr 241 values 2,0"}),
              requests("set "));
    EXPECT_LE(progress.highest(), 100.0);
}

// ---------------------------------------------------------------- line speed

TEST_F(PulseConcentrators, SpeedAndStationChanges) {
    // NOBAX at station 5, register 1 = 0x0500 (9600 Bd): 9600 writes
    // nothing, 4800 writes 0x0581.
    startSlave("NOBAX", {"--station", "5", "--registers", "5:1=0x0500"});
    // The driver must be built for station 5, where the slave now answers.
    std::unique_ptr<PulseConcentratorDriver> d = make("NOBAX", "", 5);
    // Succeeds without a write, since the register already holds the speed asked for.
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 0, 13));
    EXPECT_TRUE(requests("set ").empty());
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 0, 12));
    // 1409 is 0x0581: the high byte keeps the station 5 and the low byte alone changes.
    EXPECT_EQ((std::vector<std::string>{"set 6 addr 1 values 1409"}), requests("set "));

    // VISALA at 4800: station and speed 0 in 12288-12289.
    startSlave("VISALA", {"--registers", "12288=1,1"});
    d = make("VISALA");
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 0, 12));
    // The first value keeps station 1; the second is the new speed.
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 12288 values 1,0"}), requests("set "));

    // SAKAS at 115200: no such speed, no traffic.
    startSlave("SAKAS");
    d = make("SAKAS");
    EXPECT_FALSE(d->isBaudRateSupported(4098));
    EXPECT_EQ(0, d->setDeviceBaudRate(&line, 0, 4098));
    // The empty prefix selects the whole log, so not even the identity was read: the speed is
    // checked before the line is used.
    EXPECT_TRUE(requests("").empty());
    const struct {
        const char* type;
        std::vector<int> supported;
    } speeds[] = {{"NOBAX", {9, 11, 12, 13}},
                  {"SAKAS", {12, 13, 14, 15, 4097}},
                  {"VISAL", {13, 14}},
                  {"VISALA", {12, 13, 14}}};
    for (const auto& s : speeds) {
        d = make(s.type);
        std::vector<int> got;
        // The codes are tried in ascending order, the order in which the expected lists are
        // written, so the vectors can be compared directly.
        for (int code : {9, 11, 12, 13, 14, 15, 4097, 4098})
            if (d->isBaudRateSupported(code))
                got.push_back(code);
        EXPECT_EQ(s.supported, got) << s.type;
    }
}

// ------------------------------------------------------ flows and records

TEST_F(PulseConcentrators, FlowsAreFedEveryTenthStoreTickOnlyWhileStoring) {
    startSlave("NOBAX", {"--registers", concentratorZeros(2, 54, {0, 0, 15, 0, 0, 0, 0, 100})});
    // Both passes use the same slave and the same count, so the store period is the one difference
    // between them.
    for (bool storing : {true, false}) {
        SCOPED_TRACE(storing);
        std::unique_ptr<PulseConcentratorDriver> d =
            make("NOBAX", "<flows><flow><num>1</num><enabled>T</enabled></flow></flows>");
        if (!storing) {
            // make() has already started the driver with 300 seconds. The second start lets it
            // begin again with storing switched off.
            d->setSavePeriod(XCTimeSpan(0, 0, 0, 0, 0, 0));
            d->start();
        }
        cycle(*d);
        XCVSVariableFlow* f1 = dynamic_cast<XCVSVariableFlow*>(d->findVariable(L"F1"));
        XCDateTime tick;
        // The same time is passed to each tick, which shows that the driver counts calls and not
        // elapsed time.
        tick.setToNowUtc();
        for (int i = 0; i < 9; ++i)
            d->onStoreTick(tick);
        // Nine ticks must leave the flow unfed; the tenth feeds it, and just when the driver
        // stores.
        EXPECT_EQ(0u, f1->getKeptCount());
        d->onStoreTick(tick);
        EXPECT_EQ(storing ? 1u : 0u, f1->getKeptCount());
    }
}

TEST_F(PulseConcentrators, RecordsGoToTheModelsFiles) {
    // NOBAX: an STD file "DrvNOBAX" of the 24 raw counters.
    startSlave("NOBAX", {"--registers", concentratorZeros(2, 54, {0, 0, 15, 0, 0, 0, 0, 100})});
    std::unique_ptr<PulseConcentratorDriver> d = make("NOBAX");
    cycle(*d);
    // Taken before the tick and used again for the path, so that the file looked up is the one the
    // record went to.
    XCDateTime due = d->getNextStoreTime();
    d->onStoreTick(due);
    wchar_t path[1024];
    d->getDataFilePath(path, 1024, due, kStdKind);
    std::string hostPath;
    ASSERT_TRUE(widePathToHost(XCWString(path), hostPath));
    const std::string file = dumpStdFile(hostPath);
    EXPECT_NE(std::string::npos, file.find("name DrvNOBAX\n")) << file;
    // The dump prints codes in hexadecimal. The low twelve bits of 0x5136 are 310, the store
    // period, which make() set to 300.
    EXPECT_NE(std::string::npos, file.find("header 5136 300\n")) << file;
    // 0x16d6 holds store code 1750, that of C1, and 0x16ed holds 1773, that of C24. The line break
    // after the latter shows that no field follows it.
    EXPECT_NE(std::string::npos, file.find(" 16d6 ")) << file;
    EXPECT_NE(std::string::npos, file.find(" 16ed\n")) << file;
    EXPECT_EQ(1u, recordLines(file).size()) << file;

    // VISALA: a TVF record of the counters (unsigned 32-bit) and the analog
    // inputs (doubles).
    startSlave("VISALA", {"--registers", "0=0,9,0,0", "--registers", "1280=512,0,0,0"});
    d = make("VISALA");
    cycle(*d);
    // A record is expected just below, so a failed cycle has to stop the test here.
    ASSERT_EQ(1, d->getStatus());
    due = d->getNextStoreTime();
    d->onStoreTick(due);
    d->getDataFilePath(path, 1024, due, kTvfKind);
    ASSERT_TRUE(widePathToHost(XCWString(path), hostPath));
    const std::string tvf =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/tv_file.py", "dump", hostPath}).output;
    // Each entry is a store code and its size in bytes: two counters of 4 bytes, then four analog
    // inputs of 8.
    EXPECT_NE(std::string::npos, tvf.find("fields 1750:4 1751:4 1788:8 1789:8 1790:8 1791:8 ")) << tvf;
    EXPECT_NE(std::string::npos, tvf.find("record ")) << tvf;
}

// ----------------------------------------------------------- configuration

std::string concentratorDescription(XCDriver& d, const wchar_t* name) {
    // A variable without use info gives an empty text.
    const XCVSUseInfo* use = d.findVariable(name)->getUseInfoConst();
    return use ? std::string(use->getText().data()) : "";
}

// VISALA analog inputs: a 4-20 mA input stands 0 mA a quarter of its span
// below zero, and keeps its configured zero through a save and a load; an
// input with only its full scale starts at 0.
TEST_F(PulseConcentrators, AnalogSetUpSurvivesASaveAndLoad) {
    std::unique_ptr<PulseConcentratorDriver> d =
        make("VISALA", "<analogInputs><analogInput><num>1</num><type>4-20 mA</type><zero>0</zero>"
                       "<fullScale>100</fullScale><unit>bar</unit></analogInput>"
                       "<analogInput><num>2</num><fullScale>50</fullScale></analogInput></analogInputs>"
                       "<digitalOutputs><digitalOutput><num>2</num><description>Pump &lt;A&gt;</description>"
                       "</digitalOutput></digitalOutputs>");
    // The span of 100 covers 16 mA, so the 4 mA below the zero are worth 25 and 0 mA stands at 0 -
    // 25 = -25.
    EXPECT_DOUBLE_EQ(-25.0, d->analogInput(1).scaleZero);
    EXPECT_DOUBLE_EQ(0.0, d->analogInput(2).zero);
    EXPECT_DOUBLE_EQ(50.0, d->analogInput(2).fullScale);
    // Input 3 is not in the configuration and shows the default full scale.
    EXPECT_DOUBLE_EQ(100.0, d->analogInput(3).fullScale);
    // The pulse command takes its output's text, escaped.
    EXPECT_NE(std::string::npos, concentratorDescription(*d, L"DOP2").find("Pump &lt;A&gt;"))
        << concentratorDescription(*d, L"DOP2");

    XmlDocument saved;
    XmlNode* e = saved.createRoot(L"driver");
    ASSERT_EQ(1, d->saveConfig(e));
    XCWString text;
    e->getChildText(text, L"analogInputs/analogInput?num=1?/type", L"");
    EXPECT_EQ("4-20 mA", concentratorNarrow(text));
    // The configured zero is saved, not the derived -25. Were the latter saved, the next load
    // would shift the scale down a second time.
    e->getChildText(text, L"analogInputs/analogInput?num=1?/zero", L"");
    EXPECT_EQ("0.000000", concentratorNarrow(text));
    std::unique_ptr<PulseConcentratorDriver> again = make("VISALA");
    // Loads over a driver that already has a configuration, so the saved element has to replace
    // its defaults.
    ASSERT_EQ(1, again->loadConfig(e));
    EXPECT_DOUBLE_EQ(0.0, again->analogInput(1).zero);
    EXPECT_DOUBLE_EQ(-25.0, again->analogInput(1).scaleZero);
    // Equal texts show that the escaping is not applied a second time on the way through the file.
    EXPECT_EQ(concentratorDescription(*d, L"DOP2"), concentratorDescription(*again, L"DOP2"));
}

// SAKAS: time counters saved in their own list, their unit group set by
// "CT1", and read unscaled whatever the counter factors.
TEST_F(PulseConcentrators, SakasTimeCountersKeepTheirOwnSettings) {
    std::unique_ptr<PulseConcentratorDriver> d =
        make("SAKAS", "<counters><counter><num>1</num><factor>0.01</factor></counter></counters>"
                      "<timecounters><timecounter><num>2</num><description>Run</description></timecounter>"
                      "</timecounters>");
    XmlDocument saved;
    XmlNode* e = saved.createRoot(L"driver");
    ASSERT_EQ(1, d->saveConfig(e));
    std::vector<std::string> lists;
    // Gathers the element names in document order, to check where the lists stand and not just
    // that they exist.
    for (auto it = e->childrenBegin(); it != e->childrenEnd(); ++it)
        lists.push_back(concentratorNarrow((*it)->getName()));
    const std::vector<std::string> order = {"flows", "counters", "timecounters", "digitals"};
    // Only the last four children are compared, so general settings before them can change without
    // touching this test.
    std::vector<std::string> tail(lists.end() - 4, lists.end());
    EXPECT_EQ(order, tail);
    XCWString text;
    e->getChildText(text, L"timecounters/timecounter?num=2?/description", L"");
    EXPECT_EQ("Run", concentratorNarrow(text));

    XmlDocument units;
    ASSERT_TRUE(units.parse("<units><unit><name>CT1</name><factor>3</factor></unit></units>"));
    // One entry named CT1 speaks for the whole group, so CT25 takes the factor and C1, a counter
    // of the other group, does not.
    d->applyUnits(units.getRoot());
    EXPECT_EQ(3, d->findVariable(L"CT25")->getDisplayUnitsFactor());
    EXPECT_NE(3, d->findVariable(L"C1")->getDisplayUnitsFactor());

    d->findVariable(L"C1")->setValueDouble(1000);
    d->findVariable(L"CT1")->setValueDouble(1000);
    XCValue value;
    // getVariableValue() applies the configured factor: 1000 * 0.01 = 10. CT1 has the same number
    // but no part in the counter factors, so it stays 1000.
    ASSERT_TRUE(d->getVariableValue(d->findVariable(L"C1"), value));
    EXPECT_DOUBLE_EQ(10.0, value.getDouble());
    ASSERT_TRUE(d->getVariableValue(d->findVariable(L"CT1"), value));
    EXPECT_DOUBLE_EQ(1000.0, value.getDouble());
}

// ------------------------------------------------------------------ history

class ConcentratorRecordSet : public HistoryRecordSet {
public:
    // Cells are kept in a map, which lets a test tell a cell that was left out from one that was
    // set to 0.
    class ConcentratorRow : public Row {
    public:
        void setDouble(int cell, double value) override { cells[cell] = value; }
        void setValue(int cell, const XCValue& value) override { cells[cell] = value.getDouble(); }
        std::map<int, double> cells;
    };
    explicit ConcentratorRecordSet(std::vector<uint32_t> codes) : m_codes(std::move(codes)) {}
    XCTimeSpan getRecordPeriod() const override { return XCTimeSpan(0, 0, 0, 300, 0, 0); }
    void setRecordPeriod(const XCTimeSpan&) override {}
    // The cell number of a variable is its place in the list given to the constructor, so the
    // tests read cells in that order.
    std::vector<Requested> requestedVariables(XCDriver&) override {
        std::vector<Requested> out;
        for (size_t i = 0; i < m_codes.size(); ++i)
            out.push_back({m_codes[i], static_cast<int>(i)});
        return out;
    }
    // Gives the same row for the same second, so values for one time meet in one row. The row
    // stays owned by the set, and its address holds while further rows are added.
    Row* findOrInsertRecord(const XCDateTime& time) override {
        std::unique_ptr<ConcentratorRow>& row = rows[time.toUnixSeconds()];
        if (!row)
            row.reset(new ConcentratorRow());
        return row.get();
    }
    // The cells of the row of 2024-03-01 10:mm, null when there is none.
    const std::map<int, double>* at(int minute) const {
        // The history tests use this one day and hour, so the minute is enough to name a row.
        auto it = rows.find(XCDateTime(2024, 3, 1, 10, minute, 0, 0, 0).toUnixSeconds());
        return it == rows.end() ? nullptr : &it->second->cells;
    }
    std::map<int64_t, std::unique_ptr<ConcentratorRow>> rows;

private:
    std::vector<uint32_t> m_codes;
};

// Packs year, month, day, hour, minute and second from the highest bits down. The year counts from
// the base 24, so 2024 is 0, and the last factor of 64 leaves the seconds at 0. 10:05 gives ((97 *
// 32 + 10) * 64 + 5) * 64 = 12755264.
uint32_t concentratorPackedDate(int hour, int minute) {
    // 2024-03-01 (year base 24, header item 300).
    return ((((0u * 16 + 3) * 32 + 1) * 32 + static_cast<uint32_t>(hour)) * 64 +
            static_cast<uint32_t>(minute)) *
           64;
}

// Three records 10:05, 10:10 and 10:15 of a 300-second file queried from
// 10:05 to 10:15: rows dated by the start of their period, the first with
// the reading of the record before it; flows over the file's period, not
// the driver's store period.
TEST_F(PulseConcentrators, StdHistoryGivesIncrementsReadingsAndFlows) {
    std::unique_ptr<PulseConcentratorDriver> d =
        make("SAKAS", "<counters><counter><num>1</num><factor>0.5</factor></counter></counters>"
                      "<flows><flow><num>1</num><factor>1</factor><time>60</time></flow></flows>");
    // Differs from the 300 seconds of the file on purpose: a flow computed with the driver's own
    // period would come out as 4 instead of 12.
    d->setSavePeriod(XCTimeSpan(0, 0, 0, 900, 0, 0));
    // Creates the data folder, into which the script below writes its file.
    data->writeFile("data/.keep", "");
    // C1 (1750, 0x16D6) and CT3 (1777, 0x16F1).
    std::string json = "{\"name\":\"DrvSAKAS\",\"version\":\"Alpha\",\"header\":[[20780,24],[20790,300]],"
                       "\"records\":{\"codes\":[4409,5846,5873],\"rows\":[";
    // C1 rises in both periods. CT3 falls from 1500 to 1400 in the second one, which is the case
    // of a counter that was reset.
    const int minutes[] = {5, 10, 15};
    const int c1[] = {100, 160, 190};
    const int ct3[] = {1000, 1500, 1400};
    for (int i = 0; i < 3; ++i)
        json += std::string(i ? "," : "") + "[" + std::to_string(concentratorPackedDate(10, minutes[i])) +
                "," + std::to_string(c1[i]) + "," + std::to_string(ct3[i]) + "]";
    json += "]}}";
    ProgramResult w = runProgram(
        {"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", data->root + "/data/m.std"}, json);
    ASSERT_EQ(0, w.exitCode) << w.output;
    // C1, C1B, C1E, F1, CT3, CT3B, CT3E.
    ConcentratorRecordSet set({25, 50, 75, 175, 102, 127, 152});
    ASSERT_TRUE(d->readHistoryFile(set, XCDateTime(2024, 3, 1, 10, 5, 0, 0, 0),
                                   XCDateTime(2024, 3, 1, 10, 15, 0, 0, 0), L"/data/m.std"));
    const std::map<int, double>* first = set.at(5);
    ASSERT_NE(nullptr, first);
    // (160 - 100) * 0.5 = 30. The readings at the start and end of the period are scaled alike, 50
    // and 80.
    EXPECT_DOUBLE_EQ(30, first->at(0));
    EXPECT_DOUBLE_EQ(50, first->at(1));
    EXPECT_DOUBLE_EQ(80, first->at(2));
    // The flow works on the unscaled increment: 60 pulses in 300 seconds, taken over a time of 60,
    // make 60 * 60 / 300 = 12.
    EXPECT_DOUBLE_EQ(12, first->at(3));
    EXPECT_DOUBLE_EQ(500, first->at(4));
    EXPECT_DOUBLE_EQ(1000, first->at(5));
    EXPECT_DOUBLE_EQ(1500, first->at(6));
    const std::map<int, double>* second = set.at(10);
    ASSERT_NE(nullptr, second);
    EXPECT_DOUBLE_EQ(15, second->at(0));
    // The time counter went down: reset, no time for the row.
    EXPECT_EQ(0u, second->count(4));
    EXPECT_DOUBLE_EQ(1400, second->at(6));
    // No record follows 10:15, so no period starts there.
    EXPECT_EQ(nullptr, set.at(15));
}

// VISALA reads its TVF files: counters as the STD readers have them and
// the analog inputs as stored.
TEST_F(PulseConcentrators, TvfHistoryOfTheVisala) {
    std::unique_ptr<PulseConcentratorDriver> d =
        make("VISALA", "<counters><counter><num>1</num><factor>0.5</factor></counter></counters>");
    data->writeFile("data/.keep", "");
    std::string json = "{\"kind\":\"tvf\",\"tag\":163,\"idBits\":16,"
                       "\"fields\":[[1750,4],[1751,4],[1788,8],[1789,8],[1790,8],[1791,8]],\"records\":[";
    const int minutes[] = {5, 10, 15};
    // The same counts as in the STD test, so that both readers can be held to the same increments.
    const int c1[] = {100, 160, 190};
    for (int i = 0; i < 3; ++i)
        json += std::string(i ? "," : "") + "{\"date\":[2024,3,1," +
                std::to_string((10 * 60 + minutes[i]) * 60000) + "],\"period\":300,\"values\":[[1750,\"u\"," +
                std::to_string(c1[i]) + ",4],[1751,\"u\",0,4],[1788,\"d\"," + std::to_string(10 + i) +
                ".5,8],[1789,\"d\",0,8],[1790,\"d\",0,8],[1791,\"d\",0,8]]}";
    json += "]}";
    ProgramResult w = runProgram(
        {"/usr/bin/python3", TELVARO_PEERS_DIR "/tv_file.py", "write", data->root + "/data/m.tvf"}, json);
    ASSERT_EQ(0, w.exitCode) << w.output;
    // C1, C1E, F1 (flows disabled still have history), AI1.
    ConcentratorRecordSet set({2, 6, 14});
    ASSERT_TRUE(d->readHistoryFile(set, XCDateTime(2024, 3, 1, 10, 5, 0, 0, 0),
                                   XCDateTime(2024, 3, 1, 10, 15, 0, 0, 0), L"/data/m.tvf"));
    const std::map<int, double>* first = set.at(5);
    ASSERT_NE(nullptr, first);
    EXPECT_DOUBLE_EQ(30, first->at(0));
    EXPECT_DOUBLE_EQ(80, first->at(1));
    // The analog values are 10.5, 11.5 and 12.5. A row dated 10:05 shows the one recorded at
    // 10:10, the end of its period, without any scaling.
    EXPECT_DOUBLE_EQ(11.5, first->at(2));
    const std::map<int, double>* second = set.at(10);
    ASSERT_NE(nullptr, second);
    EXPECT_DOUBLE_EQ(15, second->at(0));
    EXPECT_DOUBLE_EQ(12.5, second->at(2));
}

} // namespace
