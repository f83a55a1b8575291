// The HEMUN billing meter and its ZESUL variant against the meter simulator
// of tests/peers (iec_meter.py, answering Modbus RTU and the IEC link layer
// on one socat pty pair): identification over both protocols, the poll
// cycle and its four-quadrant split, the end-of-cycle IEC session, the
// contracted powers with a request's own link values, and the
// configuration keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../embedded/GojosTestSupport.h"
#include "../framework/HistoryTestSupport.h"
#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "drivers/energy_meters/XCDriverDeviceHEMUN.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/PackedTimestamp.h"
#include "model/values/XCValueComplexCLW.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCClock.h"
#include "platform/XCHostPath.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"

namespace {

// A model text whose ninth character gives four inputs and two outputs and
// whose tenth names the family.
const char* const kHemunModel = "HEMUN0005B00";

// Input registers with distinct values in every block the cycle reads.
// Phase 2 exports active power with a positive reactive power; the total
// exports with a negative one.
std::map<int, int> hemunRegisters() {
    std::map<int, int> r;
    auto u32 = [&r](int reg, uint32_t value) {
        r[reg] = static_cast<int>(value >> 16);
        r[reg + 1] = static_cast<int>(value & 0xFFFF);
    };
    u32(768, 1234567);
    u32(1800, 65538); // AE
    u32(1840, 9);     // CE4Q
    const uint32_t phase[] = {2300, 2310, 2320, 500, 600, 700, 95, 80, 90};
    for (int i = 0; i < 9; ++i)
        u32(1842 + 2 * i, phase[i]);
    const int32_t p[4] = {1000, -2000, 500, -500};
    const int32_t q[4] = {-300, 400, 100, -100};
    const int32_t s[4] = {1100, 2200, 600, 3900};
    for (int i = 0; i < 4; ++i) {
        u32(1862 + 2 * i, static_cast<uint32_t>(p[i]));
        u32(1870 + 2 * i, static_cast<uint32_t>(q[i]));
        u32(1878 + 2 * i, static_cast<uint32_t>(s[i]));
    }
    r[4096] = 5;
    u32(2570, 0xFFFFFFFFu); // TC1 wraps to 0
    u32(2574, 4);           // TC3
    u32(1886 + 10, 66);     // AEC1T6
    u32(1904, 123);         // AEC1TOT
    u32(2344, 77);          // CE2QC3TOT
    r[787] = 0x12;          // QUAD 2
    u32(2430, 2200000);     // primary voltage x 10
    u32(2436, 50);          // secondary current x 10
    r[32] = 10;             // DI2 and DI4
    for (int i = 0; i < 4; ++i)
        u32(256 + 2 * i, static_cast<uint32_t>(10 * (i + 1)));
    return r;
}

class HemunMeter : public ::testing::Test {
protected:
    void TearDown() override {
        line.close();
        meter.reset();
    }
    void startHemunMeter(std::vector<std::string> options = {}) {
        ASSERT_TRUE(pty.ready());
        line.close();
        meter.reset();
        std::string json = "{";
        for (const auto& r : hemunRegisters())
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
        line.setTimeOut(1000);
        ASSERT_EQ(1, line.open());
    }
    std::unique_ptr<XCDriverDeviceHEMUN> loadHemun(int variant, const std::string& extra) {
        XmlDocument document;
        const std::string xml = "<device><id>H1</id><name>Hemun</name><driver>HEMUN</driver><stNum>1</stNum>"
                                "<addressLink>1</addressLink><measure>1</measure>" +
                                extra + "</device>";
        if (!document.parse(xml.c_str()) || !document.getRoot())
            return nullptr;
        std::unique_ptr<XCDriverDeviceHEMUN> device(new XCDriverDeviceHEMUN(variant));
        device->loadConfig(document.getRoot());
        device->start();
        return device;
    }
    int hemunCycle(XCDriverDeviceHEMUN& device) {
        for (int i = 0; i < 80; ++i) {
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

const char* const kHemunIec = "<downloadIEC>T</downloadIEC><access>4321</access>";

double hemunValue(XCDriver& device, const wchar_t* name) {
    double out = -1;
    XCVSVariable* v = device.findVariable(name);
    if (v && v->getValueStatus() != 0)
        v->getValueDouble(out);
    return out;
}

size_t hemunCount(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(HemunMeter, AFullCycleReadsEveryBlockSplitsQuadrantsAndEndsWithTheClock) {
    startHemunMeter({"--model", kHemunModel, "--outputs", "2", "--reported-kind", "3", "--period", "15",
                     "--clock", "2026,7,4,13,45,59999"});
    auto device = loadHemun(0, kHemunIec);
    ASSERT_TRUE(device);
    EXPECT_EQ(2, hemunCycle(*device));
    EXPECT_EQ(XCDriver::STATUS_OK, device->getStatus());
    EXPECT_TRUE(device->hasNewData());
    EXPECT_EQ(4, device->getFamilyCode());
    EXPECT_EQ(4, device->getIoCount());
    EXPECT_EQ(2, device->getOutputCount());
    EXPECT_EQ(3, device->getReportedKind());
    EXPECT_EQ(900, device->getIntegrationPeriod().getTotalSeconds());
    const struct {
        const wchar_t* name;
        double value;
    } expected[] = {
        {L"AE", 65538},   {L"CE4Q", 9},     {L"VI2", 231.0},   {L"AI3", 7.0},      {L"API1", 10.0},
        {L"VAI1", 11.0},  {L"CPI1", 3.0},   {L"PFI1", 0.95},   {L"NAPI1", 0},      {L"IPI1", 0},
        {L"NAPI2", 20.0}, {L"NVAI2", 22.0}, {L"NCPI2", 4.0},   {L"NPFI2", 0.80},   {L"API2", 0},
        {L"VAI2", 0},     {L"PFI2", 0},     {L"IPI2", 0},      {L"CPI2", 0},       {L"NIPI2", 0},
        {L"IPI3", 1.0},   {L"NAPI", 5.0},   {L"NIPI", 1.0},    {L"NVAI", 39.0},    {L"API", 0},
        {L"DO1", 1},      {L"DO2", 0},      {L"DO3", 1},       {L"TC1", 0},        {L"TC2", 1},
        {L"TC3", 5},      {L"AEC1T6", 66},  {L"AEC1TOT", 123}, {L"CE2QC3TOT", 77}, {L"QUAD", 2},
        {L"DI1", 0},      {L"DI2", 1},      {L"DI4", 1},       {L"C3", 30},        {L"YEAR", 2026},
        {L"MINUTE", 45},  {L"SECOND", 59},
    };
    for (const auto& e : expected)
        EXPECT_NEAR(e.value, hemunValue(*device, e.name), 1e-9)
            << std::string(e.name, e.name + wcslen(e.name));

    // Identification (presence, then the IEC session), the 33 reads, and
    // the session that reads the clock.
    const std::string log = meterLog();
    EXPECT_EQ(0u, log.find("MB F4 R768 N2\nT 183 COT 6 RA 0 OBJ \nT 141 ")) << log;
    for (const char* request : {"T 235 ", "T 250 COT 5 RA 0 OBJ 31", "T 185 ", "T 187 "})
        EXPECT_NE(std::string::npos, log.find(request)) << request << "\n" << log;
    const size_t reads = log.find("MB F4 R1800 N2");
    ASSERT_NE(std::string::npos, reads) << log;
    const std::string cycle = log.substr(reads);
    EXPECT_EQ(33u, hemunCount(cycle, "MB F4 ")) << cycle;
    // The due profile download, then the session that reads the clock.
    EXPECT_NE(std::string::npos, cycle.find("MB F4 R2326 N12\nMB F4 R2344 N2\nMB F4 R787 N1\nMB F4 R32 N1\n"
                                            "MB F4 R256 N8\nT 183 COT 6 RA 0 OBJ \nT 189 COT 6 RA 12 "))
        << cycle;
    EXPECT_NE(
        std::string::npos,
        cycle.find(
            "T 187 COT 6 RA 0 OBJ \nT 183 COT 6 RA 0 OBJ \nT 103 COT 5 RA 0 OBJ \nT 187 COT 6 RA 0 OBJ \n"))
        << cycle;
}

// The cycle reads 33 blocks only on a HEMUN meter reporting a kind above 2
// with inputs: a ZESUL, a lower reported kind or IEC off (no inputs known)
// skip the contract blocks, and meters without inputs their two reads.
TEST_F(HemunMeter, ReducedCyclesByVariantKindAndInputs) {
    const struct {
        int variant;
        std::vector<std::string> options;
        const char* config;
        size_t reads;
        bool contractsEnabled;
    } cases[] = {
        {0, {"--reported-kind", "2"}, kHemunIec, 11, false},
        {1,
         {"--reported-kind", "3", "--firmware", "7,1", "--channels", "1,2,0,7,40,0,0,0"},
         kHemunIec,
         11,
         true},
        {0, {"--reported-kind", "3"}, "<downloadIEC>F</downloadIEC><access>4321</access>", 9, true},
        {0, {"--reported-kind", "3"}, "<downloadIEC>T</downloadIEC>", 9, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config + std::string(" variant ") + std::to_string(c.variant) + " " + c.options[1]);
        std::vector<std::string> options = {"--model", kHemunModel, "--outputs", "2"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        startHemunMeter(options);
        auto device = loadHemun(c.variant, c.config);
        EXPECT_EQ(2, hemunCycle(*device));
        EXPECT_EQ(XCDriver::STATUS_OK, device->getStatus());
        const std::string log = meterLog();
        const size_t reads = log.find("MB F4 R1800 N2");
        ASSERT_NE(std::string::npos, reads) << log;
        EXPECT_EQ(c.reads, hemunCount(log.substr(reads), "MB F4 ")) << log;
        EXPECT_EQ(std::string::npos, log.find("R1886")) << log;
        EXPECT_EQ(c.contractsEnabled, device->findVariable(L"AEC1T1")->isEnabled());
        EXPECT_EQ(c.contractsEnabled, device->findVariable(L"TC1")->isEnabled());
        const bool iec = std::string(c.config).find("<downloadIEC>T</downloadIEC><access>") == 0;
        EXPECT_EQ(iec, log.find("T 1") != std::string::npos) << log;
        EXPECT_EQ(iec, device->findVariable(L"SECOND")->isEnabled());
        EXPECT_EQ(iec, device->findVariable(L"CPWC1T1")->isEnabled());
        EXPECT_EQ(iec, device->findVariable(L"C1")->isEnabled());
    }
}

// The ZESUL identification: finer scale factors, its curve channels (codes
// out of 1..31 fill nothing) and the demand unit.
TEST_F(HemunMeter, ZesulIdentificationReadsChannelsAndScales) {
    startHemunMeter({"--model", kHemunModel, "--outputs", "2", "--firmware", "7,1", "--channels",
                     "1,2,0,7,40,0,0,31", "--demand-unit", "1"});
    auto device = loadHemun(1, kHemunIec);
    EXPECT_EQ(2, hemunCycle(*device));
    EXPECT_EQ(XCDriver::STATUS_OK, device->getStatus());
    EXPECT_DOUBLE_EQ(0.001, device->getScaleFactor(4));
    EXPECT_DOUBLE_EQ(0.01, device->getScaleFactor(7));
    EXPECT_NEAR(655.38, hemunValue(*device, L"AE"), 1e-9);
    EXPECT_NEAR(2.0, hemunValue(*device, L"NAPI2"), 1e-9);
    const struct {
        int meterCode, variableCode, kind;
    } channels[8] = {{1, 1086, 8}, {2, 1087, 8}, {0, -1, -1}, {7, 1092, 9},
                     {40, -1, -1}, {0, -1, -1},  {0, -1, -1}, {31, 1116, 10}};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(channels[k].meterCode, device->getCurveChannel(k).meterCode) << k;
        EXPECT_EQ(channels[k].variableCode, device->getCurveChannel(k).variableCode) << k;
        EXPECT_EQ(channels[k].kind, device->getCurveChannel(k).kind) << k;
    }
    EXPECT_TRUE(device->findVariable(L"AEIEC")->isEnabled());
    EXPECT_TRUE(device->findVariable(L"AEBIEC")->isEnabled());
    EXPECT_TRUE(device->findVariable(L"VI12IEC")->isEnabled());
    EXPECT_FALSE(device->findVariable(L"IE1QIEC")->isEnabled());
    EXPECT_EQ(3, device->findVariable(L"MDC1T1")->getUnits());
}

// Identification failures: the firmware decides the variant, a zero period
// and a foreign model text fail, and an open session is closed each time.
TEST_F(HemunMeter, IdentificationChecksVariantPeriodAndModel) {
    const struct {
        int variant;
        std::vector<std::string> options;
        bool identified;
    } cases[] = {
        {0, {"--firmware", "7,1"}, false},       {1, {"--firmware", "7,1"}, true},
        {1, {"--firmware", "7,0"}, false},       {0, {"--period", "0"}, false},
        {0, {"--model", "HEMUN0005C00"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.variant) + " " + c.options[0] + " " + c.options[1]);
        std::vector<std::string> options = {"--model", kHemunModel, "--outputs", "2"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        startHemunMeter(options);
        auto device = loadHemun(c.variant, kHemunIec);
        EXPECT_EQ(c.identified, device->identify(&line, false));
        EXPECT_EQ(c.identified ? 4 : 0, device->getFamilyCode());
        EXPECT_NE(std::string::npos, meterLog().find("T 187 ")) << meterLog();
        if (!c.identified) {
            // The poll counts the failure and reads nothing else.
            EXPECT_EQ(1, device->pollStep(&line));
            EXPECT_EQ(1, device->getErrorCount());
            EXPECT_EQ(std::string::npos, meterLog().find("R1800")) << meterLog();
        }
    }
}

// A session the meter refuses at the end of a cycle: the cycle still
// completes with the values read, the status shows the warning, and the
// next cycle reads the Modbus blocks again. A session that opens again
// clears it.
TEST_F(HemunMeter, ARefusedSessionWarnsAndTheModbusCycleGoesOn) {
    const std::vector<std::string> model = {"--model", kHemunModel, "--reported-kind", "3", "--outputs", "2"};
    startHemunMeter(model);
    auto device = loadHemun(0, kHemunIec);
    ASSERT_EQ(2, hemunCycle(*device));
    ASSERT_EQ(XCDriver::STATUS_OK, device->getStatus());

    std::vector<std::string> refusing = model;
    refusing.insert(refusing.end(), {"--password", "1111"});
    startHemunMeter(refusing);
    for (int cycle = 1; cycle <= 2; ++cycle) {
        EXPECT_EQ(XCDriver::REQUEST_LINE_UNUSABLE, hemunCycle(*device)) << cycle;
        EXPECT_EQ(XCDriver::STATUS_WARNING, device->getStatus());
        EXPECT_EQ(cycle, device->getIecFailures());
        EXPECT_EQ(0, device->getPollStepIndex());
        EXPECT_TRUE(device->hasNewData());
    }
    const std::string log = meterLog();
    EXPECT_EQ(2u, hemunCount(log, "MB F4 R1800 N2")) << log;
    // The refused open is followed by a close.
    EXPECT_EQ(2u, hemunCount(log, "T 183 COT 6 RA 0 OBJ \nT 187")) << log;

    startHemunMeter(model);
    EXPECT_EQ(2, hemunCycle(*device));
    EXPECT_EQ(XCDriver::STATUS_OK, device->getStatus());
    EXPECT_EQ(0, device->getIecFailures());
}

// The contracted powers with the link values of the request: they serve
// that request only, so the next request runs with the configured ones (no
// password here, which the meter refuses).
TEST_F(HemunMeter, ContractedPowersWithARequestsOwnLinkValues) {
    startHemunMeter(
        {"--model", kHemunModel, "--powers", "1:21=15000,1:40=7,1:29=9000,2:21=5", "--overcount", "2"});
    auto device = loadHemun(0, "<downloadIEC>T</downloadIEC><contractedPowersC2T1>3</contractedPowersC2T1>");
    ASSERT_FALSE(device->isIecEnabled());
    device->setLinkParameters(1, 1, 4321, true);
    XmlDocument document;
    ASSERT_EQ(0, device->deviceRequest(&line, 13, nullptr, &document));
    EXPECT_EQ(15000, hemunValue(*device, L"CPWC1T1"));
    EXPECT_EQ(9000, hemunValue(*device, L"CPWC1T9"));
    // Contract 2 counts one object more than its answer holds.
    EXPECT_EQ(3, hemunValue(*device, L"CPWC2T1"));
    XmlNode* root = document.getRoot();
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(nullptr, root->findNode(L"contract?num=2?"));
    XmlNode* contract = root->findNode(L"contract?num=1?");
    ASSERT_NE(nullptr, contract);
    XCWString text;
    contract->getChildText(text, L"tariffs/tariff?num=3?/power", L"");
    EXPECT_EQ(XCWString(L"9000"), text);

    XmlDocument again;
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, device->deviceRequest(&line, 13, nullptr, &again));
    // Nor does the poll use them: no IEC frame at the end of its cycle.
    const size_t before = meterLog().size();
    EXPECT_EQ(2, hemunCycle(*device));
    EXPECT_EQ(std::string::npos, meterLog().substr(before).find("T 1")) << meterLog();
}

// Configuration: contracts shown by the mask, every key saved under the
// name it is read by (the older capitalised keys read too), the password
// only scrambled, and the contracted powers kept whole across a start.
TEST(HemunConfig, KeysSurviveASaveAndReload) {
    XmlDocument in;
    ASSERT_TRUE(
        in.parse("<device><id>H1</id><name>Hemun</name><driver>HEMUN</driver><stNum>3</stNum>"
                 "<ShowContract>5</ShowContract><addressLink>12</addressLink><measure>7</measure>"
                 "<access>97531</access><downloadIEC>T</downloadIEC><olsonZone>Europe/Madrid</olsonZone>"
                 "<ContractedPowersC2T3>4400</ContractedPowersC2T3></device>"));
    XCDriverDeviceHEMUN first(0);
    EXPECT_EQ(0, first.getFamilyCode());
    EXPECT_EQ(-1, first.getCurveChannel(0).variableCode);
    ASSERT_EQ(1, first.loadConfig(in.getRoot()));
    EXPECT_TRUE(first.isContractShown(1));
    EXPECT_FALSE(first.isContractShown(2));
    EXPECT_TRUE(first.isContractShown(3));
    EXPECT_FALSE(first.findVariable(L"NAEC2TOT")->isEnabled());
    EXPECT_TRUE(first.findVariable(L"CE2QC3T2")->isEnabled());
    first.setContractedPower(0, 8, 15000.9);
    XmlDocument saved;
    first.saveConfig(saved.createRoot(L"device"));
    XCString text;
    saved.toString(text, false);
    const std::string xml = text.data();
    EXPECT_EQ(std::string::npos, xml.find("97531")) << xml;
    EXPECT_EQ(std::string::npos, xml.find("ContractedPowers")) << xml;

    XCDriverDeviceHEMUN second(0);
    ASSERT_EQ(1, second.loadConfig(saved.getRoot()));
    EXPECT_TRUE(second.isIecEnabled());
    EXPECT_EQ(12, second.getAddressLink());
    EXPECT_EQ(5, second.getShowContract());
    EXPECT_EQ(15000, second.getContractedPower(0, 8));
    EXPECT_EQ(4400, second.getContractedPower(1, 2));
    second.setContractedPower(2, 0, 15000.9);
    second.start();
    EXPECT_EQ(15000, second.getContractedPower(2, 0));
    EXPECT_EQ(4400, second.getContractedPower(1, 2));
}

// Records: the six totals go to the WATT snapshot when the load profile
// does not supply them (IEC off, or a ZESUL) and are left out otherwise;
// record periods follow the closings, the integration period and the store
// period.
TEST(HemunConfig, TotalsAndRecordPeriodsByIecAndVariant) {
    // IEC on without a password is IEC off: no profile supplies the totals.
    const struct {
        int variant;
        const char* config;
        size_t wattEntries;
        int aePeriod;
    } cases[] = {{0, "<access>1</access><downloadIEC>F</downloadIEC>", 6, 300},
                 {0, "<access>1</access><downloadIEC>T</downloadIEC>", 0, 0},
                 {1, "<access>1</access><downloadIEC>T</downloadIEC>", 6, 300},
                 {0, "<downloadIEC>T</downloadIEC>", 6, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.variant) + c.config);
        XmlDocument in;
        const std::string xml =
            std::string("<device><id>H1</id><name>Hemun</name><savePeriod>300</savePeriod>") + c.config +
            "</device>";
        ASSERT_TRUE(in.parse(xml.c_str()));
        XCDriverDeviceHEMUN device(c.variant);
        ASSERT_EQ(1, device.loadConfig(in.getRoot()));
        device.prepareStoreRecord();
        EXPECT_EQ(c.wattEntries, device.getWattSnapshot().size());
        bool totalInStd = false;
        for (const auto& entry : device.getStoreSnapshot())
            totalInStd = totalInStd || (entry.stdCode >= 890 && entry.stdCode <= 895);
        EXPECT_FALSE(totalInStd);
        const struct {
            const wchar_t* name;
            int seconds;
        } periods[] = {{L"AE", c.aePeriod}, {L"MDC1T1", 3600}, {L"VI1", 300}, {L"AEIEC", 0}, {L"C1", 300}};
        for (const auto& p : periods) {
            VariableInfo info;
            ASSERT_TRUE(
                device.getVariableInfoByHandle(XCDriver::makeHandle(device.getVariableCode(p.name)), info));
            EXPECT_EQ(p.seconds, info.storePeriodSeconds) << std::string(p.name, p.name + wcslen(p.name));
        }
    }
}

// ------------------------------------------------------------ downloads

int64_t g_hemunWallUs = 0;
int64_t hemunWall() {
    return g_hemunWallUs;
}
void setHemunNow(const XCDateTime& now) {
    g_hemunWallUs = static_cast<int64_t>(now.toUnixTime()) * 1000000;
    XCClock::setWallSource(&hemunWall);
}

XCDateTime hemunDate(int y, int mo, int d, int h = 0, int mi = 0) {
    return XCDateTime(y, mo, d, h, mi, 0, 0, 0);
}

std::string hemunTag(const XCDateTime& t) {
    return "[" + std::to_string(t.getYear()) + "," + std::to_string(t.getMonth()) + "," +
           std::to_string(t.getDay()) + "," + std::to_string(t.getHour()) + "," +
           std::to_string(t.getMinute()) + "]";
}

// Fifteen-minute intervals from `first` on: value k of interval i is
// 100 * (i + 1) + k, qualifier k is k.
std::string hemunCurveJson(const XCDateTime& first, int count) {
    std::string json = "[";
    for (int i = 0; i < count; ++i) {
        json += (i ? "," : "") + std::string("{\"end\":") +
                hemunTag(first + XCTimeSpan(0, 0, 15 * i, 0, 0, 0)) + ",\"values\":[";
        for (int k = 0; k < 8; ++k)
            json += (k ? "," : "") + std::to_string(100 * (i + 1) + k);
        json += "],\"q\":[0,1,2,3,4,5,6,7]}";
    }
    return json + "]";
}

std::string hemunClosing(int record, int tariff, int abs, const char* begin, const char* end) {
    return "{\"record\":" + std::to_string(record) + ",\"tariff\":" + std::to_string(tariff) + ",\"ae\":[" +
           std::to_string(abs) +
           ",30,1],\"ie\":[50,20,2],\"ce\":[10,5,3],\"md\":[12,[2024,2,10,12,15],4],\"exc\":[3,5],"
           "\"begin\":" +
           begin + ",\"end\":" + end + "}";
}

std::vector<std::string> hemunLines(const std::string& dump, const char* head) {
    std::vector<std::string> out;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(head, 0) == 0)
            out.push_back(line);
    return out;
}

// A record set that keeps the closing list (TCLW) of each row.
class HemunClosingRows : public HistoryRecordSet {
public:
    struct ListRow : HistoryRecordSet::Row {
        void setDouble(int, double) override {}
        void setValue(int, const XCValue& v) override { value = v; }
        const XCValueComplex* getComplex() const { return value.getComplex(); }
        XCValue value;
    };
    XCTimeSpan getRecordPeriod() const override { return period; }
    void setRecordPeriod(const XCTimeSpan& p) override { period = p; }
    std::vector<Requested> requestedVariables(XCDriver&) override { return {{1017, 0}}; }
    HistoryRecordSet::Row* findOrInsertRecord(const XCDateTime& t) override {
        return &rows[t.toUnixSeconds()];
    }
    XCTimeSpan period{1, 0, 0, 0, 0, 0};
    std::map<uint32_t, ListRow> rows;
};

class HemunFiles : public HemunMeter {
protected:
    void TearDown() override {
        XCClock::setWallSource(nullptr);
        HemunMeter::TearDown();
    }
    std::string monthFile(XCDriverDeviceHEMUN& device, int y, int mo, unsigned kind) {
        wchar_t path[512];
        device.getDataFilePath(path, 512, hemunDate(y, mo, 1), kind);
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
    // Profile downloads until the resume date reaches `last`.
    void downloadUntil(XCDriverDeviceHEMUN& device, const XCDateTime& last, int tries) {
        for (int i = 0; i < tries; ++i) {
            const XCDateTime& resume = device.getProfileSchedule().resumeFrom;
            if (resume.isValid() && last <= resume)
                return;
            if (device.isPremium())
                device.downloadCurve(&line);
            else
                device.downloadLoadProfile(&line);
        }
    }

    GojosSettings settings{"<devices/>", L"/data/"};
};

// The load profile of a HEMUN comes hour by hour into the WATT file of its
// month, unscaled, as the independent reader sees it; the first window of
// a device with no files starts two months back; a new driver (a restart)
// finds where to go on in the file and adds no record twice.
TEST_F(HemunFiles, LoadProfileIntoTheWattFileAndARestartAddsNoDuplicate) {
    const XCDateTime first = hemunDate(2024, 1, 1, 0, 15);
    startHemunMeter({"--model", kHemunModel, "--outputs", "2", "--period", "15", "--curve",
                     json("curve.json", hemunCurveJson(first, 40))});
    setHemunNow(hemunDate(2024, 3, 15, 0, 30));
    auto device = loadHemun(0, kHemunIec);
    // The first cycle identifies and runs the due profile download.
    ASSERT_EQ(2, hemunCycle(*device));
    EXPECT_NE(std::string::npos,
              meterLog().find("T 189 COT 6 RA 12 OBJ 09" + std::string("0000210118") + "0001210118"))
        << meterLog();
    EXPECT_EQ(hemunDate(2024, 1, 1, 1), device->getProfileSchedule().resumeFrom);
    EXPECT_TRUE(device->getProfileSchedule().flag);
    downloadUntil(*device, hemunDate(2024, 1, 1, 5), 20);
    device.reset();
    auto restarted = loadHemun(0, kHemunIec);
    ASSERT_TRUE(restarted->identify(&line, false));
    const XCDateTime last = first + XCTimeSpan(0, 0, 15 * 39, 0, 0, 0);
    downloadUntil(*restarted, last, 20);
    EXPECT_EQ(last, restarted->getProfileSchedule().resumeFrom);

    const std::string out = dump("std_file.py", monthFile(*restarted, 2024, 1, kWattKind));
    EXPECT_NE(std::string::npos, out.find("name DrvHEMUN\nversion Alpha\n")) << out;
    EXPECT_NE(std::string::npos, out.find("header 5136 900\n")) << out; // the integration period
    const std::vector<std::string> records = hemunLines(out, "record ");
    ASSERT_EQ(40u, records.size()) << out;
    // The six totals of the last interval, unscaled.
    EXPECT_NE(std::string::npos, records.back().find(" 4000.0 4001.0 4002.0 4003.0 4004.0 4005.0 "))
        << records.back();
}

// The ways a HEMUN profile window ends: a meter that only serves one
// interval per answer (request kind 19) is read with that layout; one that
// refuses both requests gives 2 and keeps the window; a transfer that
// breaks off before any interval keeps the window too (asked again from
// the same start), and one that breaks off later keeps what came.
TEST_F(HemunFiles, ProfileWindowOutcomes) {
    const std::string curve = json("curve.json", hemunCurveJson(hemunDate(2024, 1, 1, 0, 15), 3));
    const struct {
        const char* label;
        std::vector<std::string> options;
        int result;
        XCDateTime resume; // invalid: none yet, the window is asked again
        size_t records;
    } cases[] = {
        {"one interval per answer", {"--curve-variant", "122"}, 1, hemunDate(2024, 1, 1, 0, 45), 3},
        {"both requests refused", {"--curve-variant", "190"}, 2, XCDateTime(), 0},
        {"broken off at once", {"--curve-stop-after", "0"}, 1, XCDateTime(), 0},
        {"broken off after one answer",
         {"--curve-variant", "122", "--curve-stop-after", "1"},
         1,
         hemunDate(2024, 1, 1, 0, 15),
         1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> options = {"--model", kHemunModel, "--period", "15", "--curve", curve};
        options.insert(options.end(), c.options.begin(), c.options.end());
        startHemunMeter(options);
        setHemunNow(hemunDate(2024, 3, 15, 0, 30));
        auto device = loadHemun(0, kHemunIec);
        const std::string name = "Hemun" + std::to_string(++n);
        device->setName(std::wstring(name.begin(), name.end()).c_str());
        ASSERT_TRUE(device->identify(&line, false));
        EXPECT_EQ(c.result, device->downloadLoadProfile(&line)) << meterLog();
        EXPECT_EQ(c.resume, device->getProfileSchedule().resumeFrom) << meterLog();
        const std::string path = monthFile(*device, 2024, 1, kWattKind);
        if (c.records == 0)
            EXPECT_FALSE(std::filesystem::exists(path));
        else
            EXPECT_EQ(c.records, hemunLines(dump("std_file.py", path), "record ").size());
        if (c.records == 3) {
            EXPECT_NE(std::string::npos, meterLog().find("T 122 COT 6 RA 12 OBJ 0108")) << meterLog();
        }
        if (!c.resume.isValid()) {
            files.write("meter.log", "");
            device->downloadLoadProfile(&line);
            EXPECT_NE(std::string::npos,
                      meterLog().find("T 189 COT 6 RA 12 OBJ 09" + std::string("0000210118")))
                << meterLog();
        }
    }
}

// The ZESUL's curve: its TVF file holds a field per configured channel
// (the channel variable's store code), values scaled by the channel's
// kind, and the eight qualifiers; the record address is 11. A change of
// channels retires the device's TVF files once, to the first free
// "__delNN__" name; the same channels again touch nothing.
TEST_F(HemunFiles, ZesulCurveIntoTvfFilesRetiredOnAChannelChange) {
    const std::string curve = json("curve.json", hemunCurveJson(hemunDate(2024, 1, 1, 0, 15), 4));
    auto startZesul = [&](const char* channels) {
        startHemunMeter({"--model", kHemunModel, "--firmware", "7,1", "--period", "15", "--channels",
                         channels, "--curve", curve});
    };
    startZesul("1,2,0,7,0,0,0,0");
    setHemunNow(hemunDate(2024, 3, 15, 0, 30));
    auto device = loadHemun(1, kHemunIec);
    ASSERT_TRUE(device->identify(&line, false));
    device->downloadCurve(&line);
    EXPECT_NE(std::string::npos, meterLog().find("T 189 COT 6 RA 11 OBJ 09")) << meterLog();
    const std::string tvf = monthFile(*device, 2024, 1, kTvfKind);
    const std::string out = dump("tv_file.py", tvf);
    // Channels 1 and 2 (AEIEC, NAEIEC) and 7 (VI12IEC) as 8-byte doubles,
    // then the qualifiers.
    const std::vector<std::string> fields = hemunLines(out, "fields ");
    ASSERT_EQ(1u, fields.size()) << out;
    EXPECT_EQ(0u,
              fields[0].find("fields 1:8 2:8 7:8 3023:1 3024:1 3025:1 3026:1 3027:1 3028:1 3029:1 3030:1 "))
        << out;
    const std::vector<std::string> records = hemunLines(out, "record ");
    ASSERT_EQ(4u, records.size()) << out;
    // Interval 4: channel 1 is 400 x 0.01, channel 7 (the fourth value) 403 x 0.1.
    auto doubleHex = [](double v) {
        uint8_t b[8];
        std::memcpy(b, &v, 8);
        char text[17];
        for (int i = 0; i < 8; ++i)
            std::snprintf(text + 2 * i, 3, "%02x", b[i]);
        return std::string(text);
    };
    EXPECT_NE(std::string::npos, records[3].find("period=900")) << records[3];
    EXPECT_NE(std::string::npos, records[3].find(" 1:" + doubleHex(400 * 0.01) + " ")) << records[3];
    EXPECT_NE(std::string::npos, records[3].find(" 7:" + doubleHex(403 * 0.1) + " ")) << records[3];
    EXPECT_NE(std::string::npos, records[3].find(" 3030:07")) << records[3];

    // History of the curve, rows at the start of each interval: AEIEC the
    // consumption of channel 1, AEBIEC and AEEIEC its readings, VI12IEC
    // the value of channel 7.
    const uint32_t aeIec = 1086, aeBegin = 1117, aeEnd = 1123, vi12Iec = 1092;
    TestRecordSet rows({aeIec, aeBegin, aeEnd, vi12Iec});
    ASSERT_TRUE(device->queryHistory(rows, hemunDate(2024, 1, 1), hemunDate(2024, 1, 2)));
    ASSERT_EQ(4u, rows.rows.size());
    const TestRecordSet::TestRow* first = rows.row(hemunDate(2024, 1, 1, 0, 0));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0u, first->cells.count(0)); // no reading before the first
    EXPECT_NEAR(1.0, first->cells.at(2), 1e-9);
    const TestRecordSet::TestRow* second = rows.row(hemunDate(2024, 1, 1, 0, 15));
    ASSERT_NE(nullptr, second);
    EXPECT_NEAR(1.0, second->cells.at(0), 1e-9);
    EXPECT_NEAR(1.0, second->cells.at(1), 1e-9);
    EXPECT_NEAR(2.0, second->cells.at(2), 1e-9);
    EXPECT_NEAR(20.3, second->cells.at(3), 1e-9);

    const std::string folder = tvf.substr(0, tvf.rfind('/') + 1);
    const std::string name = tvf.substr(tvf.rfind('/') + 1);
    // The same channels: nothing moves.
    device.reset();
    device = loadHemun(1, kHemunIec);
    ASSERT_TRUE(device->identify(&line, false));
    EXPECT_TRUE(std::filesystem::exists(tvf));
    for (const char* channels : {"1,2,0,8,0,0,0,0", "1,2,0,9,0,0,0,0"}) {
        SCOPED_TRACE(channels);
        device.reset();
        startZesul(channels);
        device = loadHemun(1, kHemunIec);
        ASSERT_TRUE(device->identify(&line, false));
        EXPECT_FALSE(std::filesystem::exists(tvf));
        // A new file with the new layout.
        device->downloadCurve(&line);
        EXPECT_TRUE(std::filesystem::exists(tvf));
    }
    EXPECT_TRUE(std::filesystem::exists(folder + "__del00__" + name));
    EXPECT_TRUE(std::filesystem::exists(folder + "__del01__" + name));
    EXPECT_FALSE(std::filesystem::exists(folder + "__del02__" + name));
}

// The closings of the three contracts come into the CLW ("cwf") file of
// their begin month, 30 days at a time while far behind; the catching up
// ends at the present with a resume date just before today. A restart
// resumes after the last closing stored and adds none twice.
TEST_F(HemunFiles, ClosingsIntoTheCwfFileUpToThePresent) {
    const char* begin = "[2024,2,1,0,0]";
    const char* end = "[2024,3,1,0,0]";
    startHemunMeter({"--model", kHemunModel, "--bills",
                     json("bills.json", "[" + hemunClosing(134, 20, 100, begin, end) + "," +
                                            hemunClosing(134, 21, 60, begin, end) + "," +
                                            hemunClosing(135, 23, 7000, begin, end) + "]")});
    setHemunNow(hemunDate(2024, 3, 15, 0, 30));
    auto device = loadHemun(0, kHemunIec);
    ASSERT_TRUE(device->identify(&line, false));
    int runs = 0;
    while (runs < 60 && device->downloadClosings(&line) != 2)
        ++runs;
    EXPECT_GT(60, runs);
    EXPECT_EQ(hemunDate(2024, 3, 14, 23, 55), device->getClosingSchedule().resumeFrom);
    const std::string path = monthFile(*device, 2024, 2, kClwKind);
    EXPECT_EQ(".cwf", path.substr(path.size() - 4));
    std::string out = dump("clw_file.py", path);
    EXPECT_NE(std::string::npos, out.find("name DrvHEMUN\nversion Alpha\n")) << out;
    ASSERT_EQ(3u, hemunLines(out, "record ").size()) << out;

    // History: the begin reading of contract 2, tariff 3 only in its own
    // closing; the whole of contract 1; one TCLW row with both contracts.
    const uint32_t aeBeginC2T3 = 261 + 180 + 10 + 2, aeBeginC1T3 = 261 + 180 + 2, aeAbsC1Tot = 261 + 9;
    TestRecordSet rows({aeBeginC2T3, aeBeginC1T3, aeAbsC1Tot});
    ASSERT_TRUE(device->queryHistory(rows, hemunDate(2024, 2, 1), hemunDate(2024, 3, 1)));
    ASSERT_EQ(1u, rows.rows.size());
    const TestRecordSet::TestRow* row = rows.row(hemunDate(2024, 2, 1));
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(6970, row->cells.at(0));
    EXPECT_EQ(0u, row->cells.count(1));
    EXPECT_EQ(100, row->cells.at(2));
    HemunClosingRows list;
    ASSERT_TRUE(device->queryHistory(list, hemunDate(2024, 2, 1), hemunDate(2024, 3, 1)));
    ASSERT_EQ(1u, list.rows.size());
    const auto* clw = dynamic_cast<const XCValueComplexCLW*>(list.rows.begin()->second.getComplex());
    ASSERT_NE(nullptr, clw);
    ASSERT_EQ(3u, clw->closings.size());
    EXPECT_EQ(1, clw->closings[0].contract);
    EXPECT_EQ(2, clw->closings[2].contract);
    EXPECT_EQ(3, clw->closings[2].period);

    device.reset();
    auto restarted = loadHemun(0, kHemunIec);
    ASSERT_TRUE(restarted->identify(&line, false));
    files.write("meter.log", "");
    runs = 0;
    while (runs < 30 && restarted->downloadClosings(&line) != 2)
        ++runs;
    EXPECT_GT(30, runs);
    // The first window starts at the end of the last closing stored.
    const std::string log = meterLog();
    EXPECT_EQ(log.find("T 134 "), log.find("T 134 COT 6 RA 134 OBJ 0000a10318")) << log;
    out = dump("clw_file.py", path);
    EXPECT_EQ(3u, hemunLines(out, "record ").size()) << out;
}

// History from month files written by the independent writer: WATT
// records of fifteen minutes give AE as consumptions (across the wrap at
// 10^9, none for a counter that went back), MD per hour and its squared
// excess over the contracted power (REXCC1T1); STD records give API as the
// sum of its phases. Contracted powers requested alone read no file.
TEST(HemunHistory, ConsumptionDemandExcessAndPhaseSums) {
    DataFolder data;
    XmlDocument config;
    config.parse("<device><id>H1</id><name>Hemun</name><driver>HEMUN</driver><stNum>1</stNum>"
                 "<savePeriod>900</savePeriod><contractedPowersC1T1>15000</contractedPowersC1T1></device>");
    XCDriverDeviceHEMUN device(0);
    ASSERT_EQ(1, device.loadConfig(config.getRoot()));
    auto storeCode = [&device](const wchar_t* name) {
        const XCVSStoreInfo* info = device.findVariable(name)->getStoreInfo();
        return static_cast<unsigned>(info->getStoreCode());
    };
    // The header items the driver writes into its own files.
    const char* const wattHeader = "[[20780,2000],[20790,900],[8584,1],[20802,3]]";
    const char* const stdHeader = "[[20780,2000],[20790,900],[8512,-1],[8513,-3],[8584,1],[8585,-3]]";
    auto writeFile = [&](unsigned kind, const std::vector<unsigned>& codes,
                         const std::vector<std::pair<XCDateTime, std::vector<double>>>& records) {
        wchar_t path[1024];
        device.getDataFilePath(path, 1024, hemunDate(2024, 2, 1), kind);
        XCString narrow;
        wideToUtf8(narrow, XCWString(path));
        const std::string host = XCHostPath::map(narrow.data());
        std::filesystem::create_directories(host.substr(0, host.rfind('/')));
        std::string json = std::string("{\"name\":\"DrvHEMUN\",\"version\":\"Alpha\",\"header\":") +
                           (kind == kWattKind ? wattHeader : stdHeader) + ",\"records\":{\"codes\":[4409";
        for (unsigned code : codes)
            json += "," + std::to_string(0x7000u | code);
        json += "],\"rows\":[";
        for (size_t i = 0; i < records.size(); ++i) {
            json += (i ? ",[" : "[") + std::to_string(static_cast<unsigned long>(
                                           packTimestamp(records[i].first.toUnixTime(), 2000)));
            for (double v : records[i].second)
                json += "," + std::to_string(v);
            json += "]";
        }
        ProgramResult r =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", host}, json + "]}}");
        ASSERT_EQ(0, r.exitCode) << r.output;
    };
    auto at = [](int minutes) { return hemunDate(2024, 2, 1) + XCTimeSpan(0, 0, minutes, 0, 0, 0); };
    typedef std::pair<XCDateTime, std::vector<double>> HemunRecord;
    writeFile(kWattKind, {storeCode(L"AE")},
              {HemunRecord{at(15), {999999990.0}}, HemunRecord{at(30), {5.0}}, HemunRecord{at(45), {7.5}},
               HemunRecord{at(60), {12.0}}, HemunRecord{at(75), {500.0}}, HemunRecord{at(90), {400.0}}});
    writeFile(kStdKind, {storeCode(L"API1"), storeCode(L"API2"), storeCode(L"API3")},
              {HemunRecord{at(15), {1.5, 2.0, 3.0}}, HemunRecord{at(30), {4.0, 5.0, 6.0}}});

    const uint32_t AE = 44, MD = 250, REXCC1T1 = 1045, API = 13, CPWC1T1 = 1018, API1 = 10, API2 = 11,
                   API3 = 12;
    TestRecordSet rows({AE, MD, REXCC1T1, API, CPWC1T1, API1, API2, API3});
    ASSERT_TRUE(device.queryHistory(rows, hemunDate(2024, 2, 1), hemunDate(2024, 2, 2)));
    const double none = -1;
    const struct {
        int minute; // of the row (the start of its period)
        double ae, md, excess, api;
    } cases[] = {
        {0, none, none, none, 6.5}, // no reading before the first
        {15, 15, 60, 45 * 45, 15},  // the wrap; API the sum of its phases
        {30, 2.5, 10, none, none},  // 2.5 in a quarter of an hour
        {45, 4.5, 18, 9, none},     // 18 against 15 contracted
        {60, 488, 1952, 1937 * 1937, none},
        {75, none, none, none, none}, // the counter went back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minute);
        const TestRecordSet::TestRow* row = rows.row(at(c.minute));
        ASSERT_NE(nullptr, row);
        const double expected[3] = {c.ae, c.md, c.excess};
        for (int cell = 0; cell < 3; ++cell) {
            auto it = row->cells.find(cell);
            EXPECT_EQ(expected[cell], it == row->cells.end() ? none : it->second) << "cell " << cell;
        }
        // API in the scale of its phases as the file gives them back.
        if (c.api == none) {
            EXPECT_EQ(0u, row->cells.count(3));
        } else {
            ASSERT_EQ(1u, row->cells.count(3));
            EXPECT_NE(0, row->cells.at(5));
            EXPECT_DOUBLE_EQ(row->cells.at(5) + row->cells.at(6) + row->cells.at(7), row->cells.at(3));
            EXPECT_DOUBLE_EQ(c.api, row->cells.at(3) / row->cells.at(5) * (c.minute == 0 ? 1.5 : 4));
        }
        EXPECT_EQ(15000, row->cells.at(4));
    }
    TestRecordSet powers({CPWC1T1});
    EXPECT_FALSE(device.queryHistory(powers, hemunDate(2024, 2, 1), hemunDate(2024, 2, 2)));
    EXPECT_TRUE(powers.rows.empty());
}

// ------------------------------------------------------------ set-up

std::string hemunText(XmlNode* root, const wchar_t* path) {
    XCWString text;
    if (root != nullptr)
        root->getChildText(text, path, L"?");
    XCString narrow;
    wideToUtf8(narrow, text);
    return narrow.data();
}

size_t hemunChildren(XmlNode* root, const wchar_t* path) {
    XmlNode* node = root != nullptr ? root->findNode(path) : nullptr;
    return node == nullptr ? 99
                           : static_cast<size_t>(std::distance(node->childrenBegin(), node->childrenEnd()));
}

// Without IEC the set-up document holds the identity and the transformer
// ratios read over Modbus, empty outputs and coordinates, and nothing is
// asked over IEC.
TEST_F(HemunMeter, SetupReadWithoutIecAsksOnlyModbus) {
    startHemunMeter({"--model", kHemunModel, "--outputs", "2"});
    auto device = loadHemun(0, "");
    XmlDocument document;
    ASSERT_EQ(0, device->deviceRequest(&line, 1, nullptr, &document));
    XmlNode* root = document.getRoot();
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(XCWString(L"deviceCfg"), root->getName());
    EXPECT_EQ("1234567", hemunText(root, L"information/serial"));
    EXPECT_EQ("5491.9", hemunText(root, L"information/version")); // register 769 / 10
    EXPECT_EQ("220000.0", hemunText(root, L"transformationRelation/primaryVoltage"));
    EXPECT_EQ("5.0", hemunText(root, L"transformationRelation/secondaryCurrent"));
    EXPECT_EQ(0u, hemunChildren(root, L"geographicCoordenates"));
    EXPECT_EQ(0u, hemunChildren(root, L"outputsConfig"));
    EXPECT_EQ(std::string::npos, meterLog().find("T ")) << meterLog();
}

// Writing the outputs and the geographic data, then reading them back from
// the meter: the entry after a function-101 output keeps its place, a
// manoeuvre at 23:59 in mode 3 and the thresholds of function 112 come back,
// and a latitude of 40 degrees 25 minutes south is sent as -2425.
TEST_F(HemunMeter, SetupWrittenAndReadBackOverIec) {
    startHemunMeter({"--model", kHemunModel, "--outputs", "2", "--firmware", "6,2,9", "--geo", "0,0,0"});
    auto device = loadHemun(0, kHemunIec);
    ASSERT_TRUE(device->identify(&line, false));
    XmlDocument in;
    ASSERT_TRUE(in.parse(
        "<deviceCfg><outputsConfig><change>T</change>"
        "<output><numberOuptut>1</numberOuptut><function>101</function></output>"
        "<output><numberOuptut>2</numberOuptut><function>6</function><contrato>2</contrato><tarifa>3</tarifa>"
        "</output><output><numberOuptut>3</numberOuptut><function>106</function><maniobras><maniobra>"
        "<minutos>59</minutos><horas>23</horas><modeCode>3</modeCode><desplazamientoCode>-1</"
        "desplazamientoCode>"
        "<tipoDiaCode>2</tipoDiaCode><estadoCode>1</estadoCode></maniobra></maniobras><specialDays>"
        "<specialDay><dia>25</dia><mes>12</mes></specialDay></specialDays></output>"
        "<output><numberOuptut>4</numberOuptut><function>112</function><lowThreshold>1.5</lowThreshold>"
        "<highThreshold>2.25</highThreshold><segundosValidacion>60000</segundosValidacion></output>"
        "</outputsConfig><geographicCoordenates><change>T</change><derivaGMT>60</derivaGMT>"
        "<latitud><referencia>S</referencia><grados>40</grados><minutos>25</minutos></latitud>"
        "<longitud><referencia>E</referencia><grados>3</grados><minutos>7</minutos></longitud>"
        "</geographicCoordenates></deviceCfg>"));
    files.write("meter.log", "");
    ASSERT_EQ(0, device->deviceRequest(&line, 2, nullptr, &in));
    const std::string log = meterLog();
    // Output 1: function 101 and ten zero bytes; output 2 follows at once.
    EXPECT_NE(std::string::npos, log.find("T 237 COT 6 RA 0 OBJ 0165" + std::string(20, '0') + "0206020300"))
        << log;
    EXPECT_NE(std::string::npos, log.find("T 249 COT 6 RA 0 OBJ 343c003587f6bb00")) << log;

    XmlDocument out;
    ASSERT_EQ(0, device->deviceRequest(&line, 1, nullptr, &out));
    XmlNode* root = out.getRoot();
    EXPECT_EQ(4, device->getOutputCount());
    EXPECT_EQ("6.2.9", hemunText(root, L"information/version"));
    EXPECT_EQ("3", hemunText(root, L"outputsConfig/output?numberOuptut=2?/tarifa"));
    const struct {
        const wchar_t* path;
        const char* text;
    } expected[] = {
        {L"outputsConfig/output?numberOuptut=3?/maniobras/maniobra/horas", "23"},
        {L"outputsConfig/output?numberOuptut=3?/maniobras/maniobra/minutos", "59"},
        {L"outputsConfig/output?numberOuptut=3?/maniobras/maniobra/tipoDiaCode", "2"},
        {L"outputsConfig/output?numberOuptut=3?/maniobras/maniobra/estadoCode", "1"},
        {L"outputsConfig/output?numberOuptut=3?/specialDays/specialDay/mes", "12"},
        {L"outputsConfig/output?numberOuptut=4?/lowThreshold", "1.500"},
        {L"outputsConfig/output?numberOuptut=4?/highThreshold", "2.250"},
        {L"outputsConfig/output?numberOuptut=4?/segundosValidacion", "60000"},
        {L"geographicCoordenates/derivaGMT", "60"},
        {L"geographicCoordenates/latitud/referencia", "S"},
        {L"geographicCoordenates/latitud/grados", "40"},
        {L"geographicCoordenates/latitud/minutos", "25"},
        {L"geographicCoordenates/longitud/referencia", "E"},
        {L"geographicCoordenates/longitud/minutos", "7"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(e.text, hemunText(root, e.path)) << std::string(e.path, e.path + wcslen(e.path));
}

// What a write gives back: a manoeuvre time that modes 0 to 2 cannot hold
// is refused before anything is sent, a meter that refuses the outputs
// (cause 14) or the geographic data gives 4224, and a session is closed
// whatever happened.
TEST_F(HemunMeter, SetupWriteRefusals) {
    const std::string manoeuvre =
        "<outputsConfig><change>T</change><output><numberOuptut>1</numberOuptut>"
        "<function>106</function><maniobras><maniobra><minutos>59</minutos><horas>23"
        "</horas><modeCode>1</modeCode></maniobra></maniobras></output></outputsConfig>";
    const std::string outputs = "<outputsConfig><change>T</change><output><numberOuptut>1</numberOuptut>"
                                "<function>5</function></output></outputsConfig>";
    const std::string geo = "<geographicCoordenates><change>T</change><derivaGMT>0</derivaGMT>"
                            "</geographicCoordenates>";
    const struct {
        const char* label;
        std::string document;
        std::vector<std::string> options;
        int result;
        const char* sent; // the write request that must (or, with result 4608, must not) be in the log
    } cases[] = {
        {"23:59 in mode 1", manoeuvre, {}, XCDriverDeviceHEMUN::REQUEST_BAD_DOCUMENT, "T 237"},
        {"outputs refused", outputs, {"--refuse-outputs"}, 4224, "T 237"},
        {"geographic data refused", geo, {"--refuse-geo"}, 4224, "T 249"},
        {"nothing marked as changed", "<outputsConfig><change>F</change></outputsConfig>", {}, 0, "T 23"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> options = {"--model", kHemunModel};
        options.insert(options.end(), c.options.begin(), c.options.end());
        startHemunMeter(options);
        auto device = loadHemun(0, kHemunIec);
        XmlDocument in;
        ASSERT_TRUE(in.parse(("<deviceCfg>" + c.document + "</deviceCfg>").c_str()));
        EXPECT_EQ(c.result, device->deviceRequest(&line, 2, nullptr, &in));
        const std::string log = meterLog();
        const bool sent = c.result != XCDriverDeviceHEMUN::REQUEST_BAD_DOCUMENT && c.result != 0;
        EXPECT_EQ(sent, log.find(c.sent) != std::string::npos) << log;
        EXPECT_EQ(hemunCount(log, "T 183 "), hemunCount(log, "T 187 ")) << log;
    }
}

} // namespace
