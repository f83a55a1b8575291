#include <gtest/gtest.h>

#include <cfloat>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/panel_meters/XCDriverDeviceNALAS.h"
#include "drivers/panel_meters/XCDriverDeviceVAGAR.h"
#include "model/config/DriverConfigRecord.h"
#include "foundation/sys/WidePath.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariable.h"

// The NALAS, KODAX and VAGAR meters polled against a pymodbus slave on a
// pty pair; the slave's request log shows what went on the wire.

namespace {

// "FIRST=V,V,..." for the slave's --registers.
std::string meterRegisters(int first, const std::vector<unsigned>& values) {
    std::string text = std::to_string(first) + "=";
    for (size_t i = 0; i < values.size(); ++i)
        text += (i ? "," : "") + std::to_string(values[i]);
    return text;
}

// The NALAS register map of the newer models: the instantaneous block
// (230.1 V, 5.2 A, 50.0 Hz, 1.200 kW, reactive -10 = 0.010 capacitive,
// 1.300 kVA, PF 0.950), the identity and 45-104 with the energies in
// hundredths: active 123.45 consumed, 1000.00 generated (1, 34464),
// inductive 2.00 / 3.00, capacitive 4.00 / 5.00.
std::vector<std::string> nalasV2Registers(unsigned identity) {
    std::vector<unsigned> energies(60, 0);
    const unsigned pairs[6][3] = {{0, 0, 12345}, {10, 1, 34464}, {20, 0, 200},
                                  {30, 0, 300},  {40, 0, 400},   {50, 0, 500}};
    for (const auto& p : pairs) {
        energies[p[0]] = p[1];
        energies[p[0] + 1] = p[2];
    }
    return {"--registers", meterRegisters(0, {2301, 52, 500, 1200, 65526, 1300, 950}),
            "--registers", meterRegisters(44, {identity}),
            "--registers", meterRegisters(45, energies)};
}

class MeterAgainstSlave : public ::testing::Test {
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
    void startMeterSlave(const std::vector<std::string>& extra) {
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu", pty.slaveEnd(), "--log", log};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    std::unique_ptr<XCDriverDevice> makeDriver(const char* type) {
        if (std::string(type) == "VAGAR") {
            std::ifstream in(TELVARO_SOURCE_DIR "/tests/drivers/panel_meters/VAGAR.json");
            std::stringstream text;
            text << in.rdbuf();
            data->writeFile("usr/share/telvaro/driverJson/VAGAR.json", text.str());
        }
        const DriverTypeRegistration* registration = modelRegistry().byName(type);
        EXPECT_TRUE(registration && registration->device.create);
        if (!registration || !registration->device.create)
            return nullptr;
        std::unique_ptr<XCDriverDevice> d(
            static_cast<XCDriverDevice*>(registration->device.create(registration->device.variant)));
        EXPECT_TRUE(d);
        if (!d)
            return nullptr;
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"M1");
        e->setChildText(L"name", L"Meter");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"10");
        EXPECT_EQ(1, d->loadConfig(e));
        d->start();
        return d;
    }
    // Polls one whole cycle (at most 40 calls).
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
    void clearLog() { std::ofstream(log, std::ios::trunc); }
    static double value(XCDriverDevice& d, const wchar_t* name) {
        double v = -1;
        XCVSVariable* var = d.findVariable(name);
        EXPECT_TRUE(var) << "no variable";
        if (var)
            var->getValueDouble(v);
        return v;
    }
    static bool enabled(XCDriverDevice& d, const wchar_t* name) {
        XCVSVariable* var = d.findVariable(name);
        return var && var->getEnabled();
    }
    static bool force(XCDriverDevice& d, const wchar_t* name, double v) {
        XCVSVariable* var = d.findVariable(name);
        return var && d.forceVariableDouble(var->getCode(), v);
    }

    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
};

// One table of identities: what the meter holds, what the verification
// answers and what identification leaves (status, NALAS model, generated
// counters).
TEST_F(MeterAgainstSlave, IdentityChecksAcceptTheirModelsAndRefuseOthers) {
    const struct Case {
        const char* type;
        std::vector<std::string> slaveArgs;
        int verified;
        int status;
        int model;          // NALAS only, -1 otherwise
        bool generatedKept; // NAE enabled after identification
    } cases[] = {
        {"NALAS", nalasV2Registers(184), 0, 1, 2, true},
        {"NALAS", nalasV2Registers(853), 0, 1, 1, false},
        {"NALAS", nalasV2Registers(185), 4104, 66, -1, true},
        // The older model has no register 44: 40 and 41 zero, speed 1..4.
        {"NALAS", {"--absent", "3:44=1", "--registers", "39=77,0,0,4"}, 0, 1, 0, false},
        {"NALAS", {"--absent", "3:44=1", "--registers", "39=77,0,0,5"}, 4104, 66, -1, true},
        {"NALAS", {"--absent", "3:44=1", "--registers", "39=77,1,0,4"}, 4104, 66, -1, true},
        {"KODAX", {"--registers", "273=260"}, 0, 1, -1, false},
        {"KODAX", {"--registers", "273=4"}, 4104, 66, -1, true},
        {"KODAX", {"--registers", "273=1029"}, 4104, 66, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.slaveArgs.back());
        startMeterSlave(c.slaveArgs);
        auto d = makeDriver(c.type);
        ASSERT_TRUE(d);
        EXPECT_EQ(c.verified, d->verifyIdentity(&line));
        d->pollStep(&line);
        EXPECT_EQ(c.status, d->getStatus());
        if (c.model >= 0) {
            EXPECT_EQ(c.model, static_cast<XCDriverDeviceNALAS&>(*d).getModel());
        }
        EXPECT_EQ(c.generatedKept, enabled(*d, L"NAE"));
        EXPECT_EQ(c.generatedKept, enabled(*d, L"NCEE"));
        EXPECT_TRUE(enabled(*d, L"AE"));
    }
}

TEST_F(MeterAgainstSlave, NalasReadsItsTwoStepsByModelAndStoresItsRecord) {
    startMeterSlave(nalasV2Registers(184));
    auto d = makeDriver("NALAS");
    ASSERT_TRUE(d);
    cycle(*d);
    EXPECT_EQ(1, d->getStatus());
    const std::vector<std::string> requests = {"fc 3 addr 44 count 1", "fc 3 addr 0 count 7",
                                               "fc 3 addr 45 count 60"};
    EXPECT_EQ(requests, logLines());
    const struct {
        const wchar_t* name;
        double expected;
    } values[] = {{L"VI", 230.1}, {L"AI", 5.2},  {L"HZI", 50.0}, {L"API", 1.2},   {L"CPI", 0.01},
                  {L"IPI", 0.0},  {L"VAI", 1.3}, {L"PFI", 0.95}, {L"AE", 123.45}, {L"NAE", 1000.0},
                  {L"IE", 2.0},   {L"NIE", 3.0}, {L"CE", 4.0},   {L"NCE", 5.0}};
    for (const auto& v : values)
        EXPECT_NEAR(v.expected, value(*d, v.name), 1e-9) << v.name;

    // The set-up read: the serial of registers 39-41 and the hardware
    // model.
    XmlDocument document;
    EXPECT_EQ(0, d->deviceRequest(&line, 1, nullptr, &document));
    ASSERT_TRUE(document.getRoot());
    const XmlNode* serial = document.getRoot()->findNode(L"information/serial");
    const XmlNode* model = document.getRoot()->findNode(L"information/model");
    ASSERT_TRUE(serial && model);
    EXPECT_EQ(L"102710281029xxxx", std::wstring(serial->getText().data()));
    EXPECT_EQ(L"NALAS (V2_4Q)", std::wstring(model->getText().data()));

    // The record: "DrvNALAS", the store period and the scale items, and
    // the voltage in tenths.
    const XCDateTime due = d->getNextStoreTime();
    d->onStoreTick(due);
    wchar_t path[1024];
    d->getDataFilePath(path, 1024, due, 0);
    std::string hostPath;
    ASSERT_TRUE(widePathToHost(XCWString(path), hostPath));
    const std::string file = dumpStdFile(hostPath);
    EXPECT_NE(std::string::npos, file.find("name DrvNALAS\n")) << file;
    for (const char* item : {"header 5136 10\n", "header 2188 1\n", "header 2140 -1\n", "header 2141 -2\n"})
        EXPECT_NE(std::string::npos, file.find(item)) << item << "\n" << file;
    EXPECT_EQ(1u, recordLines(file).size()) << file;
}

TEST_F(MeterAgainstSlave, NalasOlderModelReadsItsOwnEnergyRegistersAndSplitsTheReactiveOne) {
    // Active energy 50.00, reactive -1.50 (capacitive).
    startMeterSlave({"--absent", "3:44=1", "--registers", "0=2300,10,500,100,5,100,1000", "--registers",
                     "7=0,5000", "--registers", "17=65535,65386", "--registers", "39=0,0,0,4"});
    auto d = makeDriver("NALAS");
    ASSERT_TRUE(d);
    cycle(*d);
    EXPECT_EQ(1, d->getStatus());
    const std::vector<std::string> lines = logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("fc 3 addr 7 count 20", lines.back());
    EXPECT_NEAR(50.0, value(*d, L"AE"), 1e-9);
    EXPECT_NEAR(1.5, value(*d, L"CE"), 1e-9);
    EXPECT_NEAR(0.0, value(*d, L"IE"), 1e-9);
    EXPECT_NEAR(0.005, value(*d, L"IPI"), 1e-9);
    EXPECT_NEAR(0.0, value(*d, L"CPI"), 1e-9);
}

TEST_F(MeterAgainstSlave, NalasForcedEnergyIsWrittenAsAPresetOnce) {
    startMeterSlave(nalasV2Registers(853));
    auto d = makeDriver("NALAS");
    ASSERT_TRUE(d);
    cycle(*d);
    clearLog();
    ASSERT_TRUE(force(*d, L"AE", 12.345));
    EXPECT_TRUE(d->isWritePending());
    cycle(*d);
    const std::vector<std::string> lines = logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("fc 16 addr 45 count 8", lines[0]);
    EXPECT_EQ("set 16 addr 45 values 0,1234,0,0,0,0,0,0", lines[1]);
    EXPECT_FALSE(d->isWritePending());
    EXPECT_FALSE(d->findVariable(L"AE")->hasForcedValue());
    // The preset is not sent again.
    clearLog();
    cycle(*d);
    for (const std::string& l : logLines())
        EXPECT_EQ(std::string::npos, l.find("set ")) << l;

    // A value whose hundredths a signed 32-bit counter cannot hold is
    // dropped, not sent cut down.
    ASSERT_TRUE(force(*d, L"IE", 30000000.0));
    cycle(*d);
    cycle(*d);
    for (const std::string& l : logLines())
        EXPECT_EQ(std::string::npos, l.find("set ")) << l;
    EXPECT_FALSE(d->findVariable(L"IE")->hasForcedValue());
    EXPECT_FALSE(d->isWritePending());
}

TEST_F(MeterAgainstSlave, NalasSpeedAndStationChange) {
    // Speed value 4 (9600) at 42, the unlock key at 105-106; station 7
    // answers the read-back with the number written.
    startMeterSlave(
        {"--registers", "42=4", "--registers", "105=4660,22136", "--station", "7", "--registers", "7:43=7"});
    auto d = makeDriver("NALAS");
    ASSERT_TRUE(d);
    // A speed it does not have: refused without traffic.
    EXPECT_EQ(0, d->setDeviceBaudRate(&line, 0, 14));
    EXPECT_TRUE(logLines().empty());
    // The speed it has and no new station: read only.
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 0, 13));
    EXPECT_EQ(std::vector<std::string>{"fc 3 addr 42 count 1"}, logLines());
    clearLog();
    // A new station: the unlock frame with the key, then the station
    // written at the old station and read back at the new one.
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 7, 0));
    const std::vector<std::string> expected = {
        "fc 3 addr 42 count 1",  "fc 3 addr 105 count 2",   "fc 40 addr 65025 values 4660,22136",
        "fc 16 addr 43 count 1", "set 16 addr 43 values 7", "fc 3 addr 43 count 1"};
    EXPECT_EQ(expected, logLines());
    clearLog();
    // 4800 bit/s: the speed value 3 written after the unlock.
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 0, 12));
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ("set 16 addr 42 values 3", lines.back());
}

TEST_F(MeterAgainstSlave, KodaxReadsOneQuantityPerReadAndRestartsAFailedGroup) {
    // 50.00 Hz, 230.12 V, 5.123 A, 1.100 kW, reactive -0.200 kvar, 1.150 kVA,
    // PF 0.957; active energy 123.45, reactive energy 2.00 inductive.
    const std::vector<std::string> map = {
        "--registers", "273=260",    "--registers", "304=5000,23012",  "--registers", "313=0,5123",
        "--registers", "320=0,1100", "--registers", "328=65535,65336", "--registers", "336=0,1150",
        "--registers", "344=957",    "--registers", "40960=0,12345",   "--registers", "40990=0,200"};
    startMeterSlave(map);
    auto d = makeDriver("KODAX");
    ASSERT_TRUE(d);
    cycle(*d);
    EXPECT_EQ(1, d->getStatus());
    const struct {
        const wchar_t* name;
        double expected;
    } values[] = {{L"HZI", 50.0},  {L"VI", 230.12}, {L"AI", 5.123}, {L"API", 1.1},
                  {L"CPI", 0.2},   {L"IPI", 0.0},   {L"VAI", 1.15}, {L"PFI", 0.957},
                  {L"AE", 123.45}, {L"IE", 2.0},    {L"CE", 0.0}};
    for (const auto& v : values)
        EXPECT_NEAR(v.expected, value(*d, v.name), 1e-9) << v.name;
    EXPECT_FALSE(enabled(*d, L"NAE"));

    // The active power does not answer: the values read before it stay,
    // and the next call starts the group at the frequency again.
    std::vector<std::string> failing = map;
    failing.insert(failing.end(), {"--absent", "3:320=2", "--registers", "304=4990,23100"});
    startMeterSlave(failing);
    auto k = makeDriver("KODAX");
    ASSERT_TRUE(k);
    for (int i = 0; i < 5; ++i)
        k->pollStep(&line);
    const std::vector<std::string> expected = {"fc 3 addr 273 count 1", "fc 3 addr 304 count 1",
                                               "fc 3 addr 305 count 1", "fc 3 addr 313 count 2",
                                               "fc 3 addr 320 count 2", "fc 3 addr 304 count 1"};
    EXPECT_EQ(expected, logLines());
    EXPECT_NEAR(49.9, value(*k, L"HZI"), 1e-9);
    EXPECT_NEAR(231.0, value(*k, L"VI"), 1e-9);
    EXPECT_NEAR(5.123, value(*k, L"AI"), 1e-9);
}

TEST_F(MeterAgainstSlave, VagarPollsItsDescribedBlocksAndWritesAForcedValueOnce) {
    // VI 230.1 V, AE 123.45 kWh, identity 857, firmware 2.7, serial.
    startMeterSlave({"--registers", "0=2301,0,0,12345", "--registers", "105=4660,22136,39612,57072,2,7",
                     "--registers", "10000=857"});
    auto d = makeDriver("VAGAR");
    ASSERT_TRUE(d);
    cycle(*d);
    EXPECT_EQ(1, d->getStatus());
    // The identity, the firmware of the model text, then the one block
    // whose variables are refreshed; the counter's block is passed over.
    const std::vector<std::string> requests = {"fc 4 addr 10000 count 1", "fc 4 addr 109 count 2",
                                               "fc 4 addr 0 count 4"};
    EXPECT_EQ(requests, logLines());
    EXPECT_NEAR(230.1, value(*d, L"VI"), 1e-9);
    EXPECT_NEAR(123.45, value(*d, L"AE"), 1e-9);
    EXPECT_EQ(L"2.7", std::wstring(d->getModelName(&line).data()));

    // The set-up read: fourteen hexadecimal digits of the serial.
    XmlDocument document;
    EXPECT_EQ(0, d->deviceRequest(&line, 1, nullptr, &document));
    ASSERT_TRUE(document.getRoot());
    const XmlNode* serial = document.getRoot()->findNode(L"information/serial");
    ASSERT_TRUE(serial);
    EXPECT_EQ(L"3456789ABCDEF0", std::wstring(serial->getText().data()));
    // A set-up write is refused with "unsupported" and no traffic.
    clearLog();
    EXPECT_EQ(4097, d->deviceRequest(&line, 2, nullptr, &document));
    EXPECT_TRUE(logLines().empty());

    // A forced energy goes out once by the description's write function;
    // the pass that wrote it clears the pending mark.
    ASSERT_TRUE(force(*d, L"AE", 12.34));
    cycle(*d);
    cycle(*d);
    int writes = 0;
    for (const std::string& l : logLines())
        if (l.compare(0, 4, "set ") == 0) {
            ++writes;
            EXPECT_EQ("set 16 addr 2 values 0,1234", l);
        }
    EXPECT_EQ(1, writes);
    EXPECT_FALSE(d->isWritePending());

    // The counter of the description: chosen from its reset, up to its
    // maximum (1000) times its factor (1 / 2).
    VariableInfo info;
    ASSERT_TRUE(d->getVariables()->getVariableInfoWithRange(d->findVariable(L"C1")->getCode(), info));
    EXPECT_EQ(1, info.freeRange);
    EXPECT_DOUBLE_EQ(500.0, info.maximum);
    ASSERT_EQ(1u, info.enumValues.size());
    EXPECT_EQ(0, info.enumValues[0]);
    ASSERT_TRUE(d->getVariables()->getVariableInfoWithRange(d->findVariable(L"VI")->getCode(), info));
    EXPECT_DOUBLE_EQ(DBL_MAX, info.maximum);
    EXPECT_DOUBLE_EQ(0.0, info.minimum);
}

} // namespace

namespace {

std::unique_ptr<XCDriverDevice> createMeter(const char* type) {
    const DriverTypeRegistration* registration = modelRegistry().byName(type);
    if (!registration || !registration->device.create)
        return nullptr;
    return std::unique_ptr<XCDriverDevice>(
        static_cast<XCDriverDevice*>(registration->device.create(registration->device.variant)));
}

} // namespace

// The unit set-up: each entry formats its instantaneous values (consumed
// direction) or its energies of both directions with their readings; an
// entry that is not there changes nothing.
TEST(MeterUnits, EntriesFormatTheirFamiliesOnly) {
    for (const char* type : {"NALAS", "KODAX"}) {
        SCOPED_TRACE(type);
        auto d = createMeter(type);
        ASSERT_TRUE(d);
        const int voltageDecimals = d->findVariable(L"VI")->getDisplayDecimals();
        XmlDocument units;
        ASSERT_TRUE(
            units.parse("<units><unit><name>CP-IP</name><factor>0</factor><decimals>1</decimals></unit>"
                        "<unit><name>AE</name><factor>6</factor><decimals>4</decimals></unit></units>"));
        d->applyUnits(units.getRoot());
        for (const wchar_t* name : {L"CPI", L"IPI"}) {
            EXPECT_EQ(0, d->findVariable(name)->getDisplayUnitsFactor()) << name;
            EXPECT_EQ(1, d->findVariable(name)->getDisplayDecimals()) << name;
        }
        for (const wchar_t* name : {L"AE", L"NAE", L"AEB", L"NAEE"}) {
            EXPECT_EQ(6, d->findVariable(name)->getDisplayUnitsFactor()) << name;
            EXPECT_EQ(4, d->findVariable(name)->getDisplayDecimals()) << name;
        }
        EXPECT_NE(4, d->findVariable(L"IE")->getDisplayDecimals());
        EXPECT_NE(1, d->findVariable(L"API")->getDisplayDecimals());
        EXPECT_EQ(voltageDecimals, d->findVariable(L"VI")->getDisplayDecimals());
    }
}

// A meter that stays silent counts one error per failed call and reaches
// the time-out status at its own maximum: NALAS and VAGAR 3, KODAX 2.
TEST_F(MeterAgainstSlave, SilentMeterTimesOutAtItsMaximumErrorCount) {
    startMeterSlave({"--mode", "silence"});
    for (const auto& c :
         {std::make_pair("NALAS", 3), std::make_pair("KODAX", 2), std::make_pair("VAGAR", 3)}) {
        SCOPED_TRACE(c.first);
        auto d = makeDriver(c.first);
        ASSERT_TRUE(d);
        for (int i = 0; i < c.second; ++i) {
            EXPECT_EQ(1, d->pollStep(&line));
            EXPECT_EQ(4, d->getStatus());
        }
        EXPECT_EQ(c.second, d->getErrorCount());
        EXPECT_EQ(2, d->pollStep(&line));
        EXPECT_EQ(34, d->getStatus());
    }
}

// A description whose blocks hold no refreshed variable: every cycle ends
// without a read, the meter answering its identity; one without blocks
// cannot be polled and fails each cycle.
TEST_F(MeterAgainstSlave, VagarCyclesWithoutRefreshedBlocksReadNothing) {
    startMeterSlave({"--registers", "10000=857"});
    DriverConfigRecord description;
    description.driverName = XCString("VAGAR");
    DriverConfigModbusBlock block;
    block.firstRegister = 0;
    block.registerCount = 2;
    block.instructionId = 4;
    block.withoutRefresh = true;
    description.modbusBlocks = {block, block};
    XCDriverDeviceVAGAR meter(description);
    XmlDocument config;
    XmlNode* e = config.createRoot(L"driver");
    e->setChildText(L"name", L"Meter");
    e->setChildText(L"stNum", L"1");
    ASSERT_EQ(1, meter.loadConfig(e));
    meter.start();
    EXPECT_EQ(2, meter.pollStep(&line));
    EXPECT_EQ(1, meter.getStatus());
    EXPECT_TRUE(meter.hasNewData());
    EXPECT_EQ(2, meter.pollStep(&line));
    const std::vector<std::string> requests = {"fc 4 addr 10000 count 1", "fc 4 addr 109 count 2"};
    EXPECT_EQ(requests, logLines());

    description.modbusBlocks.clear();
    XCDriverDeviceVAGAR empty(description);
    ASSERT_EQ(1, empty.loadConfig(e));
    empty.start();
    EXPECT_EQ(2, empty.pollStep(&line));
    EXPECT_EQ(1, empty.getErrorCount());
}
