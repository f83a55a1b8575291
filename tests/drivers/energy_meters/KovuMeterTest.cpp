// The KOVU billing meter against the meter simulator of tests/peers
// (iec_meter.py, answering Modbus RTU and the IEC link layer on one socat
// pty pair): identification and scales, the Modbus poll cycle, the meter
// clock over IEC, the time-out status, the set-up requests, the speed
// change and the configuration keys.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../lines/LinePeers.h"
#include "drivers/energy_meters/XCDriverDeviceKOVU.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVSVariable.h"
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

// With IEC on, each cycle ends with a dialogue reading the meter clock:
// 59,999 ms are 59 seconds. A dialogue the meter refuses (a wrong
// password) neither stops identification nor the Modbus values; the cycle
// ends with 4112 and starts again with the Modbus blocks.
TEST_F(KovuMeter, TheClockOverIecAndARefusedDialogue) {
    startKovuMeter(kovuRegisters(), {"--clock", "2026,7,4,13,45,59999"});
    auto device = loadKovu("<downloadIEC>T</downloadIEC><access>4321</access>");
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
