// The KOVU billing meter against the meter simulator of tests/peers
// (iec_meter.py, answering Modbus RTU and the IEC link layer on one socat
// pty pair): identification and scales, the Modbus poll cycle, the meter
// clock over IEC, the time-out status, the set-up requests, the speed
// change and the configuration keys; the load-profile and closing
// downloads into the WATT and CLW month files (read back by the independent
// readers of tests/peers), the periodic records and the history.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "../embedded/GojosTestSupport.h"
#include "../framework/HistoryTestSupport.h"
#include "../lines/LinePeers.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/energy_meters/XCDriverDeviceKOVU.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/PackedTimestamp.h"
#include "model/values/XCValueComplexCLW.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCClock.h"
#include "platform/XCHostPath.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"

namespace {

// The identification number of a model 342 meter whose register 769 (the
// number's low word, the revision) holds the revision.
uint32_t kovu342(int revision) {
    return 5220u * 65536u + static_cast<uint32_t>(revision);
}

// The simulator's input registers: by default a model 342 meter of
// revision 29 whose register 336 asks for energies and powers x 10, with
// distinct values in every block the poll reads.
std::map<int, int> kovuRegisters(uint32_t identity = kovu342(29), int scale336 = 3) {
    std::map<int, int> r;
    auto u32 = [&r](int reg, uint32_t value) {
        r[reg] = static_cast<int>(value >> 16);
        r[reg + 1] = static_cast<int>(value & 0xFFFF);
    };
    u32(768, identity);
    r[336] = scale336;
    u32(337, 2200); // primary voltage
    u32(339, 110);
    u32(341, 500);
    u32(343, 5);
    u32(1800, 65538);                      // AE
    u32(1806, 11);                         // NAE3
    u32(1842, 2300);                       // VI1
    u32(1844, 2310);                       // VI2
    u32(1846, 2320);                       // VI3
    u32(1848, 5);                          // AI1
    u32(1850, 0);                          // AI2: no current
    u32(1852, 7);                          // AI3
    u32(1854, 95);                         // PFI1
    u32(1856, 80);                         // PFI2, for a phase without current
    u32(1858, 90);                         // PFI3
    u32(1860, 500);                        // frequency
    u32(1862, static_cast<uint32_t>(-5));  // API1
    u32(1868, 100);                        // API
    u32(1870, 7);                          // Q1, inductive
    u32(1876, static_cast<uint32_t>(-20)); // Q total, capacitive
    u32(1884, 300);                        // VAI
    u32(2576, 4000);
    u32(2578, 4010);
    u32(2580, 4020);
    r[20] = 5; // DO1 and DO3
    r[22] = 1;
    r[23] = 2;
    r[24] = 65535;
    u32(1886 + 18, 123);       // AEC1TOT
    u32(1886 + 20, 7);         // NAEC1T1
    u32(1886 + 360 + 18, 456); // AEC3TOT
    return r;
}

class KovuMeter : public ::testing::Test {
protected:
    void TearDown() override {
        line.close();
        meter.reset();
    }
    // Starts the simulator with the registers and options and opens the
    // line to it.
    void startKovuMeter(const std::map<int, int>& registers, std::vector<std::string> options = {}) {
        ASSERT_TRUE(pty.ready());
        line.close();
        meter.reset();
        std::string json = "{";
        for (const auto& r : registers)
            json += (json.size() > 1 ? "," : "") + std::string("\"") + std::to_string(r.first) +
                    "\":" + std::to_string(r.second);
        files.write("registers.json", json + "}");
        files.write("meter.log", "");
        std::vector<std::string> argv = {"/usr/bin/python3",
                                         std::string(TELVARO_PEERS_DIR) + "/iec_meter.py",
                                         pty.slaveEnd(),
                                         "--modbus",
                                         "1",
                                         "--registers",
                                         files.at("registers.json"),
                                         "--password",
                                         "4321",
                                         "--log",
                                         files.at("meter.log")};
        argv.insert(argv.end(), options.begin(), options.end());
        meter.reset(new PeerProcess(argv));
        ASSERT_EQ("READY", meter->readLine(30000)) << meter->errorOutput();
        static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
        line.setTimeOut(500);
        ASSERT_EQ(1, line.open());
    }
    std::unique_ptr<XCDriverDeviceKOVU> loadKovu(const std::string& extra) {
        XmlDocument document;
        const std::string xml = "<device><id>K1</id><name>Kovu</name><driver>KOVU</driver><stNum>1</stNum>"
                                "<addressLink>1</addressLink><measure>1</measure>" +
                                extra + "</device>";
        if (!document.parse(xml.c_str()) || !document.getRoot())
            return nullptr;
        std::unique_ptr<XCDriverDeviceKOVU> device(new XCDriverDeviceKOVU());
        device->loadConfig(document.getRoot());
        device->start();
        return device;
    }
    // Poll steps until one ends the cycle; its result.
    int kovuCycle(XCDriverDeviceKOVU& device) {
        for (int i = 0; i < 20; ++i) {
            const int result = device.pollStep(&line);
            if (result != 1)
                return result;
        }
        return 1;
    }
    std::string meterLog() const { return files.read("meter.log"); }

    ScratchFolder files;
    PtyPair pty;
    std::unique_ptr<PeerProcess> meter;
    XCDriverConnectionGRS line;
};

double kovuValue(XCDriver& device, const wchar_t* name) {
    double out = -1;
    XCVSVariable* v = device.findVariable(name);
    if (v && v->getValueStatus() != 0)
        v->getValueDouble(out);
    return out;
}

TEST_F(KovuMeter, ACycleReadsEveryBlockScaledByRegister336) {
    startKovuMeter(kovuRegisters());
    auto device = loadKovu("<showContract>5</showContract>");
    ASSERT_TRUE(device);
    EXPECT_EQ(2, kovuCycle(*device));
    EXPECT_EQ(XCDriver::STATUS_OK, device->getStatus());
    EXPECT_TRUE(device->hasNewData());
    const struct {
        const wchar_t* name;
        double value;
    } expected[] = {
        {L"VI1", 230.0},    {L"VI", 231.0},     {L"AI1", 5.0},    {L"AI2", 0.0},    {L"AI", 4.0},
        {L"PFI1", 0.95},    {L"PFI2", 0.0},     {L"PFI", 0.6167}, {L"HZI", 50.0},   {L"API1", -50.0},
        {L"API", 1000.0},   {L"IPI1", 70.0},    {L"CPI1", 0.0},   {L"CPI", 200.0},  {L"IPI", 0.0},
        {L"QUAD", 4.0},     {L"VAI", 3000.0},   {L"AE", 655380},  {L"NAE3", 110.0}, {L"VI12", 400.0},
        {L"VI123", 401},    {L"DO1", 1},        {L"DO2", 0},      {L"DO3", 1},      {L"TC3", 65535},
        {L"AEC1TOT", 1230}, {L"NAEC1T1", 70.0},
    };
    for (const auto& e : expected)
        EXPECT_NEAR(e.value, kovuValue(*device, e.name), 1e-3)
            << std::string(e.name, e.name + wcslen(e.name));
    // Identification, the register 336, then the five blocks of contract 1.
    EXPECT_EQ("MB F4 R768 N2\nMB F4 R769 N1\nMB F4 R336 N1\nMB F4 R1794 N92\nMB F4 R2576 N6\nMB F4 R20 N1\n"
              "MB F4 R22 N3\nMB F4 R1886 N120\n",
              meterLog());
    // Contracts 1 and 3 are shown: the next cycle reads contract 3.
    EXPECT_EQ(2, kovuCycle(*device));
    EXPECT_NE(std::string::npos, meterLog().find("MB F4 R22 N3\nMB F4 R2246 N120\n")) << meterLog();
    EXPECT_NEAR(4560, kovuValue(*device, L"AEC3TOT"), 1e-6);
    // The energies of contract 2 are not shown.
    EXPECT_FALSE(device->findVariable(L"AEC2T1")->isEnabled());
    EXPECT_TRUE(device->findVariable(L"CE4QC3TOT")->isEnabled());
}

// Identification numbers and scales: the model is the millions of the
// number; early revisions of model 342 take register 336, later ones and
// model 388 a fixed set (currents x 0.001, powers x 0.01).
TEST_F(KovuMeter, IdentityAndScaleByModelAndRevision) {
    const struct {
        uint32_t identity;
        int reg336;
        int status;
        double api;
        double ai1;
        bool reads336;
    } cases[] = {
        {341999999, 3, XCDriver::STATUS_OTHER_MODEL, -1, -1, false},
        {343000000, 3, XCDriver::STATUS_OTHER_MODEL, -1, -1, false},
        {342000000, 3, XCDriver::STATUS_OK, 1, 0.005, false}, // revision 33152
        {388999999, 3, XCDriver::STATUS_OK, 1, 0.005, false},
        {kovu342(29), 2, XCDriver::STATUS_OK, 100, 5, true},
        {kovu342(29), 7, XCDriver::STATUS_OK, 100, 5, true},
        {kovu342(0), 0, XCDriver::STATUS_OK, 1, 5, true},
        {kovu342(30), 3, XCDriver::STATUS_OK, 1, 0.005, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.identity) + " register 336 " + std::to_string(c.reg336));
        startKovuMeter(kovuRegisters(c.identity, c.reg336));
        auto device = loadKovu("");
        EXPECT_EQ(2, kovuCycle(*device));
        EXPECT_EQ(c.status, device->getStatus());
        EXPECT_NEAR(c.api, kovuValue(*device, L"API"), 1e-9);
        EXPECT_NEAR(c.ai1, kovuValue(*device, L"AI1"), 1e-9);
        EXPECT_EQ(c.reads336, meterLog().find("MB F4 R336 N1") != std::string::npos);
    }
}

// A meter that never answers: each failed call counts, the fourth gives
// the time-out status, and three more failures are needed for the next.
TEST_F(KovuMeter, FourFailedPollsGiveTheTimeOutStatus) {
    startKovuMeter(kovuRegisters(), {"--modbus-silent"});
    auto device = loadKovu("");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(1, device->pollStep(&line)) << i;
    EXPECT_EQ(XCDriver::STATUS_NOINIT, device->getStatus());
    EXPECT_EQ(2, device->pollStep(&line));
    EXPECT_EQ(XCDriver::STATUS_TIMEOUT, device->getStatus());
    EXPECT_EQ(1, device->getErrorCount());
}

// With IEC on, each cycle ends with a dialogue reading the meter clock
// (a driver that keeps no history downloads nothing before it): 59,999 ms
// are 59 seconds. A dialogue the meter refuses (a wrong
// password) neither stops identification nor the Modbus values; the cycle
// ends with 4112 and starts again with the Modbus blocks.
TEST_F(KovuMeter, TheClockOverIecAndARefusedDialogue) {
    startKovuMeter(kovuRegisters(), {"--clock", "2026,7,4,13,45,59999"});
    auto device = loadKovu("<downloadIEC>T</downloadIEC><access>4321</access><historic>F</historic>");
    EXPECT_EQ(2, kovuCycle(*device));
    const double clock[6] = {2026, 7, 4, 13, 45, 59};
    const wchar_t* const names[6] = {L"YEAR", L"MONTH", L"DAY", L"HOUR", L"MINUTE", L"SECOND"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(clock[i], kovuValue(*device, names[i])) << i;
        EXPECT_TRUE(device->findVariable(names[i])->isEnabled());
    }
    EXPECT_NE(std::string::npos,
              meterLog().find(
                  "MB F4 R1886 N120\nT 183 COT 6 RA 0 OBJ \nT 103 COT 5 RA 0 OBJ \nT 187 COT 6 RA 0 OBJ \n"))
        << meterLog();

    startKovuMeter(kovuRegisters());
    auto refused = loadKovu("<downloadIEC>T</downloadIEC><access>1111</access><historic>T</historic>");
    EXPECT_EQ(XCDriver::REQUEST_LINE_UNUSABLE, kovuCycle(*refused));
    EXPECT_EQ(XCDriver::STATUS_OK, refused->getStatus());
    EXPECT_NEAR(655380, kovuValue(*refused, L"AE"), 1e-6);
    EXPECT_EQ(-1, kovuValue(*refused, L"SECOND")); // never read
    EXPECT_EQ(XCDriver::REQUEST_LINE_UNUSABLE, kovuCycle(*refused));
    const std::string log = meterLog();
    // The identification dialogue was tried (and refused) too; the second
    // cycle read the Modbus blocks again.
    EXPECT_NE(std::string::npos, log.find("MB F4 R336 N1\nT 183 COT 6 RA 0 OBJ \n")) << log;
    size_t blocks = 0;
    for (size_t at = log.find("MB F4 R1794 N92"); at != std::string::npos;
         at = log.find("MB F4 R1794", at + 1))
        ++blocks;
    EXPECT_EQ(2u, blocks) << log;
}

// IEC stays off with "downloadIEC" F, and with it on but no password: no
// IEC frame goes out and the clock variables are disabled.
TEST_F(KovuMeter, WithoutIecOrWithoutAPasswordNoDialogueRuns) {
    for (const char* config :
         {"<downloadIEC>F</downloadIEC><access>4321</access>", "<downloadIEC>T</downloadIEC>", ""}) {
        SCOPED_TRACE(config);
        startKovuMeter(kovuRegisters());
        auto device = loadKovu(config);
        EXPECT_EQ(2, kovuCycle(*device));
        EXPECT_EQ(std::string::npos, meterLog().find("T 1")) << meterLog();
        EXPECT_FALSE(device->findVariable(L"YEAR")->isEnabled());
        EXPECT_FALSE(device->isIecEnabled());
    }
}

// Contracts not shown are skipped; none shown skips the contract step.
TEST_F(KovuMeter, TheContractStepReadsOnlyShownContracts) {
    const struct {
        const char* mask;
        const char* reads;
    } cases[] = {{"4", "MB F4 R22 N3\nMB F4 R2246 N120\nMB F4 R1794"}, {"0", "MB F4 R22 N3\nMB F4 R1794"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        startKovuMeter(kovuRegisters());
        auto device = loadKovu(std::string("<showContract>") + c.mask + "</showContract>");
        EXPECT_EQ(2, kovuCycle(*device));
        EXPECT_EQ(2, kovuCycle(*device));
        EXPECT_NE(std::string::npos, meterLog().find(c.reads)) << meterLog();
    }
}

// Request 1 reads the identification, the version and the transformer
// ratios (x 0.1 from revision 30 of model 342); request 13 reads the
// contracted powers over IEC, tariffs only from addresses 21..29 of an
// answer that holds all the objects it counts.
TEST_F(KovuMeter, SetupAndContractedPowersRequests) {
    const struct {
        int revision;
        const wchar_t* serial;
        const wchar_t* version;
        const wchar_t* primaryVoltage;
    } setups[] = {{29, L"342097949", L"2.9", L"2200.0"}, {30, L"342097950", L"3.0", L"220.0"}};
    for (const auto& s : setups) {
        startKovuMeter(kovuRegisters(kovu342(s.revision)));
        auto device = loadKovu("");
        XmlDocument document;
        ASSERT_EQ(0, device->deviceRequest(&line, 1, nullptr, &document));
        XmlNode* root = document.getRoot();
        ASSERT_NE(nullptr, root);
        XCWString text;
        root->getChildText(text, L"information/serial", L"");
        EXPECT_EQ(XCWString(s.serial), text);
        root->getChildText(text, L"information/version", L"");
        EXPECT_EQ(XCWString(s.version), text);
        root->getChildText(text, L"transformationRelation/primaryVoltage", L"");
        EXPECT_EQ(XCWString(s.primaryVoltage), text);
    }

    startKovuMeter(kovuRegisters(),
                   {"--powers", "2:21=15000,2:40=7,2:22=20000,2:23=25000,3:21=9", "--overcount", "3"});
    auto device = loadKovu("<downloadIEC>T</downloadIEC><access>4321</access><contractedPowersC3T1>5</"
                           "contractedPowersC3T1>");
    XmlDocument document;
    ASSERT_EQ(0, device->deviceRequest(&line, 13, nullptr, &document));
    EXPECT_EQ(15000, kovuValue(*device, L"CPWC2T1"));
    EXPECT_EQ(20000, kovuValue(*device, L"CPWC2T2"));
    EXPECT_EQ(25000, kovuValue(*device, L"CPWC2T3"));
    EXPECT_EQ(0, kovuValue(*device, L"CPWC2T4"));
    // Contract 3 counts one object more than it holds: nothing is taken.
    EXPECT_EQ(5, kovuValue(*device, L"CPWC3T1"));
    XmlNode* contract = document.getRoot()->findNode(L"contract?num=2?");
    ASSERT_NE(nullptr, contract);
    XCWString text;
    contract->getChildText(text, L"tariffs/tariff?num=4?/power", L"");
    EXPECT_EQ(XCWString(L"25000"), text);
    EXPECT_EQ(nullptr, document.getRoot()->findNode(L"contract?num=3?"));
    // Records 134..136 name the contracts.
    EXPECT_NE(std::string::npos, meterLog().find("T 144 COT 5 RA 135")) << meterLog();

    // Another device at the station answers 4104 to both requests.
    startKovuMeter(kovuRegisters(343000001));
    auto other = loadKovu("");
    EXPECT_EQ(XCDriver::REQUEST_OTHER_DEVICE, other->deviceRequest(&line, 1, nullptr, &document));
    EXPECT_EQ(XCDriver::REQUEST_OTHER_DEVICE, other->deviceRequest(&line, 13, nullptr, &document));
}

// The speed change: from revision 40 of model 342 register 8 and coil
// 16456; before it the unlock register 34, register 8 and coil 16397.
TEST_F(KovuMeter, SpeedChangeProcedureByRevision) {
    const struct {
        int revision;
        const char* writes;
    } cases[] = {{40, "MB F16 R8 V14\nMB F5 C16456 V1\n"},
                 {39, "MB F16 R34 V170\nMB F16 R8 V14\nMB F5 C16397 V1\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.revision);
        startKovuMeter(kovuRegisters(kovu342(c.revision)));
        auto device = loadKovu("");
        EXPECT_EQ(2, kovuCycle(*device));
        const size_t before = meterLog().size();
        EXPECT_EQ(1, device->setDeviceBaudRate(&line, -1, 14));
        EXPECT_EQ(std::string("MB F4 R768 N2\nMB F4 R769 N1\n") + c.writes, meterLog().substr(before));
        // A speed the meter does not take sends nothing.
        EXPECT_EQ(0, device->setDeviceBaudRate(&line, -1, 4097));
        EXPECT_EQ(before + std::string("MB F4 R768 N2\nMB F4 R769 N1\n").size() + std::strlen(c.writes),
                  meterLog().size());
    }
}

// Every key is saved under the name it is read by, so a reload keeps the
// contracted powers and the IEC settings; the password is saved scrambled
// and its plain form of older files is read too.
TEST(KovuConfig, EveryKeySurvivesASaveAndReload) {
    XmlDocument in;
    ASSERT_TRUE(
        in.parse("<device><id>K1</id><name>Kovu</name><driver>KOVU</driver><stNum>3</stNum>"
                 "<showContract>3</showContract><addressLink>12</addressLink><measure>7</measure>"
                 "<access>97531</access><downloadIEC>f</downloadIEC><olsonZone>Europe/Madrid</olsonZone>"
                 "<ContractedPowersC2T3>4400</ContractedPowersC2T3></device>"));
    XCDriverDeviceKOVU first;
    ASSERT_EQ(1, first.loadConfig(in.getRoot()));
    EXPECT_TRUE(first.isIecEnabled()); // only "F" turns IEC off
    first.setContractedPower(0, 8, 1200);
    XmlDocument saved;
    XmlNode* root = saved.createRoot(L"device");
    first.saveConfig(root);
    XCString text;
    saved.toString(text, false);
    const std::string xml = text.data();
    EXPECT_EQ(std::string::npos, xml.find("97531")) << xml;
    EXPECT_NE(std::string::npos, xml.find("scrambled=\"T\"")) << xml;
    EXPECT_EQ(std::string::npos, xml.find("ContractedPowers")) << xml;

    XCDriverDeviceKOVU second;
    ASSERT_EQ(1, second.loadConfig(saved.getRoot()));
    EXPECT_TRUE(second.isIecEnabled());
    EXPECT_EQ(12, second.getAddressLink());
    EXPECT_EQ(7, second.getMeasure());
    EXPECT_EQ(3, second.getShowContract());
    EXPECT_EQ(1200, second.getContractedPower(0, 8));
    EXPECT_EQ(4400, second.getContractedPower(1, 2));
    XmlDocument again;
    second.saveConfig(again.createRoot(L"device"));
    XCString twice;
    again.toString(twice, false);
    EXPECT_EQ(xml, std::string(twice.data()));
    // The contracted powers also survive a start, which resets the rest.
    second.start();
    EXPECT_EQ(4400, second.getContractedPower(1, 2));
}

} // namespace

namespace {

// The unit set-up gives its display format to the variables of its entry
// only; the frequency entry's factor is not read.
TEST(KovuConfig, UnitEntriesReachTheirVariablesOnly) {
    XCDriverDeviceKOVU device;
    XmlDocument units;
    ASSERT_TRUE(units.parse("<units><unit><name>V</name><factor>3</factor><decimals>2</decimals></unit>"
                            "<unit><name>HZ</name><factor>6</factor><decimals>3</decimals></unit>"
                            "<unit><name>AE</name><factor>6</factor><decimals>1</decimals></unit></units>"));
    device.applyUnits(units.getRoot());
    const struct {
        const wchar_t* name;
        int unitsFactor;
        int decimals;
    } cases[] = {
        {L"VI1", 3, 2},      {L"VI31", 3, 2},     {L"VI", 0, 1},  {L"VI123", 0, 1},
        {L"HZI", 0, 3},      {L"AE3", 6, 1},      {L"NAE", 6, 1}, {L"AEB", 3, 3},
        {L"NAEC3TOT", 6, 1}, {L"IE1QC1T1", 3, 3}, {L"AI1", 0, 3},
    };
    for (const auto& c : cases) {
        VariableInfo info;
        ASSERT_TRUE(
            device.getVariableInfoByHandle(XCDriver::makeHandle(device.getVariableCode(c.name)), info));
        EXPECT_EQ(c.unitsFactor, info.displayUnitsFactor) << std::string(c.name, c.name + wcslen(c.name));
        EXPECT_EQ(c.decimals, info.displayDecimals) << std::string(c.name, c.name + wcslen(c.name));
    }
}

} // namespace

// The record period a variable reports: its closings are hourly, the
// energy totals follow the meter's integration period once IEC
// identification read it, every other variable the store period.
TEST_F(KovuMeter, RecordPeriodsOfClosingsTotalsAndTheRest) {
    startKovuMeter(kovuRegisters(), {"--period", "15"});
    auto device = loadKovu("<downloadIEC>T</downloadIEC><access>4321</access><savePeriod>300</savePeriod>");
    EXPECT_EQ(2, kovuCycle(*device));
    EXPECT_EQ(900, device->getIntegrationPeriod().getTotalSeconds());
    const struct {
        const wchar_t* name;
        int seconds;
    } cases[] = {{L"AEABSC1T1", 3600}, {L"DT_ENDC3", 3600}, {L"AE", 900},   {L"CE4Q", 900},
                 {L"AE1", 300},        {L"VI1", 300},       {L"TCLW", 300}, {L"CPWC1T1", 300}};
    for (const auto& c : cases) {
        VariableInfo info;
        ASSERT_TRUE(
            device->getVariableInfoByHandle(XCDriver::makeHandle(device->getVariableCode(c.name)), info));
        EXPECT_EQ(c.seconds, info.storePeriodSeconds) << std::string(c.name, c.name + wcslen(c.name));
    }
}

// ------------------------------------------------------------ data files

namespace {

// The injected wall clock of the download and store tests.
int64_t g_kovuWallUs = 0;
int64_t kovuWall() {
    return g_kovuWallUs;
}
void setKovuNow(const XCDateTime& now) {
    g_kovuWallUs = static_cast<int64_t>(now.toUnixTime()) * 1000000;
    XCClock::setWallSource(&kovuWall);
}

XCDateTime kovuDate(int y, int mo, int d, int h = 0, int mi = 0) {
    return XCDateTime(y, mo, d, h, mi, 0, 0, 0);
}

std::string kovuTag(const XCDateTime& t) {
    return "[" + std::to_string(t.getYear()) + "," + std::to_string(t.getMonth()) + "," +
           std::to_string(t.getDay()) + "," + std::to_string(t.getHour()) + "," +
           std::to_string(t.getMinute()) + "]";
}

// One profile interval of the simulator: its end and its active energy
// counter (the other totals follow from it).
struct KovuInterval {
    XCDateTime end;
    int64_t ae;
};

std::string kovuCurveJson(const std::vector<KovuInterval>& intervals) {
    std::string json = "[";
    for (size_t i = 0; i < intervals.size(); ++i) {
        const int64_t ae = intervals[i].ae;
        json += (i ? "," : "") + std::string("{\"end\":") + kovuTag(intervals[i].end) + ",\"values\":[" +
                std::to_string(ae) + ",1,2,3,4,5,6,7],\"q\":[0,0,0,0,0,0,0," + std::to_string(i % 2) + "]}";
    }
    return json + "]";
}

// Three days of fifteen-minute intervals from 2024-01-01 whose active
// energy climbs by 10..14 each interval and goes round 10^9 from
// 999999990 to 5 at the end of interval 251 (on January 3).
std::vector<KovuInterval> kovuThreeDays(std::vector<int64_t>& steps) {
    steps.assign(289, 0);
    for (int k = 1; k <= 288; ++k)
        steps[k] = 10 + k % 5;
    steps[251] = 15;
    int64_t before = 0;
    for (int k = 1; k <= 250; ++k)
        before += steps[k];
    int64_t counter = 999999990 - before;
    std::vector<KovuInterval> out;
    for (int k = 1; k <= 288; ++k) {
        counter = (counter + steps[k]) % 1000000000;
        out.push_back({kovuDate(2024, 1, 1) + XCTimeSpan(0, 0, 15 * k, 0, 0, 0), counter});
    }
    return out;
}

// The "record" lines of a dump.
std::vector<std::string> kovuRecordLines(const std::string& dump) {
    std::vector<std::string> out;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("record ", 0) == 0)
            out.push_back(line);
    return out;
}

// The first value (the packed date) of a record line.
double kovuRecordDate(const std::string& line) {
    std::istringstream in(line);
    std::string word, position, valid;
    double date = 0;
    in >> word >> position >> valid >> date;
    return date;
}

class KovuFiles : public KovuMeter {
protected:
    void TearDown() override {
        XCClock::setWallSource(nullptr);
        KovuMeter::TearDown();
    }
    std::unique_ptr<XCDriverDeviceKOVU> loadIecKovu(const std::string& name = "Kovu") {
        auto device = loadKovu("<access>4321</access><downloadIEC>T</downloadIEC>");
        device->setName(std::wstring(name.begin(), name.end()).c_str());
        return device;
    }
    std::string monthFile(XCDriverDeviceKOVU& device, int y, int mo, unsigned kind) {
        wchar_t path[512];
        device.getDataFilePath(path, 512, XCDateTime(y, mo, 1, 0, 0, 0, 0, 0), kind);
        XCString narrow;
        wideToUtf8(narrow, XCWString(path));
        return XCHostPath::map(narrow.data());
    }
    static std::string dump(const char* reader, const std::string& path) {
        ProgramResult r =
            runProgram({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/" + reader, "dump", path});
        EXPECT_EQ(0, r.exitCode) << path;
        return r.output;
    }
    std::string json(const std::string& name, const std::string& text) {
        files.write(name, text);
        return files.at(name);
    }
    // Load-profile downloads until the WATT file of January holds a record
    // at the date (or the tries run out).
    void downloadUntil(XCDriverDeviceKOVU& device, const XCDateTime& last, int tries) {
        auto reached = [&device, &last] {
            const XCDateTime& resume = device.getDownloadSlot(0).resumeTime;
            return resume.isValid() && last <= resume;
        };
        for (int i = 0; i < tries && !reached(); ++i)
            device.downloadLoadProfile(&line);
    }

    GojosSettings settings{"<devices/>", L"/data/"};
};

// A record set that keeps the closing list of each row.
class KovuClosingListRows : public HistoryRecordSet {
public:
    struct ListRow : HistoryRecordSet::Row {
        void setDouble(int, double) override {}
        void setValue(int, const XCValue& v) override { value = v; }
        XCValue value;
    };
    XCTimeSpan getRecordPeriod() const override { return period; }
    void setRecordPeriod(const XCTimeSpan& p) override { period = p; }
    std::vector<Requested> requestedVariables(XCDriver&) override { return {{1060, 0}}; }
    HistoryRecordSet::Row* findOrInsertRecord(const XCDateTime& t) override {
        return &rows[t.toUnixSeconds()];
    }
    XCTimeSpan period{1, 0, 0, 0, 0, 0};
    std::map<uint32_t, ListRow> rows;
};

} // namespace

// Three days of the load profile come hour by hour into the January WATT
// file, written as the independent reader sees it; a new driver (a restart)
// finds where to go on in the file and adds no record twice. History gives
// the 96 increments of a day, one of them across the counter's wrap, and
// the demand over the fifteen minutes.
TEST_F(KovuFiles, LoadProfileFillsTheWattFileAndARestartResumes) {
    std::vector<int64_t> steps;
    const std::vector<KovuInterval> curve = kovuThreeDays(steps);
    startKovuMeter(kovuRegisters(), {"--period", "15", "--curve", json("curve.json", kovuCurveJson(curve))});
    setKovuNow(kovuDate(2024, 3, 15, 0, 30));
    auto device = loadIecKovu();
    // The first cycle identifies and runs the due download: nothing in the
    // files, so it starts two months back, at 00:00 of January 1.
    ASSERT_EQ(2, kovuCycle(*device));
    EXPECT_NE(std::string::npos,
              meterLog().find("T 189 COT 6 RA 12 OBJ 09" + std::string("0000210118") + "0001210118"))
        << meterLog();
    EXPECT_EQ(kovuDate(2024, 1, 1, 1), device->getDownloadSlot(0).resumeTime);
    downloadUntil(*device, kovuDate(2024, 1, 2, 10), 40);
    device.reset();
    auto restarted = loadIecKovu();
    downloadUntil(*restarted, kovuDate(2024, 1, 4), 60);
    EXPECT_EQ(kovuDate(2024, 1, 4), restarted->getDownloadSlot(0).resumeTime);

    const std::string out = dump("std_file.py", monthFile(*restarted, 2024, 1, kWattKind));
    EXPECT_NE(std::string::npos, out.find("name DrvKOVU\nversion Alpha\n")) << out;
    EXPECT_NE(std::string::npos, out.find("header 5136 900\n")) << out; // the integration period
    const std::vector<std::string> records = kovuRecordLines(out);
    ASSERT_EQ(288u, records.size()) << out;
    for (size_t i = 1; i < records.size(); ++i)
        ASSERT_LT(kovuRecordDate(records[i - 1]), kovuRecordDate(records[i])) << records[i];

    TestRecordSet rows({36, 293});
    ASSERT_TRUE(restarted->queryHistory(rows, kovuDate(2024, 1, 3), kovuDate(2024, 1, 4)));
    EXPECT_EQ(900, rows.period.getTotalSeconds());
    ASSERT_EQ(96u, rows.rows.size());
    for (int k = 193; k <= 288; ++k) {
        const TestRecordSet::TestRow* row = rows.row(curve[k - 1].end - XCTimeSpan(0, 0, 15, 0, 0, 0));
        ASSERT_NE(nullptr, row) << k;
        EXPECT_EQ(steps[k], row->cells.at(0)) << k;
        EXPECT_EQ(steps[k] * 4, row->cells.at(1)) << k; // kW over a quarter of an hour
    }
    EXPECT_EQ(15, rows.row(curve[250].end - XCTimeSpan(0, 0, 15, 0, 0, 0))->cells.at(0)); // 999999990 -> 5
}

// The ways a load-profile window can end: a meter that only serves the
// interval-per-answer request, a past window confirmed without records, a
// meter that keeps no such profile, and one that refuses both requests
// (asked again at the next turn, not an hour later).
TEST_F(KovuFiles, LoadProfileWindowOutcomes) {
    const std::string curve = json("curve.json", kovuCurveJson({{kovuDate(2024, 1, 1, 0, 15), 100},
                                                                {kovuDate(2024, 1, 1, 0, 30), 110},
                                                                {kovuDate(2024, 1, 1, 2, 15), 130}}));
    const struct {
        const char* label;
        std::vector<std::string> options;
        int result;
        XCDateTime resume; // invalid: unchanged (none yet)
        size_t records;
    } cases[] = {
        {"objects one per answer",
         {"--curve-variant", "190", "--curve", curve},
         1,
         kovuDate(2024, 1, 1, 0, 30),
         2},
        {"confirmed without records", {"--curve-empty-ok"}, 1, kovuDate(2024, 1, 1, 1), 0},
        {"no such profile", {}, 1, kovuDate(2024, 1, 1, 1), 0},
        {"both requests refused", {"--curve-variant", "122", "--curve", curve}, 1, XCDateTime(), 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> options = {"--period", "15"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        startKovuMeter(kovuRegisters(), options);
        setKovuNow(kovuDate(2024, 3, 15, 0, 30));
        auto device = loadIecKovu("Kovu" + std::to_string(++n));
        ASSERT_EQ(2, kovuCycle(*device)); // identifies, downloads the first window
        EXPECT_EQ(c.resume, device->getDownloadSlot(0).resumeTime) << meterLog();
        // The slot stays due: the next turn runs at once.
        EXPECT_EQ(kovuDate(2024, 3, 15, 0), device->getDownloadSlot(0).nextTime);
        const std::string path = monthFile(*device, 2024, 1, kWattKind);
        if (c.records == 0) {
            EXPECT_FALSE(std::filesystem::exists(path));
        } else {
            EXPECT_EQ(c.records, kovuRecordLines(dump("std_file.py", path)).size());
        }
        if (!c.resume.isValid()) {
            // Both requests again, for the same window.
            files.write("meter.log", "");
            EXPECT_EQ(c.result, device->downloadLoadProfile(&line));
            EXPECT_NE(std::string::npos, meterLog().find("T 189")) << meterLog();
            EXPECT_NE(std::string::npos,
                      meterLog().find("T 190 COT 6 RA 12 OBJ 0108" + std::string("0000210118")))
                << meterLog();
        }
    }
}

// Records of a window that reaches a month whose file exists but does not
// open: the earlier month keeps what was appended, the damaged file is
// left as it is, and the next window starts after the last record stored.
TEST_F(KovuFiles, AFileThatDoesNotOpenStopsTheWritingKeepingTheRest) {
    const std::string curve = json("curve.json", kovuCurveJson({{kovuDate(2024, 1, 31, 23, 15), 100},
                                                                {kovuDate(2024, 1, 31, 23, 30), 110},
                                                                {kovuDate(2024, 2, 1, 0, 0), 120},
                                                                {kovuDate(2024, 2, 1, 0, 15), 130}}));
    startKovuMeter(kovuRegisters(), {"--period", "15", "--curve", curve});
    setKovuNow(kovuDate(2024, 3, 15, 0, 30));
    auto device = loadIecKovu();
    const std::string february = monthFile(*device, 2024, 2, kWattKind);
    const std::string damaged(300, '\xff');
    std::filesystem::create_directories(february.substr(0, february.rfind('/')));
    std::ofstream(february, std::ios::binary) << damaged;
    // The January file already holds the profile up to 23:00 of the 31st.
    BillingProfileRecord seed;
    seed.date = kovuDate(2024, 1, 31, 23);
    std::vector<BillingProfileRecord> seeds = {seed};
    XCDateTime stored;
    ASSERT_TRUE(device->storeProfileRecords(seeds, stored));
    ASSERT_EQ(2, kovuCycle(*device));
    EXPECT_EQ(kovuDate(2024, 1, 31, 23, 30), device->getDownloadSlot(0).resumeTime);
    EXPECT_EQ(3u, kovuRecordLines(dump("std_file.py", monthFile(*device, 2024, 1, kWattKind))).size());
    std::ifstream in(february, std::ios::binary);
    EXPECT_EQ(damaged, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

namespace {

std::string kovuClosing(int record, int tariff, int abs, int inc, const char* begin, const char* end,
                        int answerRecord = 0) {
    std::string json = "{\"record\":" + std::to_string(record) + ",\"tariff\":" + std::to_string(tariff) +
                       ",\"ae\":[" + std::to_string(abs) + "," + std::to_string(inc) +
                       ",1],\"ie\":[50,20,2],\"ce\":[10,5,3],\"md\":[12,[2024,2,10,12,15],4],\"exc\":[3,5],"
                       "\"begin\":" +
                       begin + ",\"end\":" + end;
    if (answerRecord)
        json += ",\"answer_record\":" + std::to_string(answerRecord);
    return json + "}";
}

} // namespace

// The closings of three contracts come, 30 days at a time while far
// behind and then a day at a time, into the CLW file of their begin month;
// history reads them by contract and tariff, a begin reading below zero
// gone round the counter, and all of a row as one closing list. The
// reserves the answer does not carry are written as 0.
TEST_F(KovuFiles, ClosingsOfThreeContractsIntoTheClwFile) {
    const char* begin = "[2024,2,1,0,0]";
    const char* end = "[2024,3,1,0,0]";
    startKovuMeter(kovuRegisters(),
                   {"--bills", json("bills.json", "[" + kovuClosing(134, 20, 100, 300, begin, end) + "," +
                                                      kovuClosing(135, 21, 4000, 1000, begin, end) + "," +
                                                      kovuClosing(136, 20, 7000, 2000, begin, end) + "]")});
    setKovuNow(kovuDate(2024, 3, 15, 0, 30));
    auto device = loadIecKovu();
    int runs = 0;
    while (runs < 60 && device->downloadClosings(&line) != 2)
        ++runs;
    EXPECT_GT(60, runs);
    EXPECT_EQ(kovuDate(2024, 3, 14, 23, 55), device->getDownloadSlot(1).resumeTime);
    const std::string out = dump("clw_file.py", monthFile(*device, 2024, 2, kClwKind));
    EXPECT_NE(std::string::npos, out.find("name DrvKOVU\nversion Alpha\n")) << out;
    ASSERT_EQ(3u, kovuRecordLines(out).size()) << out;

    const uint32_t aeAbsC2T1 = 304 + 10, aeBeginC1Tot = 484 + 9, aeEndC3Tot = 574 + 20 + 9, dtEndC3 = 1059;
    TestRecordSet rows({aeAbsC2T1, aeBeginC1Tot, aeEndC3Tot, dtEndC3});
    ASSERT_TRUE(device->queryHistory(rows, kovuDate(2024, 2, 1), kovuDate(2024, 3, 1)));
    const TestRecordSet::TestRow* row = rows.row(kovuDate(2024, 2, 1));
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(4000, row->cells.at(0));
    EXPECT_EQ(999999800, row->cells.at(1)); // 100 - 300 + 10^9
    EXPECT_EQ(7000, row->cells.at(2));
    EXPECT_EQ(kovuDate(2024, 3, 1).toUnixTime(), row->cells.at(3));

    KovuClosingListRows list;
    ASSERT_TRUE(device->queryHistory(list, kovuDate(2024, 2, 1), kovuDate(2024, 3, 1)));
    ASSERT_EQ(1u, list.rows.size());
    const auto* clw = dynamic_cast<const XCValueComplexCLW*>(list.rows.begin()->second.value.getComplex());
    ASSERT_NE(nullptr, clw);
    ASSERT_EQ(3u, clw->closings.size());
    EXPECT_EQ(2, clw->closings[1].contract);
    EXPECT_EQ(1, clw->closings[1].period);
    EXPECT_EQ(0, clw->closings[1].reserve7);
    EXPECT_EQ(0, clw->closings[1].reserve8Quality);
    EXPECT_EQ(5, clw->closings[1].excessQuality);
}

// A closing answer that names no contract 1..3 (record address 133 reads
// as contract 0) discards the whole window: nothing is written and the
// window is asked for again.
TEST_F(KovuFiles, AClosingOfNoContractDiscardsTheWindow) {
    const char* begin = "[2024,3,14,0,0]";
    const char* end = "[2024,3,15,0,0]";
    startKovuMeter(kovuRegisters(),
                   {"--bills", json("bills.json", "[" + kovuClosing(134, 20, 100, 30, begin, end) + "," +
                                                      kovuClosing(135, 20, 1, 1, begin, end, 133) + "]")});
    setKovuNow(kovuDate(2024, 3, 15, 0, 30));
    auto device = loadIecKovu();
    // The month's file ends its last period on the 14th: the window starts
    // there and reaches the present.
    BillingClosingRecord last;
    last.contract = 1;
    last.beginDate = kovuDate(2024, 3, 1);
    last.endDate = kovuDate(2024, 3, 14);
    ASSERT_TRUE(device->storeClosingRecords({last}));
    EXPECT_EQ(1, device->downloadClosings(&line));
    EXPECT_FALSE(device->getDownloadSlot(1).resumeTime.isValid());
    EXPECT_EQ(1u, kovuRecordLines(dump("clw_file.py", monthFile(*device, 2024, 3, kClwKind))).size());
}

// Without the load-profile download the store tick writes the six totals
// from their live values into the WATT file and the rest into the STD
// file; with it the WATT file is left to the download.
TEST_F(KovuFiles, TheStoreTickWritesWattRecordsOnlyWithoutTheDownload) {
    startKovuMeter(kovuRegisters(), {"--period", "15"});
    for (const bool iec : {false, true}) {
        SCOPED_TRACE(iec);
        setKovuNow(kovuDate(2024, 3, 15, 0, 10));
        auto device = iec ? loadIecKovu("Iec") : loadKovu("<savePeriod>900</savePeriod>");
        ASSERT_EQ(2, kovuCycle(*device));
        device->onStoreTick(kovuDate(2024, 3, 15, 0, 10));
        setKovuNow(kovuDate(2024, 3, 15, 0, 15));
        device->onStoreTick(kovuDate(2024, 3, 15, 0, 15));
        EXPECT_FALSE(device->hasNewData());
        const std::string stdOut = dump("std_file.py", monthFile(*device, 2024, 3, kStdKind));
        EXPECT_EQ(1u, kovuRecordLines(stdOut).size()) << stdOut;
        const size_t at = stdOut.find("codes ");
        const std::string codes = stdOut.substr(at, stdOut.find('\n', at) - at);
        EXPECT_EQ(std::string::npos, codes.find("37a")) << stdOut; // no AE total (890)
        const std::string watt = monthFile(*device, 2024, 3, kWattKind);
        if (iec) {
            EXPECT_FALSE(std::filesystem::exists(watt));
            continue;
        }
        const std::string out = dump("std_file.py", watt);
        EXPECT_NE(std::string::npos, out.find("header 5136 900\n")) << out; // the store period
        ASSERT_EQ(1u, kovuRecordLines(out).size()) << out;
        EXPECT_NE(std::string::npos, kovuRecordLines(out)[0].find(" 655380")) << out; // AE x 10
    }
}

// History from month files written by the independent writer: hourly AE
// readings of a WATT file whose first record follows the last of the month
// before. Each row gives the increment (across the wrap at 10^9; none for
// a counter that went back), the readings at the start and end of the
// period, the demand and its squared excess over the contracted power.
TEST(KovuHistory, IncrementsDemandAndExcessFromTheWattFiles) {
    DataFolder data;
    XmlDocument config;
    config.parse("<device><id>K1</id><name>Kovu</name><driver>KOVU</driver><stNum>1</stNum>"
                 "<savePeriod>900</savePeriod><contractedPowersC1T1>10000</contractedPowersC1T1></device>");
    XCDriverDeviceKOVU device;
    ASSERT_EQ(1, device.loadConfig(config.getRoot()));
    const unsigned ae = 0x7000u | 890u;
    auto writeMonth = [&](int month, const std::vector<std::pair<XCDateTime, double>>& records,
                          int periodSeconds = 3600) {
        wchar_t path[1024];
        device.getDataFilePath(path, 1024, kovuDate(2024, month, 1), kWattKind);
        XCString narrow;
        wideToUtf8(narrow, XCWString(path));
        const std::string host = XCHostPath::map(narrow.data());
        std::filesystem::create_directories(host.substr(0, host.rfind('/')));
        std::string json = "{\"name\":\"DrvKOVU\",\"version\":\"Alpha\",\"header\":[[20780,2000],[20790," +
                           std::to_string(periodSeconds) +
                           "],[8584,1],[20802,3]],\"records\":{\"codes\":[4409," + std::to_string(ae) +
                           "],\"rows\":[";
        for (size_t i = 0; i < records.size(); ++i)
            json += (i ? ",[" : "[") +
                    std::to_string(
                        static_cast<unsigned long>(packTimestamp(records[i].first.toUnixTime(), 2000))) +
                    "," + std::to_string(records[i].second) + "]";
        ProgramResult r =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", host}, json + "]}}");
        ASSERT_EQ(0, r.exitCode) << r.output;
    };
    writeMonth(1, {{kovuDate(2024, 1, 31, 22), 999999000}, {kovuDate(2024, 1, 31, 23), 999999990}});
    writeMonth(2, {{kovuDate(2024, 2, 1, 0), 5},
                   {kovuDate(2024, 2, 1, 1), 17},
                   {kovuDate(2024, 2, 1, 2), 27},
                   {kovuDate(2024, 2, 1, 3), 500},
                   {kovuDate(2024, 2, 1, 4), 400},
                   {kovuDate(2024, 2, 1, 5), 410}});
    const uint32_t AE = 36, AEB = 60, AEE = 84, MD = 293, REXCC1T1 = 1088;
    TestRecordSet rows({AE, AEB, AEE, MD, REXCC1T1});
    ASSERT_TRUE(device.queryHistory(rows, kovuDate(2024, 1, 31, 23), kovuDate(2024, 2, 1, 5)));
    const double none = -1;
    const struct {
        int hour; // of the row (the start of its period); -1 the 31st at 23:00
        double ae, begin, end, demand, excess;
    } cases[] = {
        {-1, 15, 999999990, 5, 15, 25}, // the wrap, against the last of January
        {0, 12, 5, 17, 12, 4},          // 12 kW against 10 kW contracted
        {1, 10, 17, 27, 10, none},      // below the contracted power
        {2, 473, 27, 500, 473, 463 * 463},
        {3, none, 500, 400, none, none}, // the counter went back
        {4, 10, 400, 410, 10, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hour);
        const TestRecordSet::TestRow* row =
            rows.row(c.hour < 0 ? kovuDate(2024, 1, 31, 23) : kovuDate(2024, 2, 1, c.hour));
        ASSERT_NE(nullptr, row);
        const double expected[5] = {c.ae, c.begin, c.end, c.demand, c.excess};
        for (int cell = 0; cell < 5; ++cell) {
            auto it = row->cells.find(cell);
            EXPECT_EQ(expected[cell], it == row->cells.end() ? none : it->second) << "cell " << cell;
        }
    }

    // A thirty-second record period: demand in kW is the increment x 120.
    writeMonth(3,
               {{kovuDate(2024, 3, 1, 0, 0), 100},
                {kovuDate(2024, 3, 1, 0, 0) + XCTimeSpan(0, 0, 0, 30, 0, 0), 101}},
               30);
    TestRecordSet fast({MD});
    ASSERT_TRUE(device.queryHistory(fast, kovuDate(2024, 3, 1), kovuDate(2024, 3, 1, 1)));
    const TestRecordSet::TestRow* row = fast.row(kovuDate(2024, 3, 1));
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(120, row->cells.at(0));
}

// Answers are read only as far as they reach: a closing needs bytes up to
// 75 and names contract 1..3 (record address 134..136; 133 would read as
// contract 0) and a tariff object 20..29; an interval-per-answer profile
// record needs bytes up to 65.
TEST(KovuAnswers, ClosingAndProfileAnswersAreCheckedBeforeTheyAreRead) {
    XCDriverDeviceKOVU device;
    auto closing = [](int length, int record, int tariff) {
        std::vector<uint8_t> a(static_cast<size_t>(std::max(length, 80)), 0);
        a[0] = 0x68;
        a[7] = 136;
        a[12] = static_cast<uint8_t>(record);
        a[13] = static_cast<uint8_t>(tariff);
        const uint8_t tags[3][5] = {{15, 12, 10, 2, 24}, {0, 0, 1, 2, 24}, {0, 0, 1, 3, 24}};
        const int at[3] = {55, 66, 71};
        for (int i = 0; i < 3; ++i)
            std::memcpy(a.data() + at[i], tags[i], 5);
        a[18] = 0x2C; // activeInc 300
        a[19] = 0x01;
        return a;
    };
    const struct {
        int length, record, tariff;
        bool ok;
        int contract;
    } closings[] = {
        {78, 134, 20, true, 1},  {78, 136, 29, true, 3},  {77, 134, 20, false, 0}, {78, 133, 20, false, 0},
        {78, 137, 20, false, 0}, {78, 135, 19, false, 0}, {78, 135, 30, false, 0},
    };
    for (const auto& c : closings) {
        SCOPED_TRACE(std::to_string(c.length) + " " + std::to_string(c.record) + " " +
                     std::to_string(c.tariff));
        std::vector<uint8_t> a = closing(c.length, c.record, c.tariff);
        BillingClosingRecord out;
        out.reserve7 = 99;
        ASSERT_EQ(c.ok, device.parseClosingAnswer(a.data(), c.length, out));
        if (c.ok) {
            EXPECT_EQ(c.contract, out.contract);
            EXPECT_EQ(300, out.activeInc);
            EXPECT_EQ(0, out.reserve7);
            EXPECT_EQ(kovuDate(2024, 2, 1), out.beginDate);
        }
    }
    for (const int length : {67, 68}) {
        std::vector<uint8_t> a(70, 0);
        const uint8_t tag[5] = {15, 0, 1, 1, 24};
        std::memcpy(a.data() + 61, tag, 5);
        a[14] = 7;
        std::vector<BillingProfileRecord> out;
        EXPECT_EQ(length == 68, device.parseProfileAnswer(a.data(), length, true, out)) << length;
        ASSERT_EQ(length == 68 ? 1u : 0u, out.size()) << length;
        if (!out.empty()) {
            EXPECT_EQ(7, out[0].values[0]);
        }
    }
}
