// The HEMUN billing meter and its ZESUL variant against the meter simulator
// of tests/peers (iec_meter.py, answering Modbus RTU and the IEC link layer
// on one socat pty pair): identification over both protocols, the poll
// cycle and its four-quadrant split, the end-of-cycle IEC session, the
// contracted powers with a request's own link values, and the
// configuration keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../lines/LinePeers.h"
#include "drivers/energy_meters/XCDriverDeviceHEMUN.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVSVariable.h"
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
    EXPECT_NE(std::string::npos, cycle.find("MB F4 R2326 N12\nMB F4 R2344 N2\nMB F4 R787 N1\nMB F4 R32 N1\n"
                                            "MB F4 R256 N8\nT 183 COT 6 RA 0 OBJ \nT 103 COT 5 RA 0 OBJ \n"
                                            "T 187 COT 6 RA 0 OBJ \n"))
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

} // namespace
