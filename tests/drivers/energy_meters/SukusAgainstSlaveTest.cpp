/*
 * Checks the SUKUS driver from two sides: the exact Modbus requests it sends and the state it
 * holds afterwards. The fixture tests start a slave process from a register map, create a device
 * through the model registry and drive it with calls such as pollStep, verifyIdentity,
 * deviceRequest or setDeviceBaudRate. The slaves and devices of one test share a single serial
 * line and a single log file, so a test clears the log or restarts the slave before it compares
 * new traffic. Slave options make chosen requests fail, which brings out the retries and refusals.
 * The last test needs no line and applies display units to a lone device.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "SukusSlaveFixture.h"
#include "drivers/energy_meters/XCDriverDeviceSUKUS.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "foundation/sys/CoreException.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSVariable.h"

// The SUKUS meters polled against a pymodbus slave on a pty pair; the
// slave's request log shows what went on the wire.

namespace {

// A progress that keeps every percentage it is given.
class SukusProgressLog : public XCHttpTaskProgress {
public:
    // The base class still gets the value, so the object behaves as an ordinary progress; the copy
    // only adds the order and number of the reports.
    void setPercentDone(double percent) override {
        XCHttpTaskProgress::setPercentDone(percent);
        percents.push_back(percent);
    }
    std::vector<double> percents;
};

// Owns the pty pair, the line, the log and at most one slave at a time. Devices belong to the test
// body and borrow the line on each call, so one device can outlive a slave and go on with the next
// one.
class SukusAgainstSlave : public ::testing::Test {
protected:
    // The slave is not started here, since each test needs its own register map and options. A
    // fatal assertion in SetUp makes gtest skip the test body, so no test runs on a line that did
    // not open.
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
    // Replaces the running slave. The old process is let go before the log is removed, so that it
    // cannot write into the log of the new one, and the new log therefore starts empty without
    // clearLog. The ASSERT here ends only this helper: the calling test goes on, and its own
    // checks then fail too.
    void startSukusSlave(const SukusMeterMap& map, const std::vector<std::string>& extra = {}) {
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu", pty.slaveEnd(), "--log", log};
        for (const std::string& a : sukusSlaveArgs(map))
            args.push_back(a);
        // The extra options name requests as function:address=count, so "4:1870=8" is the request
        // that the log shows as "fc 4 addr 1870 count 8".
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    // The meter of the type as its serial registration creates it.
    std::unique_ptr<XCDriverDeviceSUKUS> makeSukus(const char* type) {
        // gtest's ASSERT macros need a function that returns void, so this one uses EXPECT and
        // hands back null; callers must check the pointer with ASSERT_TRUE before they use it.
        const DriverTypeRegistration* registration = modelRegistry().byName(type);
        EXPECT_TRUE(registration && registration->device.create);
        if (!registration || !registration->device.create)
            return nullptr;
        // The registry's create function yields a more general device type. The cast fails the
        // test if a type name is registered with some other driver class.
        std::unique_ptr<XCDriverDeviceSUKUS> d(
            dynamic_cast<XCDriverDeviceSUKUS*>(registration->device.create(registration->device.variant)));
        EXPECT_TRUE(d);
        if (!d)
            return nullptr;
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        // The station number 1 set here is the one that the speed test later finds in the written
        // registers.
        e->setChildText(L"id", L"S1");
        e->setChildText(L"name", L"Sukus");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"10");
        EXPECT_EQ(1, d->loadConfig(e));
        d->start();
        return d;
    }
    // Steps the device until pollStep returns something other than 1, which ends a cycle. The
    // limit of 40 keeps a device that never finishes from hanging the test. The step that ends the
    // loop is not in the returned count.
    int cycle(XCDriverDevice& d) {
        int calls = 0;
        while (calls < 40 && d.pollStep(&line) == 1)
            ++calls;
        return calls;
    }
    std::vector<std::string> logLines() {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    }
    // Empties the file in place instead of removing it, because the slave is still running and
    // goes on logging to it.
    void clearLog() { std::ofstream(log, std::ios::trunc); }
    // Compares whole lines, so "set 16 addr 176 values 0,123" is not found in a line that ends in
    // 0,1234.
    bool logHas(const std::string& text) {
        for (const std::string& l : logLines())
            if (l == text)
                return true;
        return false;
    }
    static double value(XCDriverDevice& d, const wchar_t* name) {
        // The start value -1 is what comes back for a missing variable. None of the values
        // expected in these tests is negative, so it cannot pass for a reading.
        double v = -1;
        XCVSVariable* var = d.findVariable(name);
        EXPECT_TRUE(var) << "no variable";
        if (var)
            var->getValueDouble(v);
        return v;
    }
    // A missing variable counts as not enabled, the same answer as for one that is there but
    // switched off.
    static bool enabled(XCDriverDevice& d, const wchar_t* name) {
        XCVSVariable* var = d.findVariable(name);
        return var && var->getEnabled();
    }
    // Goes by way of the variable's code, as forceVariableDouble wants it, and only marks the
    // value as forced; the write to the meter comes with a later poll.
    static bool force(XCDriverDevice& d, const wchar_t* name, double v) {
        XCVSVariable* var = d.findVariable(name);
        return var && d.forceVariableDouble(var->getCode(), v);
    }
    static std::string text(const XmlDocument& document, const wchar_t* path) {
        const XmlNode* node = document.getRoot() ? document.getRoot()->findNode(path) : nullptr;
        if (!node)
            return "<none>";
        const std::wstring w(node->getText().data());
        return std::string(w.begin(), w.end());
    }

    // Members are destroyed in reverse order: the line and the slave go before the log folder and
    // the pty pair that they use.
    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
};

// Every variant: the identification, then the cycle's reads; the rates
// only in the first cycle, the inputs only on the tariff meters.
TEST_F(SukusAgainstSlave, EachVariantReadsItsCycle) {
    // Named after what they read, since these blocks recur in several variants. The tables list
    // reads in wire order, and the whole log is compared, so an extra, missing or swapped request
    // fails the test.
    const std::string energies = "fc 4 addr 0 count 12", partial = "fc 4 addr 48 count 12",
                      counters = "fc 4 addr 192 count 4", rates = "fc 4 addr 176 count 4";
    const std::vector<std::string> threePhase = {"fc 4 addr 1842 count 6", "fc 4 addr 1848 count 6",
                                                 "fc 4 addr 1854 count 6", "fc 4 addr 1862 count 8",
                                                 "fc 4 addr 1870 count 8", "fc 4 addr 1878 count 8"};
    // RITAL reads block 61456 once and the others twice. Only FUZA and LUPUD read 1108, the input
    // type, and the extra blocks 256 and 288 behind each energy block.
    const struct Case {
        const char* type;
        uint32_t serial;
        char model;
        std::vector<std::string> identification;
        std::vector<std::string> cycle;
    } cases[] = {
        {"RITAL",
         1867509382,
         'x',
         {"fc 4 addr 10000 count 2", "fc 4 addr 61456 count 6", "fc 4 addr 80 count 3"},
         {energies, partial, counters, "fc 4 addr 1842 count 2", "fc 4 addr 1848 count 2",
          "fc 4 addr 1854 count 2", "fc 4 addr 1862 count 2", "fc 4 addr 1868 count 2",
          "fc 4 addr 1870 count 2", "fc 4 addr 1876 count 2", "fc 4 addr 1878 count 2",
          "fc 4 addr 1884 count 2"}},
        {"BINAN",
         30586479,
         'Q',
         {"fc 4 addr 10000 count 2", "fc 4 addr 61456 count 6", "fc 4 addr 61456 count 6",
          "fc 4 addr 80 count 3"},
         {energies, partial, counters}},
        {"JIHUK",
         1851234567,
         'V',
         {"fc 4 addr 10000 count 2", "fc 4 addr 61456 count 6", "fc 4 addr 61456 count 6",
          "fc 4 addr 80 count 3"},
         {energies, partial, counters}},
        {"FUZA",
         307958613,
         'N',
         {"fc 4 addr 10000 count 2", "fc 4 addr 61456 count 6", "fc 4 addr 61456 count 6",
          "fc 4 addr 1108 count 1", "fc 4 addr 80 count 3"},
         {energies, "fc 4 addr 256 count 24", partial, "fc 4 addr 288 count 24", counters}},
        {"LUPUD",
         185123456,
         'M',
         {"fc 4 addr 10000 count 2", "fc 4 addr 61456 count 6", "fc 4 addr 61456 count 6",
          "fc 4 addr 1108 count 1", "fc 4 addr 80 count 3"},
         {energies, "fc 4 addr 256 count 24", partial, "fc 4 addr 288 count 24", counters}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SukusMeterMap map;
        map.serial = c.serial;
        map.model = c.model;
        startSukusSlave(map);
        auto d = makeSukus(c.type);
        ASSERT_TRUE(d);
        std::vector<std::string> cycleReads = c.cycle;
        // RITAL has its own short phase reads of two registers in the table; the other four types
        // share the six longer reads, which follow the counters.
        if (std::string(c.type) != "RITAL")
            cycleReads.insert(cycleReads.end(), threePhase.begin(), threePhase.end());
        const bool tariffs = std::string(c.type) == "FUZA" || std::string(c.type) == "LUPUD";
        std::vector<std::string> first = c.identification;
        first.insert(first.end(), cycleReads.begin(), cycleReads.end());
        // The rates come after all the reads of the cycle and before the inputs, so the order of
        // these two appends matters.
        first.push_back(rates);
        if (tariffs)
            first.push_back("fc 4 addr 384 count 5");
        cycle(*d);
        EXPECT_EQ(first, logLines());
        EXPECT_EQ(1, d->getStatus());
        EXPECT_TRUE(d->hasNewData());
        EXPECT_FALSE(d->isRateRefreshDue());
        // Asked for after the first log was compared and before it is cleared, so any traffic that
        // the call causes falls into neither list.
        std::wstring model = d->getModelName(&line).data();
        EXPECT_EQ(L"2.3.4 (model " + std::wstring(d->getType()) + L")", model);

        clearLog();
        cycle(*d);
        // The second cycle has neither the identification nor the rates: for BINAN it is the three
        // energy and counter reads plus the six phase reads, nine requests in all.
        std::vector<std::string> second = cycleReads;
        if (tariffs)
            second.push_back("fc 4 addr 384 count 5");
        EXPECT_EQ(second, logLines());
    }
}

// One table of identities: what the meter holds, what verification says
// and what identification leaves enabled.
TEST_F(SukusAgainstSlave, IdentityByVariantSerialAndModel) {
    // Pairs of rows differ in one property to show what decides. FUZA with serial 307958613 passes
    // with model N and gets 4104 with L, so the letter counts; LUPUD with model M passes in the
    // test above with 185123456 and fails here with 310000000, so the serial counts too. Quadrants
    // 4 and 1 leave the generated values enabled, 2 and 0 switch them off.
    const struct Case {
        const char* type;
        uint32_t serial;
        char model;
        char quadrant;
        int verified;
        int status;
        bool generated; // NAPI1 and NAE enabled
    } cases[] = {
        {"BINAN", 30586479, 'Q', '4', 0, 1, true},     {"JIHUK", 30586479, 'Q', '4', 4104, 66, true},
        {"JIHUK", 301234567, 'L', '4', 0, 1, true},    {"FUZA", 307958613, 'N', '4', 0, 1, true},
        {"FUZA", 307958613, 'L', '4', 4104, 66, true}, {"LUPUD", 310000000, 'M', '4', 4104, 66, true},
        {"RITAL", 1867509382, 'x', '4', 0, 1, true},   {"RITAL", 1857509382, 'x', '4', 4104, 66, true},
        {"BINAN", 30586479, 'Q', '2', 0, 1, false},    {"BINAN", 30586479, 'Q', '0', 0, 1, false},
        {"BINAN", 30586479, 'Q', '1', 0, 1, true},     {"LUPUD", 185123456, 'V', '2', 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.serial) + " " + c.model + " " + c.quadrant);
        SukusMeterMap map;
        map.serial = c.serial;
        map.model = c.model;
        map.quadrant = c.quadrant;
        startSukusSlave(map);
        auto d = makeSukus(c.type);
        ASSERT_TRUE(d);
        // Verification only returns its result. The status comes from the poll step below: 0 goes
        // with status 1, and 4104 with status 66.
        EXPECT_EQ(c.verified, d->verifyIdentity(&line));
        // The single-phase meter is known by its serial alone.
        if (std::string(c.type) == "RITAL") {
            // Must be checked before the poll step, which adds the reads of the identification to
            // the log.
            EXPECT_EQ(std::vector<std::string>{"fc 4 addr 10000 count 2"}, logLines());
        }
        // One step is enough: it runs the whole identification, not just one read of it.
        d->pollStep(&line);
        EXPECT_EQ(c.status, d->getStatus());
        for (const wchar_t* name : {L"NAPI1", L"NCOSI1", L"NVAI", L"NAE", L"NAEB", L"PNCE"})
            EXPECT_EQ(c.generated, enabled(*d, name)) << sukusNarrow(name);
        // Consumed power and energy stay enabled in every row, even where the identity does not
        // match.
        EXPECT_TRUE(enabled(*d, L"API1"));
        EXPECT_TRUE(enabled(*d, L"AE"));
        // After a mismatch the tariff and input variables are not looked at.
        if (c.status != 1)
            continue;
        // Tariffs and inputs only on the tariff meters, their inputs chosen
        // by the input type (1: pulse counters).
        const bool tariffs = std::string(c.type) == "FUZA" || std::string(c.type) == "LUPUD";
        EXPECT_EQ(tariffs, enabled(*d, L"AET1"));
        EXPECT_EQ(tariffs, enabled(*d, L"PCET2"));
        // Generated tariff energy needs both conditions: a tariff meter and a quadrant with
        // generation. LUPUD with quadrant 2 has AET1 but not NAET2.
        EXPECT_EQ(tariffs && c.generated, enabled(*d, L"NAET2"));
        EXPECT_EQ(tariffs, enabled(*d, L"C1"));
        EXPECT_FALSE(enabled(*d, L"DI1"));
        EXPECT_EQ(tariffs, enabled(*d, L"DI1MODE"));
    }
}

TEST_F(SukusAgainstSlave, ValuesOfTheCycleWithTheGeneratedPhaseSplit) {
    startSukusSlave(SukusMeterMap());
    auto d = makeSukus("BINAN");
    ASSERT_TRUE(d);
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    // Each quantity has a consumed and a generated variable, and the side that does not apply must
    // read 0 rather than keep an old value. The total is split as a whole: L1 alone generates 1.5,
    // yet API is 3.5 and NAPI is 0.
    const struct {
        const wchar_t* name;
        double expected;
    } values[] = {
        {L"AE", 12.345},
        {L"NAE", 2.0},
        {L"IE", 3.0},
        {L"CE", 4.0},
        {L"NIE", 5.0},
        {L"NCE", 6.0},
        {L"PAE", 1.0},
        {L"COST", 77.0},
        {L"KGCO2", 88.0},
        {L"RCOST", 1.5},
        {L"RKGCO2", 0.25},
        {L"VI1", 230.1},
        {L"VI3", 230.3},
        {L"AI2", 5.13},
        // L1 generates 1.5 kW: everything of L1 in the generated quadrant.
        {L"NAPI1", 1.5},
        {L"API1", 0.0},
        {L"NCOSI1", 0.95},
        {L"COSI1", 0.0},
        {L"NIPI1", 0.4},
        {L"IPI1", 0.0},
        {L"NCPI1", 0.0},
        {L"NVAI1", 1.6},
        {L"VAI1", 0.0},
        // L2 consumes with a capacitive reactive power.
        {L"API2", 2.0},
        {L"NAPI2", 0.0},
        {L"COSI2", 0.96},
        {L"CPI2", 0.3},
        {L"IPI2", 0.0},
        {L"NCPI2", 0.0},
        {L"VAI2", 2.1},
        {L"API", 3.5},
        {L"IPI", 0.1},
        {L"VAI", 6.8},
        {L"NAPI", 0.0},
    };
    // The readings are decimal fractions held as doubles, so they are compared with a tolerance
    // rather than for equality.
    for (const auto& v : values)
        EXPECT_NEAR(v.expected, value(*d, v.name), 1e-9) << sukusNarrow(v.name);

    // The tariff meter's tariffs and inputs; input type 0: the input
    // state instead of the counters.
    SukusMeterMap map;
    map.serial = 185123456;
    map.model = 'M';
    startSukusSlave(map);
    auto t = makeSukus("LUPUD");
    ASSERT_TRUE(t);
    cycle(*t);
    EXPECT_NEAR(11.0, value(*t, L"AET1"), 1e-9);
    EXPECT_NEAR(22.0, value(*t, L"AET2"), 1e-9);
    EXPECT_NEAR(8.0, value(*t, L"PAET2"), 1e-9);
    EXPECT_NEAR(10.0, value(*t, L"C1"), 1e-9);
    EXPECT_NEAR(20.0, value(*t, L"C2"), 1e-9);
    // The input type is taken up during identification, so the changed map needs a slave started
    // anew and a device that has not been identified yet.
    map.inputType = 0;
    startSukusSlave(map);
    auto i = makeSukus("LUPUD");
    ASSERT_TRUE(i);
    cycle(*i);
    EXPECT_FALSE(enabled(*i, L"C1"));
    EXPECT_TRUE(enabled(*i, L"DI1"));
    EXPECT_NEAR(1.0, value(*i, L"DI1"), 1e-9);
}

// A failed read of a step of several reads starts the step again at its
// first read.
TEST_F(SukusAgainstSlave, AFailedPowerReadRestartsThePowers) {
    startSukusSlave(SukusMeterMap(), {"--absent", "4:1870=8"});
    auto d = makeSukus("BINAN");
    ASSERT_TRUE(d);
    // Eight steps take the first cycle as far as the read at 1870, which the slave does not have,
    // and this counts as one error.
    for (int i = 0; i < 8; ++i)
        d->pollStep(&line);
    EXPECT_EQ(1, d->getErrorCount());
    // Two more steps show where polling resumes: at 1854, the first read of the powers. It neither
    // repeats 1870 alone nor goes back to 1842 and 1848, which were already read. The lines are
    // counted from the end because a failed read can be logged more than once.
    d->pollStep(&line);
    d->pollStep(&line);
    const std::vector<std::string> lines = logLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ("fc 4 addr 1870 count 8", lines[lines.size() - 3]);
    EXPECT_EQ("fc 4 addr 1854 count 6", lines[lines.size() - 2]);
    EXPECT_EQ("fc 4 addr 1862 count 8", lines[lines.size() - 1]);
    // The cycle has not been completed, so its values are not announced as new.
    EXPECT_FALSE(d->hasNewData());
}

TEST_F(SukusAgainstSlave, ForcedRatesAndResetAreWrittenOnce) {
    // Turns down only the write of the second rate, RKGCO2, at 178. The first rate has its own
    // write at 176 and goes through.
    startSukusSlave(SukusMeterMap(), {"--refuse", "16:178=2"});
    auto d = makeSukus("BINAN");
    ASSERT_TRUE(d);
    // The first cycle has to be over: until then a read of the rates is due anyway, and the read
    // expected after the forced write would prove nothing.
    cycle(*d);
    ASSERT_FALSE(d->isRateRefreshDue());
    clearLog();

    // 0.1234 in thousandths; the next cycle reads the rates again.
    ASSERT_TRUE(force(*d, L"RCOST", 0.1234));
    cycle(*d);
    std::vector<std::string> lines = logLines();
    ASSERT_GE(lines.size(), 2u);
    // An accepted write leaves two log lines, the request and a "set" line with the values. Both
    // come first, as forced values are written before the cycle's reads, and the rates are read
    // back at its end.
    EXPECT_EQ("fc 16 addr 176 count 2", lines[0]);
    EXPECT_EQ("set 16 addr 176 values 0,123", lines[1]);
    EXPECT_EQ("fc 4 addr 176 count 4", lines.back());
    EXPECT_FALSE(d->isWritePending());
    EXPECT_FALSE(d->findVariable(L"RCOST")->hasForcedValue());

    // A decimal thousandth is written as it reads, not one below.
    clearLog();
    // In binary floating point 1.001 times 1000 can come out just under 1001, and cutting off the
    // fraction would then send 1000.
    ASSERT_TRUE(force(*d, L"RCOST", 1.001));
    cycle(*d);
    EXPECT_TRUE(logHas("set 16 addr 176 values 0,1001"));

    // RESET above 0: coil 2048 on; at 0 only cleared.
    clearLog();
    ASSERT_TRUE(force(*d, L"RESET", 1));
    cycle(*d);
    lines = logLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ("fc 5 addr 2048 count 1", lines[0]);
    EXPECT_EQ("set 5 addr 2048 values 1", lines[1]);
    EXPECT_FALSE(d->findVariable(L"RESET")->hasForcedValue());
    clearLog();
    ASSERT_TRUE(force(*d, L"RESET", 0));
    cycle(*d);
    EXPECT_FALSE(d->findVariable(L"RESET")->hasForcedValue());
    EXPECT_FALSE(d->isWritePending());
    // Searches every line for the coil address, so that neither a request nor a "set" line for it
    // can slip through.
    for (const std::string& l : logLines())
        EXPECT_EQ(std::string::npos, l.find("2048")) << l;

    // A write the meter turns down stays forced for the next pass.
    clearLog();
    ASSERT_TRUE(force(*d, L"RKGCO2", 0.5));
    cycle(*d);
    EXPECT_TRUE(logHas("fc 16 addr 178 count 2"));
    EXPECT_TRUE(d->findVariable(L"RKGCO2")->hasForcedValue());
    EXPECT_TRUE(d->isWritePending());
    // Nothing changed in the meter, so the refused write does not ask for the rates to be read
    // again.
    EXPECT_FALSE(d->isRateRefreshDue());
}

// Without the input type the tariff meter's inputs cannot be told apart:
// identification fails and is tried again.
TEST_F(SukusAgainstSlave, IdentificationWithoutTheInputTypeFailsAndIsRetried) {
    SukusMeterMap map;
    map.serial = 307958613;
    map.model = 'N';
    startSukusSlave(map, {"--absent", "4:1108=1"});
    auto d = makeSukus("FUZA");
    ASSERT_TRUE(d);
    // The step still returns 1 although identification failed; the failure shows in the error
    // count, the status and needsIdentification.
    EXPECT_EQ(1, d->pollStep(&line));
    EXPECT_TRUE(d->needsIdentification());
    EXPECT_EQ(1, d->getErrorCount());
    EXPECT_NE(1, d->getStatus());
    // The absent register is requested three times before the read counts as failed, yet this
    // makes one error. The read at 80 that would follow is not reached.
    const std::vector<std::string> expected = {"fc 4 addr 10000 count 2", "fc 4 addr 61456 count 6",
                                               "fc 4 addr 61456 count 6", "fc 4 addr 1108 count 1",
                                               "fc 4 addr 1108 count 1",  "fc 4 addr 1108 count 1"};
    EXPECT_EQ(expected, logLines());

    // The same device meets a slave that has the register: the next step identifies it again from
    // the start, without a new start() or configuration.
    startSukusSlave(map);
    d->pollStep(&line);
    EXPECT_FALSE(d->needsIdentification());
    EXPECT_EQ(1, d->getStatus());
    EXPECT_TRUE(enabled(*d, L"C1"));
    EXPECT_FALSE(enabled(*d, L"DI1"));
}

TEST_F(SukusAgainstSlave, SpeedAndStationChange) {
    startSukusSlave(SukusMeterMap());
    auto d = makeSukus("BINAN");
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isBaudRateSupported(13));
    EXPECT_TRUE(d->isBaudRateSupported(15));
    EXPECT_FALSE(d->isBaudRateSupported(12));
    // An unsupported speed code is refused with 0 before anything is sent.
    EXPECT_EQ(0, d->setDeviceBaudRate(&line, 0, 12));
    EXPECT_TRUE(logLines().empty());
    // 38400 bit/s is what the meter has: read only.
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 0, 15));
    EXPECT_EQ(std::vector<std::string>{"fc 4 addr 1000 count 3"}, logLines());
    clearLog();
    // A station other than 0 is written together with the speed, even when the speed stays the
    // same: 7 is the station and 2 the meter's code for speed 15. The three registers are read
    // first and then written in one request.
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 7, 15));
    const std::vector<std::string> expected = {"fc 4 addr 1000 count 3", "fc 16 addr 1000 count 3",
                                               "set 16 addr 1000 values 7,2,0"};
    EXPECT_EQ(expected, logLines());
    clearLog();
    // 9600 bit/s at the station it has.
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 0, 13));
    // Station 0 in the call means no change, so the device's own station 1 is written, not the 7
    // from the write before. Speed 13 becomes the meter's code 0.
    EXPECT_TRUE(logHas("set 16 addr 1000 values 1,0,0"));
}

TEST_F(SukusAgainstSlave, SetupReadByVariant) {
    startSukusSlave(SukusMeterMap{301234567, 'L', '4', 1});
    auto d = makeSukus("JIHUK");
    ASSERT_TRUE(d);
    SukusProgressLog progress;
    XmlDocument document;
    // Request 1 reads the set-up into the document and request 2, used further down, writes it
    // from the document. Both return 0 on success.
    ASSERT_EQ(0, d->deviceRequest(&line, 1, &progress, &document));
    // The extra parentheses keep the macro from splitting the braced list at its commas. Steps of
    // 12.5 are exact in binary, so equality works here. The device's reports end at 75, not at
    // 100.
    EXPECT_EQ((std::vector<double>{0, 12.5, 25, 37.5, 50, 62.5, 75}), progress.percents);
    EXPECT_EQ("301234567", text(document, L"information/serial"));
    EXPECT_EQ("2.3.4", text(document, L"information/firmware"));
    EXPECT_EQ("1.0.7", text(document, L"information/firmwareComm"));
    const struct {
        const wchar_t* path;
        const char* expected;
    } model[] = {{L"information/model/conn", "T"},
                 {L"information/model/pre", "32"},
                 {L"information/model/volt", "L"},
                 {L"information/model/curr", "05"},
                 {L"information/model/freq", "5"},
                 {L"information/model/comm", "R"},
                 {L"information/model/exp", "0"},
                 {L"information/model/box", "D"},
                 {L"information/model/quad", "4"},
                 {L"information/model/car", "C"},
                 {L"information/trans/VP", "400.0"},
                 {L"information/trans/CS", "5.0"},
                 {L"setup/outputType", "1"},
                 {L"setup/outputWeight", "100"},
                 {L"setup/cost", "1.5"},
                 {L"setup/kgCO2", "0.25"},
                 {L"setup/display", "<none>"},
                 {L"setup/inputType", "<none>"}};
    for (const auto& m : model)
        EXPECT_EQ(m.expected, text(document, m.path)) << sukusNarrow(m.path);

    // The tariff meter: no module firmware, no ratios, its display and
    // input type.
    startSukusSlave(SukusMeterMap{307958613, 'N', '4', 1});
    auto f = makeSukus("FUZA");
    ASSERT_TRUE(f);
    SukusProgressLog fuzaProgress;
    XmlDocument fuza;
    ASSERT_EQ(0, f->deviceRequest(&line, 1, &fuzaProgress, &fuza));
    ASSERT_FALSE(fuzaProgress.percents.empty());
    EXPECT_EQ(75.0, fuzaProgress.percents.back());
    EXPECT_EQ("<none>", text(fuza, L"information/firmwareComm"));
    EXPECT_EQ("<none>", text(fuza, L"information/trans"));
    EXPECT_EQ("3", text(fuza, L"setup/display"));
    EXPECT_EQ("1", text(fuza, L"setup/inputType"));

    // Without the RS module's registers its firmware is the meter's; a
    // failed read leaves the document as it was.
    startSukusSlave(SukusMeterMap(), {"--absent", "4:1400=3", "--absent", "4:176=4"});
    auto b = makeSukus("BINAN");
    ASSERT_TRUE(b);
    XmlDocument kept;
    kept.createRoot(L"kept");
    EXPECT_EQ(4100, b->deviceRequest(&line, 1, nullptr, &kept));
    ASSERT_TRUE(kept.getRoot());
    EXPECT_EQ(std::wstring(L"kept"), std::wstring(kept.getRoot()->getName().data()));
    XCDriverDeviceSUKUS::SSetupInfo info;
    // Called directly, the read throws where deviceRequest returned 4100. The structure keeps what
    // was read up to then, which is how the replaced firmware can be seen.
    EXPECT_THROW(b->readSetupInfo(&line, nullptr, info), Domain::CoreExceptionNS::CoreException);
    EXPECT_EQ(L"2.3.4", std::wstring(info.firmwareComm.data()));
}

TEST_F(SukusAgainstSlave, SetupWriteAttemptsAndRefusals) {
    // The outputWeight write is turned down once: the second attempt
    // writes everything.
    startSukusSlave(SukusMeterMap(), {"--refuse-once", "16:129=1"});
    auto d = makeSukus("BINAN");
    ASSERT_TRUE(d);
    XmlDocument document;
    // The document read here is the one written back below, so the expected writes are the meter's
    // own values.
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &document));
    cycle(*d);
    ASSERT_FALSE(d->isRateRefreshDue());
    clearLog();
    SukusProgressLog progress;
    EXPECT_EQ(0, d->deviceRequest(&line, 2, &progress, &document));
    // The reports go in sixths of 100 and end at 50. No percentage comes twice, although the
    // output type is written twice.
    ASSERT_EQ(4u, progress.percents.size());
    EXPECT_NEAR(0.0, progress.percents[0], 1e-9);
    EXPECT_NEAR(100.0 / 6, progress.percents[1], 1e-9);
    EXPECT_NEAR(200.0 / 6, progress.percents[2], 1e-9);
    EXPECT_NEAR(50.0, progress.percents[3], 1e-9);
    // Only accepted writes leave a "set" line, so the refused weight is missing from the first
    // attempt: type 1, then type 1 again, weight 100 and both rates in one request. Cost 1.5
    // becomes 0,1500 and 0.25 becomes 0,250.
    std::vector<std::string> writes;
    for (const std::string& l : logLines())
        if (l.compare(0, 4, "set ") == 0)
            writes.push_back(l);
    // The document read back unchanged writes the rates the meter holds.
    const std::vector<std::string> expected = {"set 16 addr 128 values 1", "set 16 addr 128 values 1",
                                               "set 16 addr 129 values 100",
                                               "set 16 addr 176 values 0,1500,0,250"};
    EXPECT_EQ(expected, writes);
    EXPECT_TRUE(d->isRateRefreshDue());
    // This meter's set-up has no input type, so writing it does not call for a new identification.
    EXPECT_FALSE(d->needsIdentification());

    // A document without "setup": refused without traffic.
    clearLog();
    XmlDocument empty;
    empty.createRoot(L"deviceCfg");
    EXPECT_EQ(4100, d->deviceRequest(&line, 2, nullptr, &empty));
    EXPECT_TRUE(logLines().empty());

    // A rate the registers cannot hold: refused before any write.
    XmlDocument tooLarge;
    ASSERT_TRUE(tooLarge.parse("<deviceCfg><setup><outputType>1</outputType><cost>5000000</cost></setup>"
                               "</deviceCfg>"));
    clearLog();
    // 5000000 times 1000 is 5000000000, above the 4294967295 that two registers can hold. The
    // valid output type must not be written either, so that the meter is not left with half a
    // set-up; reads are allowed.
    EXPECT_EQ(4100, d->deviceRequest(&line, 2, nullptr, &tooLarge));
    for (const std::string& l : logLines())
        EXPECT_EQ(0u, l.find("fc 4 ")) << l;

    // Every attempt turned down.
    startSukusSlave(SukusMeterMap(), {"--refuse", "16:129=1"});
    EXPECT_EQ(4100, d->deviceRequest(&line, 2, nullptr, &document));
    int attempts = 0;
    for (const std::string& l : logLines())
        attempts += l == "fc 16 addr 129 count 1";
    // Two attempts in all, with one request each: unlike the failed read above, a refused write is
    // not repeated within an attempt.
    EXPECT_EQ(2, attempts);

    // The tariff meter: display and input type too, then identified again.
    startSukusSlave(SukusMeterMap{307958613, 'N', '4', 1});
    auto f = makeSukus("FUZA");
    ASSERT_TRUE(f);
    // Identifies the meter first, so that needsIdentification at the end can only come from the
    // written set-up.
    cycle(*f);
    XmlDocument setup;
    ASSERT_TRUE(
        setup.parse("<deviceCfg><setup><outputType>2</outputType><outputWeight>10</outputWeight>"
                    "<cost>0.2</cost><display>5</display><inputType>0</inputType></setup></deviceCfg>"));
    clearLog();
    EXPECT_EQ(0, f->deviceRequest(&line, 2, nullptr, &setup));
    // Cost 0.2 becomes 200. The document has no kgCO2, and 0,0 is written for it, as both rates
    // share one request.
    EXPECT_TRUE(logHas("set 16 addr 176 values 0,200,0,0"));
    EXPECT_TRUE(logHas("set 16 addr 180 values 5"));
    EXPECT_TRUE(logHas("set 16 addr 1108 values 0"));
    EXPECT_TRUE(f->needsIdentification());
}

} // namespace

// The unit set-up reaches every phase, the powers of both quadrants and the
// partial energies of the total; not the tariffs.
TEST(SukusUnits, EntriesReachEveryPhaseBothPowerQuadrantsAndThePartialEnergies) {
    XCDriverDeviceSUKUS d(1, false);
    // Taken before the units are applied, because these two must keep whatever they had: the
    // document has no entry for currents, and the AE entry must not reach the tariff energies.
    const int currentDecimals = d.findVariable(L"AI1")->getDisplayDecimals();
    const int tariffDecimals = d.findVariable(L"AET1")->getDisplayDecimals();
    XmlDocument units;
    ASSERT_TRUE(units.parse("<units><unit><name>V</name><factor>0</factor><decimals>3</decimals></unit>"
                            "<unit><name>AP-VA</name><factor>3</factor><decimals>1</decimals></unit>"
                            "<unit><name>AE</name><factor>6</factor><decimals>4</decimals></unit></units>"));
    d.applyUnits(units.getRoot());
    const struct {
        const wchar_t* name;
        int factor;
        int decimals;
    } rows[] = {{L"VI1", 0, 3}, {L"VI3", 0, 3},  {L"NAPI1", 3, 1}, {L"VAI2", 3, 1}, {L"NVAI", 3, 1},
                {L"AE", 6, 4},  {L"NAEB", 6, 4}, {L"PAE", 6, 4},   {L"PNAE", 6, 4}};
    for (const auto& r : rows) {
        EXPECT_EQ(r.factor, d.findVariable(r.name)->getDisplayUnitsFactor()) << sukusNarrow(r.name);
        EXPECT_EQ(r.decimals, d.findVariable(r.name)->getDisplayDecimals()) << sukusNarrow(r.name);
    }
    EXPECT_EQ(currentDecimals, d.findVariable(L"AI1")->getDisplayDecimals());
    EXPECT_EQ(tariffDecimals, d.findVariable(L"AET1")->getDisplayDecimals());
}
