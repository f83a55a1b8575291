/*
 * Runs the analyser driver over a pseudo-terminal line against a slave process and judges it from
 * both ends: by the values, status and result codes the driver reports, and by the requests the
 * slave logs. A test starts the slave with a fixture, makes a driver and then works it with poll
 * steps or device requests over the one open line. The log file is shared state, so tests remove
 * it just before the action they examine and take what appears afterwards as that action's
 * traffic. Tests that need an identified device poll first, since identification happens during
 * polling.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "TujekSlaveFixture.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "foundation/text/TextEncoding.h"
#include "platform/XCHostPath.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/panel_analysers/XCDriverDeviceTUJEK.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSVariable.h"

// The TUJEK multi-circuit analyser and its REZI edition polled against a
// pymodbus slave holding a TUJEK or REZI fixture on a pty pair; the slave's
// request log shows what went on the wire.

namespace {

// Holds one line, one slave at a time and one log path per test. The slave can be replaced during
// a test while the line and the driver stay as they are, which some tests use to put another model
// on the same line.
class TujekAgainstSlave : public ::testing::Test {
protected:
    // The order matters: without the pty pair there is nothing to connect to, and the port has to
    // be chosen before the line is opened. A fatal failure skips the test body, but TearDown still
    // runs.
    void SetUp() override {
        ASSERT_TRUE(pty.ready());
        data.reset(new DataFolder());
        log = logFolder.path() + "/requests.log";
        static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
        line.setTimeOut(200);
        ASSERT_EQ(1, line.open());
    }
    // The line is closed while the slave still runs. Drivers are local to the tests and are gone
    // by now, so none of them is left holding the closed line.
    void TearDown() override {
        line.close();
        slave.reset();
    }
    // May be called again within a test. The running slave is ended first because both would use
    // the same end of the pty pair, and the old log is removed so that the new slave's requests
    // stand alone.
    void startSlave(const TujekFixture& fixture) {
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu", pty.slaveEnd()};
        for (const std::string& a : fixture.args(log))
            args.push_back(a);
        // The leading colons pick the free function; without them the name would find this member.
        // A fatal failure here leaves this helper only, not the test that called it.
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    // A driver made by the type's registration, configured and started.
    std::unique_ptr<XCDriverDeviceTUJEK> makeDriver(const char* type) {
        const DriverTypeRegistration* registration = modelRegistry().byName(type);
        EXPECT_TRUE(registration && registration->device.create);
        // The cast relies on both registrations, TUJEK and REZI, creating this one class; the
        // registered variant passed to create is what tells them apart.
        std::unique_ptr<XCDriverDeviceTUJEK> d(
            static_cast<XCDriverDeviceTUJEK*>(registration->device.create(registration->device.variant)));
        XmlDocument config;
        // Station 1 is the station readRegister asks too. The name is TUJEK1 for both types, and
        // the record test expects it in the data file's name.
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"T1");
        e->setChildText(L"name", L"TUJEK1");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"10");
        EXPECT_EQ(1, d->loadConfig(e));
        d->start();
        return d;
    }
    // Polls one whole cycle (at most 80 calls); the number of calls.
    int cycle(XCDriverDeviceTUJEK& d) {
        // A step result of 1 means that more steps follow, and any other result ends the cycle and
        // is counted as well: a cycle of 54 is 53 results of 1 and a last one that differs. The
        // limit keeps a driver that never finishes from hanging the test.
        int calls = 1;
        while (calls < 80 && d.pollStep(&line) == 1)
            ++calls;
        return calls;
    }
    // Reads the file anew at each call, and a missing file gives an empty list. Removing the log
    // is thus enough to start afresh, provided the slave opens it by name again for later
    // requests.
    std::vector<std::string> logLines() {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    }
    // Writes are logged as "set", the Modbus function, the first address and the values: "set 5
    // addr 2104 values 1" switches on coil 2104. Lines for reads start with "fc" and are left out.
    std::vector<std::string> writtenLines() {
        std::vector<std::string> out;
        for (const std::string& l : logLines())
            if (l.compare(0, 4, "set ") == 0)
                out.push_back(l);
        return out;
    }
    // The function-4 reads of the log as (first register, count).
    std::vector<std::pair<int, int>> inputReads() {
        std::vector<std::pair<int, int>> out;
        for (const std::string& l : logLines()) {
            int first = 0, count = 0;
            // Both numbers must be converted for a line to count, so writes and reads with other
            // functions drop out without a separate test.
            if (std::sscanf(l.c_str(), "fc 4 addr %d count %d", &first, &count) == 2)
                out.emplace_back(first, count);
        }
        return out;
    }
    // Returns -1 when the variable is missing or its value cannot be fetched, so neither case can
    // pass for a reading of 0.
    double value(XCDriverDeviceTUJEK& d, const wchar_t* name) {
        double v = -1;
        XCVSVariable* var = d.findVariable(name);
        EXPECT_TRUE(var) << "no variable";
        if (var)
            var->getValueDouble(v);
        return v;
    }
    // An unknown code fails the test and also returns false, so a check for a disabled variable
    // does not pass unnoticed on a wrong code.
    bool enabled(XCDriverDeviceTUJEK& d, uint32_t code) {
        XCVSVariable* v = d.findVariableByCode(code);
        EXPECT_TRUE(v) << code;
        return v && v->getEnabled();
    }
    // A register as the slave holds it (writes land in its holding
    // registers; the fixture starts them as the input registers).
    int readRegister(int address) {
        // Asks the slave directly over the driver's own line, with function 3 and one register, so
        // the result does not depend on anything the driver has decoded or remembered.
        XCModBusTransaction t;
        EXPECT_TRUE(XCDriver::readRegistersWithRetry(t, &line, 1, address, 1, 3, 3));
        return t.getRegister(address);
    }

    // Members are destroyed in reverse order, so the line and the slave go before the folders and
    // the pty pair they use. Moving the pair below them would take it away first.
    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
};

// Which device each type takes, by serial range and hardware model.
TEST_F(TujekAgainstSlave, IdentificationBySerialRangeAndHardwareModel) {
    // Serial and model must both fit the type: 1265000123 is accepted as a TUJEK with model 1 but
    // gives status 66 with model 2 or 0. The range includes its lower end, as 1260000000 passes,
    // while 1270000000 is already outside.
    const struct {
        const char* type;
        uint32_t serial;
        unsigned model;
        int status;
    } cases[] = {
        {"TUJEK", 1265000123u, 1, 1},  {"REZI", 1285000000u, 2, 1},   {"TUJEK", 1260000000u, 1, 1},
        {"TUJEK", 1270000000u, 1, 66}, {"TUJEK", 1265000123u, 2, 66}, {"REZI", 1285000000u, 1, 66},
        {"REZI", 1265000123u, 1, 66},  {"TUJEK", 1285000000u, 2, 66}, {"TUJEK", 1265000123u, 0, 66},
    };
    for (const auto& c : cases) {
        TujekFixture fixture;
        fixture.serial = c.serial;
        fixture.model = c.model;
        startSlave(fixture);
        auto d = makeDriver(c.type);
        const std::string what =
            std::string(c.type) + " " + std::to_string(c.serial) + " model " + std::to_string(c.model);
        cycle(*d);
        EXPECT_EQ(c.status, d->getStatus()) << what;
        EXPECT_EQ(c.status == 1, !d->needsIdentification()) << what;
        const auto reads = inputReads();
        // The reads at 1400 and 1500 belong to identification. If one of them is the last in the
        // log, the driver stopped there; a refused device must not be asked for measurements.
        const bool polled = !reads.empty() && reads.back() != std::make_pair(1400, 2) &&
                            reads.back() != std::make_pair(1500, 2);
        EXPECT_EQ(c.status == 1, polled) << what;
        // Another model is no error: the next turn tries it again.
        EXPECT_EQ(0, d->getErrorCount()) << what;
    }
}

// The number of calls and the number of reads other than identification are both 54, so
// identification shares a call with a block read and takes no step of its own.
TEST_F(TujekAgainstSlave, TujekCycleReads54BlocksAndDecodesBothDirections) {
    startSlave(TujekFixture());
    auto d = makeDriver("TUJEK");
    // Identification, then a whole cycle: 54 reads of at most 48 registers,
    // none of the sub-channel energies (registers 796 to 987), no channel
    // modes.
    EXPECT_EQ(54, cycle(*d));
    ASSERT_EQ(1, d->getStatus());
    // The index is back at 0 after the last block, so the next call starts a new cycle, and the
    // new-data flag is raised for the store.
    EXPECT_EQ(0, d->getPollStepIndex());
    EXPECT_TRUE(d->hasNewData());
    const auto reads = inputReads();
    int cycleReads = 0;
    for (const auto& r : reads) {
        EXPECT_LE(r.second, 48) << r.first;
        EXPECT_FALSE(r.first >= 796 && r.first < 988) << r.first;
        EXPECT_FALSE(r.first == 3010 || r.first == 3011) << r.first;
        if (r.first != 1400 && r.first != 1500)
            ++cycleReads;
    }
    EXPECT_EQ(54, cycleReads);
    EXPECT_EQ(std::make_pair(20001, 1), reads.back());

    // Voltages, the exporting phase 3 of channel 2, the reactive extremes of
    // channel 1, demands, energies, harmonics and outputs.
    const struct {
        // Many quantities come as a pair for the two directions, and the idle side must read 0.
        // Phase 3 of channel 2 feeds, so NAPC2I3 holds 1.5 and APC2I3 holds 0; checking one of
        // them alone would miss a value put into both.
        const wchar_t* name;
        double expected;
    } values[] = {
        {L"VI1", 230.0},    {L"VMX2", 236.0},      {L"VI31", 402.0},     {L"HZI", 50.0},
        {L"DVI3", 1.3},     {L"AC2I3", 5.203},     {L"NAPC2I3", 1.5},    {L"NCPC2I3", 0.4},
        {L"NIPC2I3", 0.0},  {L"NVAC2I3", 1.552},   {L"NPFC2I3", -0.97},  {L"APC2I3", 0.0},
        {L"CPC2I3", 0.0},   {L"IPC2I3", 0.0},      {L"VAC2I3", 0.0},     {L"PFC2I3", 0.0},
        {L"APC1I1", 1.1},   {L"IPC1I1", 0.2},      {L"CPC1I1", 0.0},     {L"APC1I", 6.001},
        {L"IPC1I", 0.7},    {L"CPC1I", 0.8},       {L"COSC1I", 0.97},    {L"PFC1I", 0.96},
        {L"DAC1I2", 2.2},   {L"NAPC4I", 3.0},      {L"APC4I", 0.0},      {L"NVAC4I", 9.0},
        {L"NCOSC4I", 0.97}, {L"IPC1MX1", 0.3},     {L"CPC1MX1", 0.2},    {L"IPC1MN1", 0.0},
        {L"CPC1MN1", 0.0},  {L"IPC1MX2", 0.0},     {L"CPC1MN2", 0.1},    {L"IPC1MN2", 0.0},
        {L"CPC1MX2", 0.5},  {L"MDAPC1I", 2.5},     {L"NMDAPC1I", 0.0},   {L"NMDAPC2I", 0.8},
        {L"MDAPC2I", 0.0},  {L"MDC1I", 4.1},       {L"MDC1I2", 4.3},     {L"MDC2I3", 0.0},
        {L"NMDC2I3", 4.4},  {L"NMDC4I", 4.1},      {L"MDC4I", 0.0},      {L"MDC1MX3", 5.4},
        {L"MDAPC1MX", 3.5}, {L"MDVAC3MX", 3.6},    {L"NMDC2MX3", 5.4},   {L"AEC1", 12.001},
        {L"IEC1", 24.001},  {L"CEC1", 36.001},     {L"NVAEC3", 96.003},  {L"ARM1V2", 230.1},
        {L"ARM7V2", 7.1},   {L"ARMC41A3", 5.0014}, {L"ARMC115A1", 15.3}, {L"DO1", 1},
        {L"DO2", 0},        {L"DO3", 1},           {L"DO4", 0},
    };
    for (const auto& v : values)
        EXPECT_NEAR(v.expected, value(*d, v.name), 1e-9) << std::string(v.name, v.name + wcslen(v.name));
    // A TUJEK never reads the sub-channel energies or switches to them.
    for (uint32_t code : {192u, 408u, 863u})
        EXPECT_FALSE(enabled(*d, code)) << code;
    // These energies stay enabled, among them AEC1 (168) and AEC2 (384), which shows that the
    // codes above are off by choice and not because the whole range is.
    for (uint32_t code : {168u, 384u, 438u})
        EXPECT_TRUE(enabled(*d, code)) << code;
    EXPECT_EQ(4, d->getDigitalOutputCount());
    EXPECT_TRUE(d->getFirmwareText().equals(L"1.23"));
}

TEST_F(TujekAgainstSlave, ReziCycleReads58BlocksAndSwitchesChannel2ToSubChannels) {
    TujekFixture fixture = TujekFixture::rezi();
    // Bit 0x2000 of this register is what makes channel 2 single-phase; the lower bits choose
    // phases and do not change which variables are enabled here.
    fixture.modes3010 = 0x2000 | (2u << 2); // channel 2 single-phase
    startSlave(fixture);
    auto d = makeDriver("REZI");
    EXPECT_TRUE(std::wstring(d->getType()) == L"REZI");
    // The first step identifies the device. The log is then removed twice, once before and once
    // after the rest of this cycle, so that the cycle counted below holds block reads only.
    d->pollStep(&line);
    ASSERT_EQ(1, d->getStatus());
    std::remove(log.c_str());
    cycle(*d); // the rest of the first cycle
    std::remove(log.c_str());
    const int calls = cycle(*d);
    EXPECT_EQ(58, calls);
    const auto reads = inputReads();
    ASSERT_EQ(58u, reads.size());
    for (const auto& r : reads)
        EXPECT_LE(r.second, 48) << r.first;
    // The four extra blocks adjoin: 796 + 3 x 48 = 940, and the last one ends at 987. They come
    // after the 54 blocks that a TUJEK also reads.
    EXPECT_EQ(std::make_pair(796, 48), reads[54]);
    EXPECT_EQ(std::make_pair(940, 48), reads[57]);

    EXPECT_FALSE(d->isMonoPhase(1));
    EXPECT_TRUE(d->isMonoPhase(2));
    // Channel 2's sub-channel energies in, its channel energies and
    // three-phase totals out; channel 1 as it was.
    for (uint32_t code = 408; code <= 431; ++code)
        EXPECT_TRUE(enabled(*d, code)) << code;
    // A channel's energies and those of its sub-channels exclude each other. Both ranges hold 24
    // codes, eight counters for three phases or three sub-channels, so leaving both on would give
    // the same energy twice.
    for (uint32_t code = 384; code <= 407; ++code)
        EXPECT_FALSE(enabled(*d, code)) << code;
    // The rows of channel 2 lie 216 codes above those of channel 1: APC1I is 6, so its counterpart
    // is 216 + 6 = 222, and AEC1 at 168 becomes AEC2 at 384.
    for (uint32_t code : {216u + 6, 216u + 48 + 23, 216u + 96 + 44, 216u + 147, 216u + 167})
        EXPECT_FALSE(enabled(*d, code)) << code;
    EXPECT_TRUE(enabled(*d, 216 + 3)); // APC2I1
    EXPECT_TRUE(enabled(*d, 168));     // AEC1
    EXPECT_FALSE(enabled(*d, 192));    // AEC1S1
    EXPECT_TRUE(enabled(*d, 6));       // APC1I
    // Counters of sub-channel s: the device's AE, IE, CE, ... into the
    // table's AE, CE, IE, ... rows.
    EXPECT_NEAR(TujekFixture::subCounter(2, 1, 0) * 0.001, value(*d, L"AEC2S1"), 1e-9);
    // The last argument is the counter's place in the device's order, where IE is 1 and CE is 2.
    // The table has CE before IE, so copying by position would swap the two; the factor 0.001
    // turns the raw count into the variable's unit.
    EXPECT_NEAR(TujekFixture::subCounter(2, 2, 1) * 0.001, value(*d, L"IEC2S2"), 1e-9);
    EXPECT_NEAR(TujekFixture::subCounter(2, 3, 2) * 0.001, value(*d, L"CEC2S3"), 1e-9);
    EXPECT_NEAR(TujekFixture::subCounter(2, 3, 7) * 0.001, value(*d, L"NVAEC2S3"), 1e-9);
    EXPECT_NEAR(TujekFixture::subCounter(2, 2, 5) * 0.001, value(*d, L"NIEC2S2"), 1e-9);
    EXPECT_NEAR(TujekFixture::subCounter(2, 1, 6) * 0.001, value(*d, L"NCEC2S1"), 1e-9);
}

// Maxima the device does not have yet end the cycle without touching
// their variables; the voltages read before stay.
TEST_F(TujekAgainstSlave, EmptyMaximaEndTheCycleAtItsStart) {
    // The first step brings the voltages and the second meets the missing maxima. Its result 2 is
    // neither "more to come" nor a reason to read on, so the index returns to 0.
    TujekFixture fixture;
    fixture.noVoltageMaxima = true;
    startSlave(fixture);
    auto d = makeDriver("TUJEK");
    EXPECT_EQ(1, d->pollStep(&line));
    EXPECT_EQ(2, d->pollStep(&line));
    EXPECT_EQ(0, d->getPollStepIndex());
    EXPECT_DOUBLE_EQ(230.0, value(*d, L"VI1"));
    XCVSVariable* maximum = d->findVariable(L"VMX1");
    ASSERT_NE(nullptr, maximum);
    // Status 0 shows that VMX1 was never given a value. Without the new-data flag a cycle that
    // broke off like this is not taken for a complete one.
    EXPECT_EQ(0, maximum->getValueStatus());
    EXPECT_FALSE(d->hasNewData());
}

// A channel's maximum-demand reset goes to its channel's coil; every
// other reset to the maxima and minima coil.
TEST_F(TujekAgainstSlave, ResetsSendTheirCoilBeforeTheNextRead) {
    startSlave(TujekFixture());
    auto d = makeDriver("TUJEK");
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    // The demand coil is 2110 plus the channel, so channel 2 uses 2112 and channel 4 uses 2114. An
    // energy such as AEC2 has no coil of its own here and falls to 2104 with the maxima and
    // minima.
    const struct {
        uint32_t code;
        const char* coil;
    } cases[] = {
        {150, "set 5 addr 2111 values 1"},       // MDC1MX3
        {144, "set 5 addr 2111 values 1"},       // MDC1I1
        {216 + 167, "set 5 addr 2112 values 1"}, // NMDVAC2MX
        {815, "set 5 addr 2114 values 1"},       // NMDVAC4MX
        {384, "set 5 addr 2104 values 1"},       // AEC2
        {143, "set 5 addr 2104 values 1"},       // DAC1MN3
        {864, "set 5 addr 2104 values 1"},       // VI1
    };
    for (const auto& c : cases) {
        // The request only marks the reset as pending, and the next poll step sends it. That is
        // why the log is removed between the two.
        ASSERT_TRUE(d->resetVariable(XCDriver::makeHandle(c.code))) << c.code;
        std::remove(log.c_str());
        d->pollStep(&line);
        const std::vector<std::string> written = writtenLines();
        ASSERT_EQ(1u, written.size()) << c.code;
        EXPECT_EQ(c.coil, written[0]) << c.code;
        // The coil goes out before the step's read.
        const std::vector<std::string> lines = logLines();
        size_t coilAt = lines.size(), readAt = lines.size();
        for (size_t i = lines.size(); i-- > 0;) {
            if (lines[i] == c.coil)
                coilAt = i;
            if (lines[i].rfind("fc 4 ", 0) == 0)
                readAt = i;
        }
        EXPECT_LT(coilAt, readAt) << c.code;
        // Both marks must be cleared once the coil is out, otherwise the following case would see
        // a second write.
        EXPECT_FALSE(d->isChannelResetPending());
        EXPECT_FALSE(d->isResetMaxMinPending());
    }
}

TEST_F(TujekAgainstSlave, CounterAndDemandRequestsSendTheirCoils) {
    startSlave(TujekFixture());
    auto d = makeDriver("TUJEK");
    // For request 14, sub-channel n has coil 2200 + n - 1, so 5 gives 2204. If n is the first of a
    // group of three and the channel is not single-phase, the whole channel's coil 2100 + (n - 1)
    // / 3 is used: 4 gives 2101, but 2203 when single-phase. A missing "hasMonoPh" counts as F.
    // Request 4 uses 2104 plus the channel. Numbers outside 1 to 12 or 1 to 4, and texts that are
    // no number, give 4608.
    const struct {
        int type;
        const wchar_t* element;
        const wchar_t* number;
        const wchar_t* mono; // null: no "hasMonoPh"
        int result;
        const char* coil; // null: nothing written
    } cases[] = {
        {14, L"subChannel", L"4", L"F", 0, "set 5 addr 2101 values 1"},
        {14, L"subChannel", L"4", L"T", 0, "set 5 addr 2203 values 1"},
        {14, L"subChannel", L"5", L"F", 0, "set 5 addr 2204 values 1"},
        {14, L"subChannel", L"5", L"T", 0, "set 5 addr 2204 values 1"},
        {14, L"subChannel", L"1", nullptr, 0, "set 5 addr 2100 values 1"},
        {14, L"subChannel", L"10", L"F", 0, "set 5 addr 2103 values 1"},
        {14, L"subChannel", L"12", L"F", 0, "set 5 addr 2211 values 1"},
        {14, L"subChannel", L"13", L"F", 4608, nullptr},
        {14, L"subChannel", L"0", L"F", 4608, nullptr},
        {14, L"subChannel", L"x", L"F", 4608, nullptr},
        {4, L"channel", L"2", nullptr, 0, "set 5 addr 2106 values 1"},
        {4, L"channel", L"4", nullptr, 0, "set 5 addr 2108 values 1"},
        {4, L"channel", L"5", nullptr, 4608, nullptr},
        {4, L"channel", L"", nullptr, 4608, nullptr},
    };
    for (const auto& c : cases) {
        XmlDocument doc;
        XmlNode* root = doc.createRoot(L"command");
        root->setChildText(c.element, c.number);
        if (c.mono)
            root->setChildText(L"hasMonoPh", c.mono);
        std::remove(log.c_str());
        const std::string what = std::to_string(c.type) + " " +
                                 std::string(c.number, c.number + wcslen(c.number)) +
                                 (c.mono && c.mono[0] == L'T' ? " mono" : "");
        // No poll has run on this driver, so the request has to establish by itself which device
        // is on the line.
        EXPECT_EQ(c.result, d->deviceRequest(&line, c.type, nullptr, &doc)) << what;
        const std::vector<std::string> written = writtenLines();
        if (c.coil) {
            ASSERT_EQ(1u, written.size()) << what;
            EXPECT_EQ(c.coil, written[0]) << what;
        } else {
            EXPECT_TRUE(written.empty()) << what;
        }
    }
    // Another model's device is not touched.
    TujekFixture rezi = TujekFixture::rezi();
    // The driver has just served a TUJEK, and the REZI now answers in its place. The request must
    // notice this by itself and return 4104, as an earlier identification no longer holds.
    startSlave(rezi);
    XmlDocument doc;
    doc.createRoot(L"command")->setChildText(L"subChannel", L"4");
    EXPECT_EQ(4104, d->deviceRequest(&line, 14, nullptr, &doc));
    EXPECT_TRUE(writtenLines().empty());
}

// Request 1 then request 2 with the unchanged document leaves the device
// as it was: the window type is written as the reader shows it, and a
// device without outputs is written without alarms.
TEST_F(TujekAgainstSlave, SetupDocumentRoundTripsUnchanged) {
    // Lists the registers compared before and after the write. The loop adds those that repeat in
    // steps of 10: k = 3 gives 10090 and 10091, 11030 to 11035 and 11070 to 11072.
    std::vector<int> registers = {3010,  3011,  10000, 10001, 10002, 10003, 10010,
                                  10020, 10030, 10100, 10101, 10102, 10103};
    for (int k = 0; k < 4; ++k) {
        registers.push_back(10060 + 10 * k);
        registers.push_back(10061 + 10 * k);
        for (int r = 0; r < 6; ++r)
            registers.push_back(11000 + 10 * k + r);
        for (int s = 0; s < 3; ++s)
            registers.push_back(11040 + 10 * k + s);
    }
    const struct {
        const char* type;
        TujekFixture fixture;
        const char* expected; // a part of the read document
    } cases[] = {
        {"TUJEK",
         [] {
             TujekFixture f;
             f.outputs = 0;
             return f;
         }(),
         "<channels"},
        {"REZI",
         [] {
             // In 0x1000 | (2 << 2) the high bit makes channel 1 single-phase and the two bits
             // from bit 2 hold its second current: 2 stands for L3. The fields left at 0 read as
             // L1, which gives the L1, L3, L1 expected below. Bit 0x2000 of the second register
             // does for channel 4 what it does for channel 2 in the first.
             TujekFixture f = TujekFixture::rezi();
             f.outputs = 0x9;
             f.modes3010 = 0x1000 | (2u << 2) | (1u << 6);
             f.modes3011 = 0x2000 | (2u << 8);
             return f;
         }(),
         "<channel><num>1</num><isMonoPh>T</isMonoPh><i1>L1</i1><i2>L3</i2><i3>L1</i3></channel>"},
    };
    for (const auto& c : cases) {
        startSlave(c.fixture);
        auto d = makeDriver(c.type);
        // The same document object is filled by request 1 and handed back to request 2, so what
        // the reader produces must be complete enough for the writer.
        XmlDocument doc;
        ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &doc)) << c.type;
        XCString text;
        doc.toString(text, true);
        const std::string xml = text.data();
        EXPECT_NE(std::string::npos, xml.find(c.expected)) << xml;
        EXPECT_NE(std::string::npos, xml.find("<windowType>Fixed</windowType><period>15</period>")) << xml;
        EXPECT_NE(std::string::npos, xml.find("<windowType>Slicing</windowType><period>16</period>")) << xml;
        EXPECT_NE(std::string::npos,
                  xml.find("<currentInput>5A</currentInput><voltageInput>110V</voltageInput>"))
            << xml;
        const std::string xmlPath = logFolder.path() + "/setup.xml";
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before xmllint opens it to check that the text is well formed.
        std::ofstream(xmlPath) << xml;
        ProgramResult lint = runProgram({"/usr/bin/xmllint", "--noout", xmlPath});
        EXPECT_EQ(0, lint.exitCode) << lint.output;

        std::vector<int> before, after;
        for (int r : registers)
            before.push_back(readRegister(r));
        // Removed after the registers were read and before the write, so the log holds the setup
        // request and the reads that follow it; the latter are filtered out by writtenLines.
        std::remove(log.c_str());
        ASSERT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc)) << c.type << "\n" << xml;
        for (int r : registers)
            after.push_back(readRegister(r));
        EXPECT_EQ(before, after) << c.type;
        std::string written;
        for (const std::string& l : writtenLines())
            written += l + "\n";
        // Equal registers alone would also result if nothing had been written, so the log must
        // show the writes. The period goes first and the window type second: Fixed with 15 becomes
        // 15,1 and Slicing with 16 becomes 16,0.
        EXPECT_NE(std::string::npos, written.find("set 16 addr 10060 values 15,1\n")) << written;
        EXPECT_NE(std::string::npos, written.find("set 16 addr 10070 values 16,0\n")) << written;
        if (std::string(c.type) == "TUJEK") {
            EXPECT_NE(std::string::npos,
                      xml.find("<transRatio><num>3</num><primaryCurrent>250</primaryCurrent>"))
                << xml;
            // With no outputs there are no alarms, and a TUJEK has no channel modes. Both sections
            // are absent from the document, and their registers must not be written with defaults
            // either.
            EXPECT_EQ(std::string::npos, xml.find("<alarms")) << xml;
            EXPECT_EQ(std::string::npos, xml.find("<channel>")) << xml;
            EXPECT_EQ(std::string::npos, written.find("addr 11000")) << written;
            EXPECT_EQ(std::string::npos, written.find("addr 3010")) << written;
        } else {
            EXPECT_NE(std::string::npos, xml.find("<alarm><num>0</num><varCode>12</varCode><max>-500</max>"
                                                  "<min>100</min><delay>30</delay></alarm>"))
                << xml;
            EXPECT_NE(std::string::npos,
                      xml.find("<transRatio><num>1</num><primaryCurrent>150</primaryCurrent>"))
                << xml;
            // Ratios are numbered from 0 but channels from 1, so ratio 3 belongs to channel 4.
            // That channel is single-phase and has one current per phase, while ratio 1, of the
            // three-phase channel 2, has a single primary current.
            EXPECT_NE(std::string::npos,
                      xml.find("<transRatio><num>3</num><l1>90</l1><l2>100</l2><l3>110</l3>"))
                << xml;
            EXPECT_TRUE(d->isMonoPhase(1));
            EXPECT_TRUE(d->isMonoPhase(4));
            EXPECT_FALSE(d->isMonoPhase(3));
        }
    }
}

// Values their register cannot hold, unknown texts and missing sections
// are refused before anything is written.
TEST_F(TujekAgainstSlave, UnfitDocumentsAreRefusedBeforeAnyWrite) {
    startSlave(TujekFixture::rezi());
    auto d = makeDriver("REZI");
    XmlDocument doc;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &doc));
    // Kept as text so that every case below can parse its own copy and carry exactly one fault.
    const std::string original = [&] {
        XCString text;
        doc.toString(text, true);
        return std::string(text.data());
    }();
    // The numbers lie just past a limit: 65536 for one 16-bit register, 4294967296 for 32 bits
    // without sign, 2147483648 for 32 bits with sign. "Sliding" is refused because the known word
    // is "Slicing". In the rows without a value the parent is a direct child of the root, as the
    // removal needs.
    const struct {
        const wchar_t* parent;
        const wchar_t* element;
        const wchar_t* value; // null: the parent is removed
    } cases[] = {
        {L"transformationsRelation/transRatio", L"primaryCurrent", L"70000"},
        {L"transformationsRelation/transRatio", L"primaryVoltage", L"4294967296"},
        {L"transformationsRelation/transRatio", L"secondaryVoltage", L"-1"},
        {L"maxDemands/maxDemand", L"period", L"65536"},
        {L"maxDemands/maxDemand", L"windowType", L"Sliding"},
        {L"alarms/alarm", L"max", L"2147483648"},
        {L"alarms/alarm", L"varCode", L"65536"},
        {L"channels/channel", L"isMonoPh", L"yes"},
        {L"channels/channel", L"i2", L"L4"},
        {L"thd", nullptr, nullptr},
        {L"maxDemands", nullptr, nullptr},
        {L"channels", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        XmlDocument changed;
        ASSERT_TRUE(changed.parse(original.c_str()));
        XmlNode* parent = changed.getRoot()->findNode(c.parent);
        ASSERT_NE(nullptr, parent);
        if (c.value)
            parent->setChildText(c.element, c.value);
        else
            changed.getRoot()->removeChildren(c.parent);
        std::remove(log.c_str());
        EXPECT_EQ(4608, d->deviceRequest(&line, 2, nullptr, &changed))
            << std::string(c.parent, c.parent + wcslen(c.parent));
        // A document is taken whole or not at all. A writer that checked section by section would
        // have sent the earlier ones before meeting the fault, and each such line is reported
        // here.
        for (const std::string& l : writtenLines())
            ADD_FAILURE() << "written: " << l;
    }
    // Numbers are taken for the window type, and a negative alarm limit
    // is written as two's complement.
    XmlNode* demand = doc.getRoot()->findNode(L"maxDemands")->findNodeFormat(L"maxDemand?num=%d?", 1);
    demand->setChildText(L"windowType", L"1");
    XmlNode* alarm = doc.getRoot()->findNode(L"alarms")->findNodeFormat(L"alarm?num=%d?", 2);
    // Alarm 2 starts at 11000 + 2 x 10 = 11020, with the maximum in the first two registers and
    // the minimum in the next two, high word first. So -2, which is 0xFFFFFFFE, is read back as
    // 0xFFFF from 11022 and 0xFFFE from 11023.
    alarm->setChildText(L"min", L"-2");
    std::remove(log.c_str());
    ASSERT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    EXPECT_EQ(1, readRegister(10071));
    EXPECT_EQ(0xFFFF, readRegister(11022));
    EXPECT_EQ(0xFFFE, readRegister(11023));
}

// A forced output is written to its coil; its state comes back from
// register 20001.
TEST_F(TujekAgainstSlave, ForcedOutputsGoToTheirCoils) {
    startSlave(TujekFixture());
    auto d = makeDriver("TUJEK");
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    // Forcing only stores the wish; one poll step then sends both. They leave in the order of the
    // codes and not in the order forced: 1119 goes to coil 15 before 1121 goes to coil 17.
    ASSERT_TRUE(d->forceVariableDouble(XCDriver::makeHandle(1121), 1));
    ASSERT_TRUE(d->forceVariableDouble(XCDriver::makeHandle(1119), 0));
    std::remove(log.c_str());
    d->pollStep(&line);
    const std::vector<std::string> written = writtenLines();
    ASSERT_EQ(2u, written.size());
    EXPECT_EQ("set 5 addr 15 values 0", written[0]);
    EXPECT_EQ("set 5 addr 17 values 1", written[1]);
    // The forced value is dropped once it is written, so later steps do not send it again.
    EXPECT_FALSE(d->findVariableByCode(1121u)->hasForcedValue());
}

} // namespace

namespace {

// The communication block: nothing is written when nothing changes, an
// unsupported speed sends nothing, and a station the one-byte register
// cannot hold is refused.
TEST_F(TujekAgainstSlave, SpeedAndStationChangesWriteTheCommunicationBlock) {
    startSlave(TujekFixture());
    auto d = makeDriver("TUJEK");
    // Station 0 and speed code 0 mean "keep": with 4097 the block still carries station 1, and
    // only the third value, the speed, is new. The slave runs on through all the cases and keeps
    // what was written, so the two cases that change nothing have to come before those that do.
    const struct {
        int station;
        int speedCode;
        int result;
        const char* written; // null: nothing written
        bool read;
    } cases[] = {
        {0, 13, 1, nullptr, true},
        {0, 0, 1, nullptr, true},
        {0, 12, 0, nullptr, false},
        {300, 0, 0, nullptr, false},
        {0, 4097, 1, "set 16 addr 10050 values 0,1,3,0,0,1", true},
        {9, 14, 1, "set 16 addr 10050 values 0,9,1,0,0,1", true},
    };
    for (const auto& c : cases) {
        std::remove(log.c_str());
        EXPECT_EQ(c.result, d->setDeviceBaudRate(&line, c.station, c.speedCode))
            << c.station << " " << c.speedCode;
        const std::vector<std::string> written = writtenLines();
        if (c.written) {
            ASSERT_EQ(1u, written.size()) << c.speedCode;
            EXPECT_EQ(c.written, written[0]);
        } else {
            EXPECT_TRUE(written.empty()) << c.speedCode;
        }
        // Speed code 12 and station 300, too large for a byte, are turned down before the line is
        // used at all. The other cases read the present block first, even when nothing needs
        // writing.
        EXPECT_EQ(c.read, !logLines().empty()) << c.station << " " << c.speedCode;
    }
}

} // namespace

namespace {

// A store period with a complete cycle appends one record to the month's
// TVF file (TUJEK) or TVV file (REZI), read back by the independent reader,
// and asks the device for the maximum/minimum reset.
TEST_F(TujekAgainstSlave, RecordsGoToTheMonthsTvfOrTvvFile) {
    const struct {
        const char* type;
        const char* extension;
        unsigned kind;
        int historyFlags;
    } cases[] = {{"TUJEK", ".tvf", 15, 64}, {"REZI", ".tvv", 16, 128}};
    for (const auto& c : cases) {
        TujekFixture fixture = std::string(c.type) == "REZI" ? TujekFixture::rezi() : TujekFixture();
        // Set for both types on purpose: the TUJEK must ignore it and still store the channel
        // energies of channel 2.
        fixture.modes3010 = 0x2000; // channel 2 single-phase on a REZI
        startSlave(fixture);
        auto d = makeDriver(c.type);
        EXPECT_EQ(c.historyFlags, d->getVariableHistoryFlags(XCDriver::makeHandle(0)));
        // A handle with a code the table does not hold belongs to no history file and gives no
        // flags.
        EXPECT_EQ(0, d->getVariableHistoryFlags(XCDriver::makeHandle(2000)));
        cycle(*d);
        ASSERT_EQ(1, d->getStatus()) << c.type;
        const XCDateTime base(2026, 3, 1, 10, 0, 4, 0, 0);
        // The first tick has no earlier store time to measure from, so it writes nothing. The
        // second tick comes after the period and stores the finished cycle, which is why the whole
        // cycle is polled before.
        d->onStoreTick(base); // schedules the first store
        d->onStoreTick(base + XCTimeSpan(0, 0, 0, 10, 0, 0));
        EXPECT_TRUE(d->isResetMaxMinPending()) << c.type;
        // Storing uses up the cycle's data, so a later tick cannot write the same readings a
        // second time before a new cycle is complete.
        EXPECT_FALSE(d->hasNewData()) << c.type;
        wchar_t path[1024];
        d->getDataFilePath(path, 1024, base, c.kind);
        XCString narrow;
        wideToUtf8(narrow, XCWString(path));
        const std::string file(narrow.data());
        EXPECT_NE(std::string::npos, file.find(std::string("2026/03/TUJEK1 03-2026") + c.extension)) << file;
        // The driver's path is the program's own and has to be mapped to the host's file system
        // before another process such as Python can open the file.
        const std::string host = XCHostPath::map(narrow.data());
        ProgramResult dump = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/tv_file.py", "dump", host});
        ASSERT_EQ(0, dump.exitCode) << dump.output;
        const std::string& out = dump.output;
        EXPECT_NE(std::string::npos, out.find("ok=1 kind=" + std::string(c.kind == 15 ? "0" : "1"))) << out;
        EXPECT_NE(std::string::npos, out.find("tag=" + std::to_string(XCDriverDeviceTUJEK::deviceFileCode())))
            << out;
        size_t records = 0;
        // The search goes on one character after the last hit, so each "record " is counted once.
        // Exactly one is expected, which also confirms that the first tick stored nothing.
        for (size_t at = out.find("record "); at != std::string::npos; at = out.find("record ", at + 1))
            ++records;
        EXPECT_EQ(1u, records) << out;
        // AC1I1, the maximum-demand current MDC1I1 as a 4-byte field, the
        // channel energies of channel 2 on a TUJEK and its sub-channel
        // energies on a REZI.
        EXPECT_NE(std::string::npos, out.find(" 8:")) << out;
        // The identifiers are searched with a leading space and a colon, so that 8 is not found
        // inside a longer number. Channel energies and sub-channel energies exclude each other in
        // the file just as they do among the enabled variables.
        if (c.kind == 15) {
            EXPECT_NE(std::string::npos, out.find(" 817:4 ")) << out;
            EXPECT_NE(std::string::npos, out.find(" 10046:")) << out;
            EXPECT_EQ(std::string::npos, out.find(" 10300:")) << out;
        } else {
            EXPECT_NE(std::string::npos, out.find(" 10300:")) << out;
            EXPECT_EQ(std::string::npos, out.find(" 10046:")) << out;
        }
        EXPECT_EQ(std::string::npos, out.find(" 176:")) << out; // beginning readings are never stored
        // The next cycle starts with the reset.
        std::remove(log.c_str());
        // The reset left pending by the store goes out with this step. The list is checked for
        // being empty before its first line is used, and the reset must be the first write.
        d->pollStep(&line);
        const std::vector<std::string> written = writtenLines();
        ASSERT_FALSE(written.empty());
        EXPECT_EQ("set 5 addr 2104 values 1", written[0]);
    }
}

} // namespace
