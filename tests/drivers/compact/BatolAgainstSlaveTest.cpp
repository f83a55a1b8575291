#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "BatolSlaveFixture.h"
#include "drivers/compact/XCDriverDeviceBATOL.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "foundation/sys/PasswordScrambling.h"
#include "foundation/sys/WidePath.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"

// The BATOL analyser polled against a pymodbus slave holding a BATOL
// fixture on a pty pair; the slave's request log shows what went on the
// wire, the independent STD reader what was stored.

namespace {

XCValue batolNumber(double number) {
    XCValue value;
    value.setDouble(number);
    return value;
}

std::vector<std::string> batolReads(std::initializer_list<const char*> steps) {
    std::vector<std::string> out;
    for (const char* s : steps)
        out.push_back(std::string("fc ") + s);
    return out;
}

// Identification: serial, firmware number, identification coils, demand
// source; then the model name (version text and firmware number).
const std::vector<std::string> kBatolIdentification =
    batolReads({"4 addr 10000 count 2", "4 addr 1400 count 3", "1 addr 10000 count 96", "4 addr 1250 count 2",
                "4 addr 1400 count 3", "4 addr 1400 count 3"});

// A cycle of the new map with a fixed window and a firmware below 200.
const std::vector<std::string> kBatolNewCycle =
    batolReads({"4 addr 0 count 40", "4 addr 40 count 34", "4 addr 82 count 8", "4 addr 132 count 40",
                "4 addr 172 count 34", "4 addr 214 count 8", "4 addr 256 count 40", "4 addr 296 count 34",
                "4 addr 338 count 8", "4 addr 60 count 6", "4 addr 94 count 30", "4 addr 68 count 2",
                "4 addr 104 count 28", "4 addr 5010 count 4", "1 addr 0 count 5", "4 addr 5000 count 1"});
const std::vector<std::string> kBatolApparentSteps =
    batolReads({"4 addr 392 count 6", "4 addr 410 count 6", "4 addr 428 count 6"});
// A cycle of the old map with a fixed window.
const std::vector<std::string> kBatolOldCycle =
    batolReads({"4 addr 30000 count 28", "4 addr 30072 count 28", "4 addr 30100 count 26",
                "4 addr 30028 count 22", "4 addr 30050 count 22", "4 addr 30026 count 2",
                "4 addr 30044 count 28", "1 addr 0 count 5", "4 addr 5000 count 1"});

class BatolAgainstSlave : public ::testing::Test {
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
    void startSlave(const BatolFixture& fixture, const std::vector<std::string>& extra = {}) {
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu", pty.slaveEnd()};
        for (const std::string& a : fixture.args(log))
            args.push_back(a);
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    // A driver made by the registered factory, configured as the daemon
    // configures it.
    std::unique_ptr<XCDriverDeviceBATOL> makeDriver(const wchar_t* window = nullptr) {
        const DriverTypeRegistration* registration = modelRegistry().byName("BATOL");
        EXPECT_TRUE(registration && registration->device.create);
        std::unique_ptr<XCDriverDeviceBATOL> d(
            dynamic_cast<XCDriverDeviceBATOL*>(registration->device.create(registration->device.variant)));
        EXPECT_TRUE(d);
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"B1");
        e->setChildText(L"name", L"BATOL1");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"10");
        if (window)
            e->setChildText(L"mdWindow", window);
        EXPECT_EQ(1, d->loadConfig(e));
        d->start();
        return d;
    }
    int cycle(XCDriverDeviceBATOL& d) {
        int calls = 1;
        while (calls < 60 && d.pollStep(&line) == 1)
            ++calls;
        return calls;
    }
    std::vector<std::string> requests(const char* prefix = "") {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if ((l.compare(0, 3, "fc ") == 0 || l.compare(0, 4, "set ") == 0) &&
                l.compare(0, std::char_traits<char>::length(prefix), prefix) == 0)
                out.push_back(l);
        return out;
    }
    std::vector<std::string> writes() { return requests("set "); }
    std::vector<std::string> reads() { return requests("fc "); }
    double value(XCDriverDeviceBATOL& d, const wchar_t* name) {
        double v = -1;
        XCVSVariable* var = d.findVariable(name);
        EXPECT_TRUE(var) << "no variable";
        if (var)
            var->getValueDouble(v);
        return v;
    }
    bool enabled(XCDriverDeviceBATOL& d, const wchar_t* name) {
        XCVSVariable* var = d.findVariable(name);
        EXPECT_TRUE(var) << "no variable";
        return var && var->getEnabled();
    }
    // The month file of a time, on the host.
    std::string monthFile(XCDriverDeviceBATOL& d, const XCDateTime& time) {
        wchar_t path[1024];
        d.getDataFilePath(path, 1024, time, 0);
        std::string host;
        EXPECT_TRUE(widePathToHost(XCWString(path), host));
        return host;
    }
    static std::string dump(const std::string& path) {
        ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", path});
        return r.exitCode == 0 ? r.output : "";
    }
    static std::string text(const XmlDocument& doc, const wchar_t* path) {
        XCWString t;
        doc.getRoot()->getChildText(t, path, L"(none)");
        XCString narrow;
        wideToUtf8(narrow, t);
        return narrow.data();
    }

    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
};

} // namespace

// The version text chooses the register map: 1.04 the old map, 1.05 the
// new map without distortion and per-phase apparent powers, 2.00 all of
// it. Each cycle ends with status 1 and a reading time, and the record at
// the next store time lands in a "DrvBATOL" file.
TEST_F(BatolAgainstSlave, TheVersionChoosesTheRegisterMap) {
    const struct {
        const char* version;
        int firmware;
        std::vector<std::string> cycle;
        bool perPhase;
        bool distortion;
    } cases[] = {
        {"1.04  ", 104, kBatolOldCycle, false, false},
        {"1.05  ", 105, kBatolNewCycle, true, false},
        {"2.00  ", 200, kBatolNewCycle, true, true},
    };
    for (const auto& c : cases) {
        BatolFixture fixture;
        fixture.version = c.version;
        startSlave(fixture);
        auto d = makeDriver();
        cycle(*d);
        ASSERT_EQ(1, d->getStatus()) << c.version;
        EXPECT_EQ(c.firmware, d->getFirmwareNumber());
        std::vector<std::string> expected = kBatolIdentification;
        expected.insert(expected.end(), c.cycle.begin(), c.cycle.end());
        if (c.distortion)
            expected.insert(expected.end(), kBatolApparentSteps.begin(), kBatolApparentSteps.end());
        EXPECT_EQ(expected, reads()) << c.version;
        EXPECT_TRUE(d->hasNewData());
        XCVSVariable* readingTime = d->findVariable(L"VDTTM");
        ASSERT_TRUE(readingTime);
        EXPECT_NE(0, readingTime->getValueStatus()) << c.version;
        EXPECT_TRUE(XCWString(d->getType()).equals(L"BATOL"));

        // Measures every map has.
        EXPECT_NEAR(232.0, value(*d, L"VI"), 1e-9) << c.version;
        EXPECT_NEAR(401.0, value(*d, L"VI123"), 1e-9) << c.version;
        EXPECT_NEAR(15.0, value(*d, L"AI"), 1e-9) << c.version;
        EXPECT_NEAR(5.0, value(*d, L"AI2"), 1e-9) << c.version;
        EXPECT_NEAR(50.0, value(*d, L"HZI"), 1e-9) << c.version;
        EXPECT_NEAR(2.0, value(*d, L"API"), 1e-9) << c.version;
        EXPECT_DOUBLE_EQ(0.0, value(*d, L"NAPI")) << c.version;
        EXPECT_NEAR(0.95, value(*d, L"PFI"), 1e-9) << c.version;
        EXPECT_NEAR(0.97, value(*d, L"COSI"), 1e-9) << c.version;
        // Energies of both tariffs and their sum.
        EXPECT_NEAR(12.345, value(*d, L"AET1"), 1e-9) << c.version;
        EXPECT_NEAR(100.0, value(*d, L"AET2"), 1e-9) << c.version;
        EXPECT_NEAR(112.345, value(*d, L"AE"), 1e-9) << c.version;
        EXPECT_NEAR(18.0, value(*d, L"NAE"), 1e-9) << c.version;
        EXPECT_NEAR(24.0, value(*d, L"NVAE"), 1e-9) << c.version;
        // Cost block, demand, output and tariff.
        EXPECT_NEAR(3600.0, value(*d, L"TIMET1"), 1e-9) << c.version;
        EXPECT_NEAR(4.5, value(*d, L"COSTT2"), 1e-9) << c.version;
        EXPECT_NEAR(3.0, value(*d, L"KGCO2T2"), 1e-9) << c.version;
        EXPECT_NEAR(1.5, value(*d, L"MDI"), 1e-9) << c.version;
        EXPECT_DOUBLE_EQ(1.0, value(*d, L"DO1")) << c.version;
        EXPECT_DOUBLE_EQ(1.0, value(*d, L"ACTIVETARIFF")) << c.version;
        // What the map decides.
        EXPECT_EQ(c.perPhase, enabled(*d, L"VI1")) << c.version;
        EXPECT_EQ(c.perPhase, enabled(*d, L"NAPMX2")) << c.version;
        EXPECT_EQ(c.perPhase, enabled(*d, L"RCOSTT2")) << c.version;
        EXPECT_EQ(c.distortion, enabled(*d, L"DVI1")) << c.version;
        EXPECT_EQ(c.distortion, enabled(*d, L"VAMN3")) << c.version;
        if (c.perPhase) {
            EXPECT_NEAR(231.0, value(*d, L"VI1"), 1e-9) << c.version;
            EXPECT_NEAR(0.4, value(*d, L"RCOSTT2"), 1e-9) << c.version;
        }
        if (c.distortion) {
            EXPECT_NEAR(2.3, value(*d, L"DAI3"), 1e-9);
            EXPECT_NEAR(2.3, value(*d, L"VAMX2"), 1e-9);
            EXPECT_NEAR(3.2, value(*d, L"VAMN3"), 1e-9);
        }

        const XCDateTime due = d->getNextStoreTime();
        d->onStoreTick(due);
        const std::string file = monthFile(*d, due);
        const std::string stored = dump(file);
        EXPECT_NE(std::string::npos, stored.find("name DrvBATOL\n")) << stored;
        EXPECT_NE(std::string::npos, stored.find("version Alpha\n")) << stored;
        // 320 -1, 321 -3, 392 1, 393 -3, 391 the demand kind (12 for
        // the active power), 495 -2 and the period 10 s.
        for (const char* item :
             {"header 2140 -1\n", "header 2141 -3\n", "header 2188 1\n", "header 2189 -3\n",
              "header 5187 12\n", "header 21ef -2\n", "header 5136 10\n"})
            EXPECT_NE(std::string::npos, stored.find(item)) << c.version << " " << item << stored;
        EXPECT_NE(std::string::npos, stored.find("record ")) << stored.substr(0, 400);
        std::remove(file.c_str());
    }
}

// Signed powers split by the side of their phase's active power, reactive
// power by its own sign into inductive and capacitive; maxima and minima
// resolved pairwise (-5 kW and -20 kW give NAPMX 20 and NAPMN 5); a maxima
// block without maxima leaves them and the cycle goes on.
TEST_F(BatolAgainstSlave, SignsAndExtremes) {
    startSlave(BatolFixture());
    auto d = makeDriver();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    const struct {
        const wchar_t* name;
        double expected;
    } cells[] = {
        {L"API1", 1.0},   {L"NAPI1", 0.0},  {L"NAPI2", 2.0}, {L"API2", 0.0},    {L"IPI1", 0.2},
        {L"CPI1", 0.0},   {L"NCPI2", 0.1},  {L"CPI2", 0.0},  {L"NIPI2", 0.0},   {L"PFI1", 0.96},
        {L"NPFI2", -0.9}, {L"PFI2", 0.0},   {L"IPI", 0.6},   {L"CPI", 0.3},     {L"VAI", 7.2},
        {L"NAPMX", 20.0}, {L"NAPMN", 5.0},  {L"APMX", 0.0},  {L"APMX1", 5.0},   {L"APMN1", 1.0},
        {L"NVAMX", 7.2},  {L"NPFMX", 0.95}, {L"PFMX", 0.0},  {L"NCOSMN", 0.97},
    };
    for (const auto& c : cells)
        EXPECT_NEAR(c.expected, value(*d, c.name), 1e-9) << XCString(c.name).data();

    BatolFixture none;
    none.noMaxima = true;
    startSlave(none);
    auto early = makeDriver();
    cycle(*early);
    EXPECT_EQ(1, early->getStatus());
    const std::vector<std::string> all = reads();
    auto read = [&all](const char* step) {
        return std::find(all.begin(), all.end(), std::string("fc ") + step) != all.end();
    };
    EXPECT_TRUE(read("4 addr 132 count 40"));
    EXPECT_FALSE(read("4 addr 172 count 34"));
    EXPECT_TRUE(read("4 addr 256 count 40"));
    EXPECT_EQ(0, early->findVariable(L"VMX")->getValueStatus());
    EXPECT_NE(0, early->findVariable(L"VMN")->getValueStatus());
}

// The demand source of register 1250: 20 names no quantity, so the demand
// variables are disabled and item 391 is left out of the header. The fixed
// window does not read the device's demand maximum (step 5); the sliding
// one does. After a record the next poll first resets the maxima and
// minima (coil 2102) and, sliding with a demand, the demand (coil 2104).
TEST_F(BatolAgainstSlave, DemandWindowsAndTheResetsAfterARecord) {
    const struct {
        const wchar_t* window;
        unsigned source;
        bool demand;
        std::vector<std::string> resets;
    } cases[] = {
        {L"Fixed", 16, true, {"set 5 addr 2102 values 1"}},
        {L"Slicing", 16, true, {"set 5 addr 2102 values 1", "set 5 addr 2104 values 1"}},
        {L"Slicing", 20, false, {"set 5 addr 2102 values 1"}},
        {L"Fixed", 34, true, {"set 5 addr 2102 values 1"}},
    };
    for (const auto& c : cases) {
        const std::string what = XCString(c.window).data() + std::string(" ") + std::to_string(c.source);
        BatolFixture fixture;
        fixture.demandSource = c.source;
        fixture.version = "1.05  ";
        startSlave(fixture);
        auto d = makeDriver(c.window);
        cycle(*d);
        ASSERT_EQ(1, d->getStatus()) << what;
        std::vector<std::string> expected = kBatolIdentification;
        expected.insert(expected.end(), kBatolNewCycle.begin(), kBatolNewCycle.end());
        if (XCWString(c.window).equals(L"Slicing"))
            expected.insert(expected.begin() + static_cast<long>(kBatolIdentification.size()) + 12,
                            "fc 4 addr 200 count 2");
        EXPECT_EQ(expected, reads()) << what;
        for (const wchar_t* name : {L"MDI", L"NMDI", L"MDMX", L"NMDMX"})
            EXPECT_EQ(c.demand, enabled(*d, name)) << what;
        const XCDateTime due = d->getNextStoreTime();
        d->onStoreTick(due);
        // Fixed: the held instantaneous demand at the store time; sliding:
        // the device's maximum.
        if (c.demand) {
            EXPECT_NEAR(XCWString(c.window).equals(L"Fixed") ? 1.5 : 2.5, value(*d, L"MDMX"), 1e-9) << what;
        }
        const std::string file = monthFile(*d, due);
        const std::string stored = dump(file);
        EXPECT_EQ(c.demand, stored.find("header 5187 ") != std::string::npos) << what << stored;
        if (c.demand) {
            EXPECT_NE(std::string::npos,
                      stored.find(c.source == 34 ? "header 5187 45\n" : "header 5187 12\n"));
        }

        std::remove(log.c_str());
        d->pollStep(&line);
        EXPECT_EQ(c.resets, writes()) << what;
        const std::vector<std::string> sent = reads();
        ASSERT_EQ(c.resets.size() + 1, sent.size()) << what << " " << ::testing::PrintToString(sent);
        EXPECT_EQ("fc 4 addr 0 count 40", sent.back()) << what;
        std::remove(file.c_str());
    }
}

// "mdWindow" is kept in the driver configuration: "Fixed" by default,
// "Slicing" for the sliding window, written back as read.
TEST_F(BatolAgainstSlave, DemandWindowInTheConfiguration) {
    for (const wchar_t* window : {L"Fixed", L"Slicing"}) {
        auto d = makeDriver(window);
        EXPECT_EQ(XCWString(window).equals(L"Fixed") ? 1 : 0, d->getDemandWindow());
        XmlDocument saved;
        XmlNode* e = saved.createRoot(L"driver");
        d->saveConfig(e);
        XCWString text;
        e->getChildText(text, L"mdWindow", L"");
        EXPECT_TRUE(text.equals(window));
        auto again = makeDriver();
        again->loadConfig(e);
        EXPECT_EQ(d->getDemandWindow(), again->getDemandWindow());
    }
    EXPECT_EQ(1, makeDriver()->getDemandWindow());
}

// Forced values: the ratios in thousandths, rounded (0.7 is 700, not the
// 699 of a truncation), written as one block with the values just read;
// the output on coil 0, the tariff in register 5000. A write the device
// does not take keeps the forced value.
TEST_F(BatolAgainstSlave, ForcedValues) {
    startSlave(BatolFixture());
    auto d = makeDriver();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    const struct {
        const wchar_t* name;
        double forced;
        std::vector<std::string> written;
    } cases[] = {
        {L"RCOSTT2", 0.15, {"set 16 addr 5010 values 100,200,300,150"}},
        {L"RCOSTT2", 0.7, {"set 16 addr 5010 values 100,200,300,700"}},
        {L"RKGCO2T1", 0.29, {"set 16 addr 5010 values 290,200,300,400"}},
        {L"DO1", 0, {"set 5 addr 0 values 0"}},
        {L"ACTIVETARIFF", 1, {"set 16 addr 5000 values 1"}},
    };
    for (const auto& c : cases) {
        std::remove(log.c_str());
        XCVSVariable* v = d->findVariable(c.name);
        ASSERT_TRUE(v);
        ASSERT_TRUE(d->forceVariable(v, batolNumber(c.forced))) << c.forced;
        EXPECT_EQ(1, d->writePendingValues(&line));
        EXPECT_EQ(c.written, writes()) << c.forced;
        EXPECT_FALSE(v->hasForcedValue());
    }
    slave.reset();
    ASSERT_TRUE(d->forceVariable(d->findVariable(L"RCOSTT1"), batolNumber(0.5)));
    EXPECT_EQ(0, d->writePendingValues(&line));
    EXPECT_TRUE(d->findVariable(L"RCOSTT1")->hasForcedValue());
    EXPECT_TRUE(d->isWritePending());

    // A reset of a demand variable asks for the demand reset, of any
    // other for the maxima and minima reset.
    XCDriver::VariableHandle handle = 0;
    ASSERT_TRUE(d->getVariableHandle(L"MDMX", handle));
    EXPECT_TRUE(d->resetVariable(handle));
    EXPECT_TRUE(d->isResetMaxDemandPending());
    EXPECT_FALSE(d->isResetMaxMinPending());
    ASSERT_TRUE(d->getVariableHandle(L"VMX1", handle));
    EXPECT_TRUE(d->resetVariable(handle));
    EXPECT_TRUE(d->isResetMaxMinPending());
}

// Requests 4 and 14 send coils 2101 and 2100 after the identity check; a
// serial of another model is refused without traffic (4100); a new station
// is kept only when the device answers there as this model.
TEST_F(BatolAgainstSlave, RequestsAndStationBySerial) {
    startSlave(BatolFixture(), {"--station", "5", "--station", "6", "--registers", "6:10000=17000,0"});
    auto d = makeDriver();
    XmlDocument doc;
    const struct {
        int type;
        int result;
        std::vector<std::string> written;
    } commands[] = {{4, 0, {"set 5 addr 2101 values 1"}},
                    {14, 0, {"set 5 addr 2100 values 1"}},
                    {62, XCDriver::REQUEST_UNSUPPORTED, {}}};
    for (const auto& c : commands) {
        std::remove(log.c_str());
        EXPECT_EQ(c.result, d->deviceRequest(&line, c.type, nullptr, &doc)) << c.type;
        EXPECT_EQ(c.written, writes()) << c.type;
    }

    // A new speed (19200, device code 4) in registers 1000-1002, then coil
    // 2000.
    std::remove(log.c_str());
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 0, 14));
    const std::vector<std::string> speed = {"set 16 addr 1000 values 1,1024,256", "set 5 addr 2000 values 1"};
    EXPECT_EQ(speed, writes());
    EXPECT_FALSE(d->isBaudRateSupported(10));

    auto request = [&](const wchar_t* serial, const wchar_t* station) {
        XmlDocument r;
        XmlNode* root = r.createRoot(L"request");
        root->setChildText(L"serial", serial);
        root->setChildText(L"newStnum", station);
        return d->deviceRequest(&line, 31, nullptr, &r);
    };
    std::remove(log.c_str());
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, request(L"1169999999", L"5"));
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, request(L"1170012345", L"0"));
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(1, d->getStationNumber());

    EXPECT_EQ(XCDriver::REQUEST_OTHER_DEVICE, request(L"1170012345", L"6"));
    EXPECT_EQ(1, d->getStationNumber());
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, request(L"1170012345", L"7"));
    EXPECT_EQ(1, d->getStationNumber());
    EXPECT_EQ(0, request(L"1170012345", L"5"));
    EXPECT_EQ(5, d->getStationNumber());
}

// The set-up document of a device without the alarm output and with a
// firmware of 105 or more: no password, no alarms, the ratios. Written
// back with every section marked changed, each section goes to its
// registers; a value its register cannot hold, or an installation type
// the device does not list, refuses the whole document first.
TEST_F(BatolAgainstSlave, SetupDocumentRoundTrip) {
    BatolFixture fixture;
    fixture.alarmOutput = false;
    startSlave(fixture);
    auto d = makeDriver();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    XmlDocument doc;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &doc));
    XCString xml;
    doc.toString(xml, true);
    const std::string narrow(xml.data(), static_cast<size_t>(xml.length()));
    const std::string file = logFolder.path() + "/setup.xml";
    std::ofstream(file) << narrow;
    ProgramResult lint = runProgram({"/usr/bin/xmllint", "--noout", file});
    EXPECT_EQ(0, lint.exitCode) << lint.output << narrow;
    EXPECT_EQ(std::string::npos, narrow.find("<password")) << narrow;
    EXPECT_EQ(std::string::npos, narrow.find("9173")) << narrow;
    EXPECT_EQ(std::string::npos, narrow.find("<alarms")) << narrow;
    EXPECT_EQ("T", text(doc, L"information/hasPassword"));
    EXPECT_EQ("F", text(doc, L"information/hasAlarm"));
    EXPECT_EQ("BATOL", text(doc, L"information/model"));
    EXPECT_EQ("2.00  ", text(doc, L"information/version"));
    EXPECT_NE(std::string::npos, narrow.find("version=\"200\"")) << narrow;
    EXPECT_EQ("1000", text(doc, L"setup/transformationRelation/primaryVoltage"));
    EXPECT_EQ("3W-ARON", text(doc, L"setup/transformationRelation/installationType"));
    EXPECT_EQ("3", text(doc, L"setup/transformationRelation/defaultPage"));
    EXPECT_EQ("30", text(doc, L"setup/transformationRelation/backlightTime"));
    EXPECT_EQ("16", text(doc, L"setup/maxDemand/varCode"));
    EXPECT_EQ("400", text(doc, L"setup/ratios/ratioCost/tariff2"));
    EXPECT_EQ("300", text(doc, L"setup/ratios/ratioKgCO2/tariff2"));

    std::remove(log.c_str());
    EXPECT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    EXPECT_EQ(std::vector<std::string>{"set 5 addr 2000 values 1"}, writes());

    XmlNode* root = doc.getRoot();
    XmlNode* ratios = root->findNode(L"setup/transformationRelation");
    for (const wchar_t* section : {L"setup/transformationRelation", L"setup/maxDemand", L"setup/ratios"})
        root->findNode(section)->setAttribute(L"changed", L"T");
    const struct {
        const wchar_t* field;
        const wchar_t* bad;
    } refused[] = {{L"primaryCurrent", L"70000"},
                   {L"primaryCurrent", L"-1"},
                   {L"backlightTime", L"256"},
                   {L"installationType", L"5W-3Ph"}};
    for (const auto& r : refused) {
        XCWString kept;
        ratios->getChildText(kept, r.field, L"");
        ratios->setChildText(r.field, r.bad);
        std::remove(log.c_str());
        EXPECT_EQ(XCDriverDeviceBATOL::REQUEST_BAD_DOCUMENT, d->deviceRequest(&line, 2, nullptr, &doc));
        EXPECT_TRUE(writes().empty()) << XCString(r.bad).data();
        ratios->setChildText(r.field, kept.data());
    }

    ratios->setChildText(L"primaryCurrent", L"200");
    root->findNode(L"setup/ratios/ratioCost")->setChildText(L"tariff1", L"250");
    XmlNode* password = root->findNode(L"information")->addChild(L"password");
    wchar_t scrambled[128] = L"4321";
    ASSERT_GT(scrambleToHexText(scrambled, 128), 0);
    password->setText(scrambled);
    password->setAttribute(L"changed", L"T");
    std::remove(log.c_str());
    EXPECT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    const std::vector<std::string> expected = {
        "set 16 addr 1050 values 4321,256", "set 16 addr 1100 values 0,1000,400,200,515,30",
        "set 16 addr 1250 values 16,15", "set 16 addr 5010 values 100,250,300,400",
        "set 5 addr 2000 values 1"};
    EXPECT_EQ(expected, writes());

    // An installation type code above 5 ends the read (4352).
    BatolFixture unlisted;
    unlisted.installation = 0x0600;
    startSlave(unlisted);
    EXPECT_EQ(XCDriverDeviceBATOL::REQUEST_BAD_INSTALLATION, d->deviceRequest(&line, 1, nullptr, &doc));
    EXPECT_EQ("(none)", text(doc, L"setup/transformationRelation/installationType"));
}

// A set-up write of the demand source maps it as identification does: 20
// names no quantity and disables the demand, 34 the apparent power. When
// the demand goes on or off, the month's file is moved aside at once, even
// when no record waits, so the next record starts a file with the new
// header.
TEST_F(BatolAgainstSlave, DemandSourceChangeStartsANewFile) {
    // The record and the moved file in one month's file, whenever it runs.
    FakeWallClock clock;
    FakeWallClock::setMidMonth();
    startSlave(BatolFixture());
    auto d = makeDriver();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    XCDateTime now;
    now.setToNowUtc();
    d->onStoreTick(now.isValid() && d->getNextStoreTime() < now ? now : d->getNextStoreTime());
    ASSERT_FALSE(d->hasNewData());
    const std::string file = monthFile(*d, now);
    ASSERT_EQ(0, ::access(file.c_str(), F_OK)) << file;

    XmlDocument doc;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &doc));
    XmlNode* demand = doc.getRoot()->findNode(L"setup/maxDemand");
    demand->setAttribute(L"changed", L"T");
    demand->setChildText(L"varCode", L"20");
    ASSERT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    EXPECT_FALSE(d->getDemandEnabled());
    EXPECT_FALSE(enabled(*d, L"MDI"));
    EXPECT_NE(0, ::access(file.c_str(), F_OK));
    const std::string backup = file.substr(0, file.size() - 1) + "1";
    EXPECT_NE(std::string::npos, dump(backup).find("header 5187 12\n"));

    demand->setChildText(L"varCode", L"34");
    ASSERT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    EXPECT_TRUE(d->getDemandEnabled());
    EXPECT_EQ(45, d->getDemandKind());
    EXPECT_TRUE(enabled(*d, L"NMDMX"));
}
