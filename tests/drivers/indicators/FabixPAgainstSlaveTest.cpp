#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../framework/HistoryTestSupport.h"
#include "../lines/LinePeers.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/indicators/XCDriverDeviceFABIXP.h"
#include "drivers/lines/XCConnectionRS.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"
#include "support/RunProgram.h"

// The FABIX P power indicator against a pymodbus slave on a pty pair: its
// block reads with their ranges, status words, the restart of the device's
// maxima and minima after stored records, forced alarm types and counter
// resets, speeds, the set-up document, and the counters' history read from
// month files written by an independent writer.

namespace {

std::string fabixPNarrow(const XCWString& text) {
    XCString narrow;
    wideToUtf8(narrow, text);
    return narrow.data();
}

std::string fabixPFloats(const std::vector<float>& values) {
    std::string out;
    for (float v : values) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        out += (out.empty() ? "" : ",") + std::to_string(bits >> 16) + "," + std::to_string(bits & 0xFFFF);
    }
    return out;
}

// The instant block 7018-7049: V, A, P, Q, S, PF, TG, FI, Hz (44.9, out of
// range), AE_NAE, IE_CE, unused, P avg, U avg, Hz avg, TIME.
const std::vector<float> kFabixPInstant = {230.5f, 4.25f,  980.0f, -120.0f, 1000.0f, 1.01f,  0.5f,  -12.5f,
                                           44.9f,  321.0f, 654.0f, 0.0f,    950.0f,  229.0f, 50.0f, 13.45f};
// The extremes block 7050-7097: minimum, maximum of each quantity.
const std::vector<float> kFabixPExtremes = {
    220.0f, 240.0f, 1.0f,   5.0f,  -50.0f, 1200.0f, -300.0f, 200.0f, 0.0f,   1300.0f, -0.9f, 1.0f,
    -1.3f,  1.1f,   -30.0f, 30.0f, 49.9f,  50.1f,   900.0f,  990.0f, 225.0f, 235.0f,  49.0f, 101.0f};
// The counters 7098-7113 as (high, low): AE 12/345.5, NAE 0/7.5, RE 100/0
// (10,000,000: beyond the counter's range), NRE 99/99999.9.
const std::vector<float> kFabixPEnergy = {12.0f, 345.5f, 0.0f, 7.5f, 100.0f, 0.0f, 99.0f, 99999.9f};

class FabixPAgainstSlave : public ::testing::Test {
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
    void startFabixPSlave(float identity, const std::vector<std::string>& more = {}) {
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu",       pty.slaveEnd(),
                                         "--log",       log,
                                         "--registers", "7000=" + fabixPFloats({identity}),
                                         "--registers", "7004=" + fabixPFloats({55.5f, -1.0f, 99.0f, 12.5f}),
                                         "--registers", "7018=" + fabixPFloats(kFabixPInstant),
                                         "--registers", "7050=" + fabixPFloats(kFabixPExtremes),
                                         "--registers", "7098=" + fabixPFloats(kFabixPEnergy),
                                         "--registers", "4000=7",
                                         "--registers", "4044=0x0C01,0x8001",
                                         "--registers", "7250=0"};
        for (const std::string& m : more)
            args.insert(args.end(), {"--registers", m});
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    // Further slave options before the registers ("--refuse-once", ...).
    void startFabixPSlaveWith(const std::vector<std::string>& options) {
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu", pty.slaveEnd(), "--log",
                                         log,     "--registers",  "7000=" + fabixPFloats({324.0f})};
        args.insert(args.end(), options.begin(), options.end());
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    std::unique_ptr<XCDriverDeviceFABIX> makeFabixP() {
        const DriverTypeRegistration* registration = modelRegistry().byName("HIKIS-324");
        EXPECT_TRUE(registration && registration->device.create);
        std::unique_ptr<XCDriverDeviceFABIX> d(
            static_cast<XCDriverDeviceFABIX*>(registration->device.create(registration->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"P1");
        e->setChildText(L"name", L"Power");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"600");
        EXPECT_EQ(1, d->loadConfig(e));
        d->start();
        return d;
    }
    int cycle(XCDriverDeviceFABIX& d) {
        int calls = 1;
        while (calls < 40 && d.pollStep(&line) == 1)
            ++calls;
        return calls;
    }
    std::vector<std::string> slaveLines(const char* prefix) {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if (l.compare(0, std::strlen(prefix), prefix) == 0)
                out.push_back(l);
        return out;
    }
    // The value, or NAN when the variable holds none.
    double value(XCDriverDeviceFABIX& d, const wchar_t* name) {
        XCVSVariable* v = d.findVariable(name);
        EXPECT_NE(nullptr, v) << fabixPNarrow(XCWString(name));
        double out = NAN;
        if (v && v->getValueStatus() != 0)
            v->getValueDouble(out);
        return out;
    }
    uint32_t codeOf(XCDriverDeviceFABIX& d, const wchar_t* name) { return d.findVariable(name)->getCode(); }

    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
};

} // namespace

// One cycle: the identity and measure code, then nine reads, each block
// whole; values outside their ranges are invalidated while the cycle
// completes; counters combine their two parts; status words bit by bit.
TEST_F(FabixPAgainstSlave, NineBlockReadsWithRangesAndStatusWords) {
    startFabixPSlave(324.0f);
    std::unique_ptr<XCDriverDeviceFABIX> d = makeFabixP();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    EXPECT_EQ((std::vector<std::string>{
                  "fc 3 addr 7000 count 2", "fc 3 addr 4000 count 1", "fc 3 addr 7010 count 2",
                  "fc 3 addr 7008 count 2", "fc 3 addr 7006 count 2", "fc 3 addr 7004 count 2",
                  "fc 3 addr 7018 count 34", "fc 3 addr 7050 count 48", "fc 3 addr 7098 count 16",
                  "fc 3 addr 4044 count 1", "fc 3 addr 4045 count 1"}),
              slaveLines("fc "));
    const struct {
        const wchar_t* name;
        double expected; // NAN: invalidated
    } cases[] = {
        {L"DSPI", 12.5},       {L"DSPMN", -1.0},      {L"CONTROL", 55.5}, {L"VI", 230.5},
        {L"AI", 4.25},         {L"RPI", -120.0},      {L"PFI", NAN},      {L"TANI", 0.5},
        {L"FSI", -12.5},       {L"HZI", NAN},         {L"AE_NAE", 321.0}, {L"IE_CE", 654.0},
        {L"APAVGI", 950.0},    {L"HZAVGI", 50.0},     {L"TIME", 13.45},   {L"VMN", 220.0},
        {L"VMX", 240.0},       {L"APMN", -50.0},      {L"PFMN", -0.9},    {L"PFMX", 1.0},
        {L"TANMN", NAN},       {L"FSMN", -30.0},      {L"HZMN", 49.9},    {L"HZAVGMX", NAN},
        {L"AE", 1200345.5},    {L"NAE", 7.5},         {L"RE", NAN},       {L"NRE", 9999999.9},
        {L"ALARMSTATE1", 1.0}, {L"ALARMSTATE2", 0.0}, {L"AO", 3.0},       {L"ST1_4", 0.0},
        {L"ST1_9", 0.0},       {L"ST1_12", 0.0},      {L"ST2_RP", 1.0},   {L"ST2_RPMN", 0.0},
        {L"ST2_AE_NAE", 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fabixPNarrow(XCWString(c.name)));
        const double v = value(*d, c.name);
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(v)) << v;
        else
            EXPECT_NEAR(c.expected, v, 1e-4 * std::max(1.0, std::fabs(c.expected)));
    }
}

// The measure code of register 4000 gives the displayed values' unit.
TEST_F(FabixPAgainstSlave, MeasureCodeGivesTheDisplayUnit) {
    const struct {
        int measure;
        const char* unit;
    } cases[] = {{0, "V"},        {2, "W"},     {3, "var"},    {6, ""},
                 {7, "\xc2\xb0"}, {11, "varh"}, {16, "hh,mm"}, {40, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.measure);
        startFabixPSlave(324.0f, {"4000=" + std::to_string(c.measure)});
        std::unique_ptr<XCDriverDeviceFABIX> d = makeFabixP();
        ASSERT_TRUE(d->identify(&line, false));
        for (const wchar_t* name : {L"DSPI", L"DSPMN"}) {
            XCWString text;
            formatUnitText(text, d->findVariable(name)->getValueInfo()->getUnits(), 0);
            EXPECT_EQ(c.unit, fabixPNarrow(text));
        }
    }
}

// Another FABIX model's identity is refused: status 66 without an error,
// and no set-up read, write or factory reset reaches it.
TEST_F(FabixPAgainstSlave, OtherModelsAreRefused) {
    for (float other : {187.0f, 181.0f, 183.0f}) {
        SCOPED_TRACE(other);
        startFabixPSlave(other, {"4036=0"});
        std::unique_ptr<XCDriverDeviceFABIX> d = makeFabixP();
        EXPECT_EQ(2, d->pollStep(&line));
        EXPECT_EQ(66, d->getStatus());
        EXPECT_EQ(0, d->getErrorCount());
        XmlDocument setup;
        EXPECT_EQ(4104, d->deviceRequest(&line, 1, nullptr, &setup));
        XmlDocument edited;
        ASSERT_TRUE(edited.parse("<deviceCfg><setup><mainInput><type changed=\"T\">PF</type></mainInput>"
                                 "</setup></deviceCfg>"));
        EXPECT_EQ(4104, d->deviceRequest(&line, 2, nullptr, &edited));
        EXPECT_EQ(4104, d->deviceRequest(&line, 53, nullptr, nullptr));
        EXPECT_TRUE(slaveLines("set ").empty());
        for (const std::string& l : slaveLines("fc "))
            EXPECT_EQ("fc 3 addr 7000 count 2", l);
    }
}

// After a stored record the next poll writes 4043 before reading; the
// restart clears the new data, so the next tick stores nothing until a
// whole cycle was read again. A restart the device does not take counts
// an error and is sent again. A variable reset asks for it too.
TEST_F(FabixPAgainstSlave, ExtremesRestartAfterEachRecord) {
    FakeWallClock clock;
    FakeWallClock::set(XCDateTime(2026, 3, 10, 11, 55, 0, 0, 0));
    const std::vector<std::string> registers = {"--registers", "7004=" + fabixPFloats({1.0f}),
                                                "--registers", "7018=" + fabixPFloats(kFabixPInstant),
                                                "--registers", "7050=" + fabixPFloats(kFabixPExtremes),
                                                "--registers", "7098=" + fabixPFloats(kFabixPEnergy),
                                                "--registers", "4000=0,0,0,0,0,0,0",
                                                "--registers", "4044=0,0"};
    std::vector<std::string> refusing = registers;
    refusing.insert(refusing.end(), {"--refuse", "16:4043=1"});
    startFabixPSlaveWith(refusing);
    std::unique_ptr<XCDriverDeviceFABIX> d = makeFabixP();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    EXPECT_FALSE(d->isResetMaxMinPending());
    d->onStoreTick(XCDateTime(2026, 3, 10, 12, 0, 0, 0, 0));
    ASSERT_TRUE(std::ifstream(data->at("2026/03/Power 03-2026.tvf")).good());
    EXPECT_TRUE(d->isResetMaxMinPending());

    // Refused (3 tries): an error, still pending, no read behind it.
    std::remove(log.c_str());
    EXPECT_EQ(1, d->pollStep(&line));
    EXPECT_EQ(1, d->getErrorCount());
    EXPECT_TRUE(d->isResetMaxMinPending());
    EXPECT_EQ(std::vector<std::string>(3, "fc 16 addr 4043 count 1"), slaveLines("fc "));
    // Taken by the device at the next call, before the step's read.
    startFabixPSlaveWith(registers);
    EXPECT_EQ(1, d->pollStep(&line));
    EXPECT_FALSE(d->isResetMaxMinPending());
    EXPECT_EQ(0, d->getErrorCount());
    const std::vector<std::string> requests = slaveLines("");
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ("set 16 addr 4043 values 1", requests[1]);
    EXPECT_EQ(0u, requests[2].find("fc 3 addr "));
    EXPECT_FALSE(d->hasNewData());

    // The next period's tick without a complete cycle since the restart:
    // no record and no restart.
    d->onStoreTick(XCDateTime(2026, 3, 10, 12, 10, 0, 0, 0));
    EXPECT_FALSE(d->isResetMaxMinPending());
    cycle(*d);
    d->onStoreTick(XCDateTime(2026, 3, 10, 12, 20, 0, 0, 0));
    EXPECT_TRUE(d->isResetMaxMinPending());
    const ProgramResult dump = runProgram(
        {"/usr/bin/python3", TELVARO_PEERS_DIR "/tv_file.py", "dump", data->at("2026/03/Power 03-2026.tvf")});
    size_t records = 0;
    for (size_t at = dump.output.find("record "); at != std::string::npos;
         at = dump.output.find("record ", at + 1))
        ++records;
    EXPECT_EQ(2u, records) << dump.output;

    d->start();
    EXPECT_FALSE(d->isResetMaxMinPending());
    ASSERT_TRUE(d->resetVariable(codeOf(*d, L"VMX")));
    EXPECT_TRUE(d->isResetMaxMinPending());
}

// Forced alarm types go to their registers; a forced counter reset writes
// 1 whatever was forced. A write the device refuses stays forced and keeps
// the writes pending.
TEST_F(FabixPAgainstSlave, ForcedAlarmTypesAndCounterResets) {
    startFabixPSlaveWith({"--refuse", "16:4040=1", "--registers", "4000=0"});
    std::unique_ptr<XCDriverDeviceFABIX> d = makeFabixP();
    ASSERT_TRUE(d->forceVariableDouble(codeOf(*d, L"ALARMTYPE4"), 5.0));
    ASSERT_TRUE(d->forceVariableDouble(codeOf(*d, L"RST_AE"), 0.0));
    ASSERT_TRUE(d->forceVariableDouble(codeOf(*d, L"RST_RE"), 1.0));
    EXPECT_EQ(0, d->writePendingValues(&line));
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 4026 values 5", "set 16 addr 4039 values 1"}),
              slaveLines("set "));
    EXPECT_TRUE(d->isWritePending());
    EXPECT_FALSE(d->findVariable(L"RST_AE")->hasForcedValue());
    EXPECT_TRUE(d->findVariable(L"RST_RE")->hasForcedValue());

    startFabixPSlaveWith({"--registers", "4000=0"});
    EXPECT_EQ(1, d->writePendingValues(&line));
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 4040 values 1"}), slaveLines("set "));
    EXPECT_FALSE(d->isWritePending());
    EXPECT_FALSE(d->findVariable(L"RST_RE")->hasForcedValue());
}

// 4800 to 38400 bit/s only: 57600 and 115200 are refused without traffic.
TEST_F(FabixPAgainstSlave, SpeedsUpTo38400) {
    startFabixPSlave(324.0f, {"4031=1"});
    std::unique_ptr<XCDriverDeviceFABIX> d = makeFabixP();
    for (int code : {4097, 4098, 11}) {
        EXPECT_FALSE(d->isBaudRateSupported(code)) << code;
        EXPECT_EQ(0, d->setDeviceBaudRate(&line, 3, code)) << code;
    }
    EXPECT_TRUE(slaveLines("fc ").empty());
    EXPECT_TRUE(d->isBaudRateSupported(15));
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 3, 15));
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 4031 values 3,3,3", "set 16 addr 4034 values 1"}),
              slaveLines("set "));
}

// The set-up document: "information", then general, mainInput, display,
// three alarms and analog, no curve, progress ending at 75; the password
// only as "hasPassword". Written back unchanged nothing is sent; changed
// items of mainInput and general go to their registers as codes, the
// voltage ratio in tenths.
TEST_F(FabixPAgainstSlave, SetupDocumentReadAndWritten) {
    startFabixPSlave(324.0f, {"4000=7,1,0,1,25,40,2", "4013=8", "4036=1234", "4038=17", "4029=16"});
    std::unique_ptr<XCDriverDeviceFABIX> d = makeFabixP();
    XmlDocument setup;
    XCHttpTaskProgress progress;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, &progress, &setup));
    EXPECT_EQ(75.0, progress.getPercentDone());
    const XmlNode* root = setup.getRoot();
    const auto text = [&](const wchar_t* path) {
        XCWString t;
        root->getChildText(t, path, L"(none)");
        return fabixPNarrow(t);
    };
    const struct {
        const wchar_t* path;
        const char* expected;
    } cases[] = {
        {L"information/model", "HIKIS-324"},
        {L"information/hasPassword", "T"},
        {L"information/password", "(none)"},
        {L"setup/general/highlighting", "OFF"},
        {L"setup/mainInput/type", "FI"},
        {L"setup/mainInput/sync", "I"},
        {L"setup/mainInput/voltageRange", "100U"},
        {L"setup/mainInput/currentRange", "5A"},
        {L"setup/mainInput/voltageRatio", "2.500000"},
        {L"setup/mainInput/currentRatio", "40"},
        {L"setup/mainInput/syncPower", "C30"},
        {L"setup/alarms/alarm?index=1?/input", "FREQ"},
        {L"setup/alarms/alarm?index=3?/led", "OFF"},
        {L"setup/alarms/alarm?index=4?", "(none)"},
        {L"setup/analog/input", "HOUR"},
        {L"setup/function", "(none)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, text(c.path)) << fabixPNarrow(XCWString(c.path));
    EXPECT_EQ(5, root->findNode(L"setup")->childCount());

    std::remove(log.c_str());
    XCString text8;
    setup.toString(text8, true);
    XmlDocument edited;
    ASSERT_TRUE(edited.parse(text8.data()));
    ASSERT_EQ(0, d->deviceRequest(&line, 2, &progress, &edited));
    EXPECT_TRUE(slaveLines("set ").empty());
    EXPECT_EQ(75.0, progress.getPercentDone());

    XmlNode* e = edited.getRoot();
    const std::pair<const wchar_t*, const wchar_t*> changes[] = {
        {L"setup/general/highlighting", L"HOUR"},   {L"setup/mainInput/type", L"PF"},
        {L"setup/mainInput/voltageRange", L"400U"}, {L"setup/mainInput/voltageRatio", L"12.34"},
        {L"setup/mainInput/syncPower", L"C60"},
    };
    for (const auto& c : changes) {
        e->findNode(c.first)->setText(c.second);
        e->findNode(c.first)->setAttribute(L"changed", L"T");
    }
    ASSERT_EQ(0, d->deviceRequest(&line, 2, &progress, &edited));
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 4038 values 16", "set 16 addr 4000 values 5",
                                        "set 16 addr 4002 values 1", "set 16 addr 4004 values 123",
                                        "set 16 addr 4006 values 3"}),
              slaveLines("set "));
    EXPECT_TRUE(d->needsIdentification());
}

// Factor and decimals for the measured groups, decimals alone for the
// displayed value and the frequencies.
TEST(FabixPUnits, FactorWhereTheGroupTakesIt) {
    DataFolder data;
    const DriverTypeRegistration* registration = modelRegistry().byName("HIKIS-324");
    ASSERT_TRUE(registration && registration->device.create);
    std::unique_ptr<XCDriverDeviceFABIX> d(
        static_cast<XCDriverDeviceFABIX*>(registration->device.create(registration->device.variant)));
    XmlDocument units;
    ASSERT_TRUE(
        units.parse("<units><unit><name>V</name><factor>3</factor><decimals>1</decimals></unit>"
                    "<unit><name>HZ</name><factor>3</factor><decimals>2</decimals></unit>"
                    "<unit><name>AE</name><factor>6</factor><decimals>4</decimals></unit>"
                    "<unit><name>DSPI</name><factor>3</factor><decimals>0</decimals></unit></units>"));
    d->applyUnits(units.getRoot());
    const struct {
        const wchar_t* name;
        int factor;
        int decimals;
    } rows[] = {{L"VI", 3, 1},     {L"VAVGMN", 3, 1}, {L"HZI", 0, 2}, {L"HZAVGMX", 0, 2}, {L"AE", 6, 4},
                {L"AE_NAE", 6, 4}, {L"DSPMX", 0, 0},  {L"AI", 0, 3},  {L"RE", 3, 3}};
    for (const auto& r : rows) {
        SCOPED_TRACE(fabixPNarrow(XCWString(r.name)));
        EXPECT_EQ(r.factor, d->findVariable(r.name)->getDisplayUnitsFactor());
        EXPECT_EQ(r.decimals, d->findVariable(r.name)->getDisplayDecimals());
    }
}

namespace {

// A month file of the driver "Power" written by the independent writer:
// records (milliseconds of the day, VI, AE or none) of one day, period 600.
void fabixPWriteMonth(const DataFolder& data, int year, int month, int day,
                      const std::vector<std::vector<double>>& records, bool withCounter) {
    char relative[64];
    std::snprintf(relative, sizeof relative, "%04d/%02d/Power %02d-%04d.tvf", year, month, month, year);
    const std::string path = data.at(relative);
    ASSERT_EQ(0, runProgram({"/bin/mkdir", "-p", path.substr(0, path.rfind('/'))}).exitCode);
    std::string json = "{\"kind\": \"tvf\", \"tag\": 116, \"idBits\": 16, \"fields\": [[2, 8]";
    json += withCounter ? ", [38, 8]], \"records\": [" : "], \"records\": [";
    for (size_t i = 0; i < records.size(); ++i) {
        char record[256];
        std::snprintf(record, sizeof record,
                      "%s{\"date\": [%d, %d, %d, %.0f], \"period\": 600, \"values\": [[2, \"d\", %.6f, 8]",
                      i ? ", " : "", year, month, day, records[i][0], records[i][1]);
        json += record;
        if (withCounter) {
            std::snprintf(record, sizeof record, ", [38, \"d\", %.6f, 8]", records[i][2]);
            json += record;
        }
        json += "]}";
    }
    json += "]}";
    const ProgramResult r =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/tv_file.py", "write", path}, json);
    ASSERT_EQ(0, r.exitCode) << r.output << json;
}

} // namespace

// AEB, AE and AEE per record: the reading before the period (for the
// month's first record, the last of an earlier month's file), the
// consumption and the reading after it. A counter that rolls over at
// 9,999,999.9 counts on; one that was reset gives no consumption; a file
// without the counter's field gives no cell. The displayed value is not
// stored and gets none.
TEST_F(FabixPAgainstSlave, CounterHistoryAcrossMonthsRollOverAndReset) {
    std::unique_ptr<XCDriverDeviceFABIX> d = makeFabixP();
    fabixPWriteMonth(*data, 2026, 1, 31, {{85800000.0, 229.0, 9999990.0}}, true);
    // March 1st, 00:10 to 00:40: rolled over, counting, reset, counting.
    fabixPWriteMonth(*data, 2026, 3, 1,
                     {{600000.0, 230.0, 15.0},
                      {1200000.0, 231.0, 40.0},
                      {1800000.0, 232.0, 5.0},
                      {2400000.0, 233.0, 10.0}},
                     true);
    // April: the voltage only.
    fabixPWriteMonth(*data, 2026, 4, 1, {{600000.0, 240.0, 0.0}, {1200000.0, 241.0, 0.0}}, false);

    TestRecordSet records(
        {codeOf(*d, L"AEB"), codeOf(*d, L"AE"), codeOf(*d, L"AEE"), codeOf(*d, L"VI"), codeOf(*d, L"DSPI")});
    ASSERT_TRUE(d->queryHistory(records, XCDateTime(2026, 3, 1, 0, 0, 0, 0, 0),
                                XCDateTime(2026, 3, 2, 0, 0, 0, 0, 0)));
    const struct {
        int minute;
        double begin, consumption, end; // NAN: no cell
        double voltage;
    } rows[] = {
        {0, 9999990.0, 25.0, 15.0, 230.0},
        {10, 15.0, 25.0, 40.0, 231.0},
        {20, 40.0, NAN, 5.0, 232.0},
        {30, 5.0, 5.0, 10.0, 233.0},
    };
    ASSERT_EQ(4u, records.rows.size());
    for (const auto& r : rows) {
        SCOPED_TRACE(r.minute);
        const TestRecordSet::TestRow* row = records.row(XCDateTime(2026, 3, 1, 0, r.minute, 0, 0, 0));
        ASSERT_NE(nullptr, row);
        const double expected[] = {r.begin, r.consumption, r.end, r.voltage};
        for (int cell = 0; cell < 4; ++cell) {
            if (std::isnan(expected[cell])) {
                EXPECT_EQ(0u, row->cells.count(cell)) << cell;
                continue;
            }
            ASSERT_EQ(1u, row->cells.count(cell)) << cell;
            EXPECT_NEAR(expected[cell], row->cells.at(cell), 1e-6) << cell;
        }
        EXPECT_EQ(0u, row->cells.count(4));
    }

    TestRecordSet april({codeOf(*d, L"AEB"), codeOf(*d, L"AE"), codeOf(*d, L"AEE"), codeOf(*d, L"VI")});
    ASSERT_TRUE(
        d->queryHistory(april, XCDateTime(2026, 4, 1, 0, 0, 0, 0, 0), XCDateTime(2026, 4, 2, 0, 0, 0, 0, 0)));
    ASSERT_EQ(2u, april.rows.size());
    for (const auto& row : april.rows) {
        EXPECT_EQ(1u, row.second->cells.size());
        EXPECT_EQ(1u, row.second->cells.count(3));
    }
}
