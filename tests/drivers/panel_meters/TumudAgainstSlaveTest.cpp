#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/framework/XCDriverConnectionParking.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/panel_meters/XCDriverDeviceTUMUD.h"
#include "foundation/codec/Crc16Modbus.h"
#include "foundation/sys/WidePath.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSVariable.h"

// The TUMUD analyser polled against a pymodbus slave on a pty pair: its
// identification by serial number, firmware and demand code, the six block
// reads of a cycle with the "no extreme yet" markers, the restarts of the
// device's maxima, minima and maximum demand after stored records, the
// set-up document, the commands, the speed and the station given by serial
// number.

namespace {

// Registers 0-271 of the analyser.
struct TumudMeter {
    std::vector<uint32_t> regs = std::vector<uint32_t>(272, 0);
    uint32_t serial = 386000123u;
    // "F1.04" in registers 1400-1402.
    std::vector<uint32_t> version = {0x4631, 0x2E30, 0x3400};
    unsigned demandCode = 16;

    void put(int address, uint32_t value) {
        regs[static_cast<size_t>(address)] = value >> 16;
        regs[static_cast<size_t>(address) + 1] = value & 0xFFFF;
    }
    void putSigned(int address, int32_t value) { put(address, static_cast<uint32_t>(value)); }
    // Phase k of a block at base: voltage, current, P, Q, PF (raw).
    void phase(int base, int k, uint32_t v, uint32_t a, int32_t p, int32_t q, int32_t pf) {
        put(base + 10 * k, v);
        put(base + 10 * k + 2, a);
        putSigned(base + 10 * k + 4, p);
        putSigned(base + 10 * k + 6, q);
        putSigned(base + 10 * k + 8, pf);
    }
};

// Phase 2 exports in the instantaneous block; phase 3 carries no current.
// Maxima and minima hold reactive powers of both signs.
TumudMeter tumudMeter() {
    TumudMeter m;
    m.phase(0, 0, 2300, 5000, 1200, -1500, 95);
    m.phase(0, 1, 2310, 4000, -800, 300, 90);
    m.phase(0, 2, 2320, 0, 1000, 400, 80);
    m.put(30, 2200);
    m.put(32, 700);
    m.put(34, 1500);
    m.putSigned(38, 88);
    m.put(40, 500);
    m.put(42, 4000);
    m.put(44, 4010);
    m.put(46, 4020);
    m.put(48, 21);
    m.put(54, 31);
    m.put(56, 32);
    m.put(58, 33);
    m.put(60, 123456);
    m.put(62, 2000);
    m.put(64, 3000);
    m.put(66, 4500);
    m.putSigned(68, 12345);
    m.put(70, 9000);
    m.phase(96, 0, 2400, 6000, 1600, -200, 99);
    m.phase(96, 1, 2410, 5000, 2100, 500, 98);
    m.phase(96, 2, 2420, 1000, 1100, 100, 97);
    m.put(136, 510);
    m.putSigned(164, 15000);
    m.phase(192, 0, 2200, 1000, 100, -900, 50);
    m.phase(192, 1, 2210, 1000, 200, 100, 60);
    m.phase(192, 2, 2220, 500, 300, -50, 70);
    m.put(232, 490);
    return m;
}

std::string tumudList(const std::vector<uint32_t>& values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? "," : "") + std::to_string(values[i]);
    return out;
}

// Coils 10000-10095 of a TUMUD: the model bits 10094-10095 read 1. The
// driver numbers the bits of a data byte from its most significant one, so
// its coil 10095 is the slave's 10088.
std::string tumudModelCoils() {
    std::vector<uint32_t> coils(96, 0);
    coils[88] = 1;
    return "10000=" + tumudList(coils);
}

std::string tumudText(const XmlDocument& document, const wchar_t* path) {
    XCWString text;
    document.getRoot()->getChildText(text, path, L"<absent>");
    std::string out;
    for (const wchar_t* c = text.data(); *c; ++c)
        out += static_cast<char>(*c);
    return out;
}

class TumudAgainstSlave : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ready());
        data.reset(new DataFolder());
        log = logFolder.path() + "/requests.log";
        static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
        line.setTimeOut(1000);
        ASSERT_EQ(1, line.open());
    }
    void TearDown() override {
        line.close();
        slave.reset();
    }
    void startTumudSlave(const TumudMeter& m, const std::vector<std::string>& extra = {}) {
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {
            "--rtu",
            pty.slaveEnd(),
            "--log",
            log,
            "--registers",
            "0=" + tumudList(m.regs),
            "--registers",
            "10000=" + std::to_string(m.serial >> 16) + "," + std::to_string(m.serial & 0xFFFF),
            "--registers",
            "1400=" + tumudList(m.version),
            "--registers",
            "1250=" + std::to_string(m.demandCode) + ",15",
            "--registers",
            "1100=1,2,3,4,5,256",
            "--registers",
            "1000=1,1024,256",
            "--bits",
            tumudModelCoils()};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    std::unique_ptr<XCDriverDeviceTUMUD> makeTumud(const wchar_t* window = nullptr,
                                                   const wchar_t* name = L"Analyser") {
        const DriverTypeRegistration* registration = modelRegistry().byName("TUMUD");
        EXPECT_TRUE(registration && registration->device.create);
        std::unique_ptr<XCDriverDeviceTUMUD> d(
            static_cast<XCDriverDeviceTUMUD*>(registration->device.create(registration->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"T1");
        e->setChildText(L"name", name);
        e->setChildInt(L"stNum", 1);
        e->setChildText(L"savePeriod", L"10");
        if (window)
            e->setChildText(L"mdWindow", window);
        EXPECT_EQ(1, d->loadConfig(e));
        d->start();
        return d;
    }
    // Poll steps until one ends the cycle; the number of calls.
    int cycle(XCDriverDeviceTUMUD& d) {
        int calls = 1;
        while (calls < 40 && d.pollStep(&line) == 1)
            ++calls;
        return calls;
    }
    std::vector<std::string> tumudLog(const std::string& prefix = "") {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if (l.compare(0, prefix.size(), prefix) == 0)
                out.push_back(l);
        return out;
    }
    bool logged(const std::string& text) {
        for (const std::string& l : tumudLog())
            if (l == text)
                return true;
        return false;
    }
    static double value(XCDriverDeviceTUMUD& d, const wchar_t* name) {
        XCVSVariable* v = d.findVariable(name);
        double out = -12345.0;
        EXPECT_TRUE(v && v->getValueStatus() != 0) << "no value";
        if (v)
            v->getValueDouble(out);
        return out;
    }
    static bool enabled(XCDriverDeviceTUMUD& d, const wchar_t* name) {
        XCVSVariable* v = d.findVariable(name);
        return v && v->getEnabled();
    }
    std::string stdDump(XCDriverDeviceTUMUD& d, const XCDateTime& date) {
        wchar_t path[1024];
        d.getDataFilePath(path, 1024, date, 0);
        std::string hostPath;
        EXPECT_TRUE(widePathToHost(XCWString(path), hostPath));
        return dumpStdFile(hostPath);
    }

    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
};

} // namespace

// A cycle is the six block reads in order; each block goes to its
// variables, a phase with negative active power reads 0 in its powers and
// power factors and the cycle ends with status 130; the reactive powers
// split into capacitive and inductive ones, the extremes once the minima
// are read.
TEST_F(TumudAgainstSlave, CycleReadsSixBlocksAndSplitsTheReactivePowers) {
    startTumudSlave(tumudMeter());
    std::unique_ptr<XCDriverDeviceTUMUD> d = makeTumud();
    EXPECT_EQ(6, cycle(*d)); // identification with the first block, then five more
    EXPECT_EQ(130, d->getStatus());
    EXPECT_TRUE(d->hasNewData());
    EXPECT_EQ(386, d->getModelCode());
    EXPECT_EQ(104, d->getFirmwareVersion());
    const std::vector<std::string> reads = tumudLog("fc 4 addr ");
    const std::vector<std::string> blocks(reads.end() - 6, reads.end());
    EXPECT_EQ((std::vector<std::string>{"fc 4 addr 0 count 40", "fc 4 addr 40 count 32",
                                        "fc 4 addr 96 count 40", "fc 4 addr 136 count 32",
                                        "fc 4 addr 192 count 40", "fc 4 addr 232 count 32"}),
              blocks);

    const struct {
        const wchar_t* name;
        double value;
    } values[] = {
        {L"VI1", 230.0},  {L"AI1", 5.0},   {L"API1", 1.2},   {L"CPI1", 1.5},   {L"IPI1", 0.0},
        {L"PFI1", 0.95},  {L"API2", 0.0},  {L"CPI2", 0.0},   {L"IPI2", 0.0},   {L"PFI2", 0.0},
        {L"IPI3", 0.4},   {L"CPI3", 0.0},  {L"PFI", 0.0},    {L"API", 2.2},    {L"IPI", 0.7},
        {L"CPI", 1.5},    {L"HZI", 50.0},  {L"VI12", 400.0}, {L"VI31", 402.0}, {L"DVI1", 2.1},
        {L"DAI1", 3.1},   {L"DAI3", 0.0},  {L"AE", 123.456}, {L"IE", 2.0},     {L"CE", 3.0},
        {L"VAI", 4.5},    {L"AI", 9.0},    {L"MDI", 12.345}, {L"VMX1", 240.0}, {L"APMX2", 2.1},
        {L"PFMX1", 0.99}, {L"HZMX", 51.0}, {L"VMN1", 220.0}, {L"HZMN", 49.0},  {L"IPMX1", 0.0},
        {L"CPMX1", 0.9},  {L"IPMX2", 0.5}, {L"CPMX2", 0.0},  {L"IPMX3", 0.1},  {L"CPMX3", 0.05},
    };
    for (const auto& v : values)
        EXPECT_NEAR(v.value, value(*d, v.name), 1e-9) << static_cast<const void*>(v.name);
    // With a fixed window the last demand read is the demand of the period.
    EXPECT_DOUBLE_EQ(12.345, d->getDemandOfPeriod());
}

// Identification: the serial number's model, the firmware's demand window
// and the demand code's quantity, with the demand variables' format taken
// from the quantity's variable.
TEST_F(TumudAgainstSlave, IdentificationBySerialFirmwareAndDemandCode) {
    const std::vector<uint32_t> f104 = {0x4631, 0x2E30, 0x3400}, f103 = {0x4631, 0x2E30, 0x3300},
                                x104 = {0x5831, 0x2E30, 0x3400};
    const struct {
        uint32_t serial;
        std::vector<uint32_t> version;
        unsigned demandCode;
        int status;            // after the first poll step
        bool sliding;          // with "Slicing" configured
        int quantity;          // 0: no demand variables
        const wchar_t* source; // whose unit and formats MDI and MDMX take
    } cases[] = {
        {386000123u, f104, 16, 1, true, 12, L"API1"},  {386999999u, f103, 16, 1, false, 12, L"API1"},
        {386000000u, x104, 34, 1, false, 45, L"VAI"},  {386000123u, f104, 2, 1, true, 11, L"AI1"},
        {386000123u, f104, 36, 1, true, 11, L"AI1"},   {386000123u, f104, 99, 1, true, 0, nullptr},
        {387000000u, f104, 16, 66, false, 0, nullptr}, {385999999u, f104, 16, 66, false, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.serial << " code " << c.demandCode);
        TumudMeter m = tumudMeter();
        m.serial = c.serial;
        m.version = c.version;
        m.demandCode = c.demandCode;
        startTumudSlave(m);
        std::unique_ptr<XCDriverDeviceTUMUD> d = makeTumud(L"Slicing");
        d->pollStep(&line);
        EXPECT_EQ(c.status, d->getStatus());
        if (c.status == 66) {
            // Only the serial number was read; no block follows.
            d->pollStep(&line);
            EXPECT_EQ(66, d->getStatus());
            for (const std::string& l : tumudLog("fc "))
                EXPECT_EQ("fc 4 addr 10000 count 2", l);
            continue;
        }
        EXPECT_EQ(c.sliding, d->isSlidingWindow());
        EXPECT_EQ(c.quantity != 0, enabled(*d, L"MDI"));
        EXPECT_EQ(c.quantity != 0, enabled(*d, L"MDMX"));
        for (const wchar_t* phase : {L"MDI1", L"MDI3", L"MDMX2"})
            EXPECT_FALSE(enabled(*d, phase));
        if (!c.source)
            continue;
        EXPECT_EQ(c.quantity, d->getMaxDemandQuantity());
        XCVSVariable* source = d->findVariable(c.source);
        for (const wchar_t* name : {L"MDI", L"MDMX"}) {
            XCVSVariable* demand = d->findVariable(name);
            EXPECT_EQ(source->getUnits(), demand->getUnits());
            EXPECT_EQ(source->getUnitsFactor(), demand->getUnitsFactor());
            EXPECT_EQ(source->getDecimals(), demand->getDecimals());
            EXPECT_EQ(source->getDisplayDecimals(), demand->getDisplayDecimals());
        }
    }
}

// The markers of a maxima block end the cycle there, without new data and
// without decoding the block; a minima block's likewise.
TEST_F(TumudAgainstSlave, NoExtremeMarkersEndTheCycleWithoutNewData) {
    for (const int at : {96, 192}) {
        SCOPED_TRACE(at);
        TumudMeter m = tumudMeter();
        m.put(at, at == 96 ? 0x80000001u : 0x7FFFFFFFu);
        startTumudSlave(m);
        std::unique_ptr<XCDriverDeviceTUMUD> d = makeTumud();
        EXPECT_EQ(at == 96 ? 3 : 5, cycle(*d));
        EXPECT_FALSE(d->hasNewData());
        EXPECT_EQ(0, d->getPollStepIndex());
        XCVSVariable* marked = d->findVariable(at == 96 ? L"VMX2" : L"VMN2");
        EXPECT_EQ(0, marked->getValueStatus());
        EXPECT_NEAR(50.0, value(*d, L"HZI"), 1e-9);
        // The next cycle starts again at the first block.
        d->pollStep(&line);
        EXPECT_EQ("fc 4 addr 0 count 40", tumudLog("fc 4 addr ").back());
    }
}

// A stored record is followed by the restart of the device's maxima and
// minima (coil 2102) and, with a sliding window, of its maximum demand
// (2104), both before the next block read; a store time without a
// complete cycle writes nothing and restarts nothing. The file's header
// names the period, the distortion kind and the demand quantity, and MDI
// holds the demand of the period.
TEST_F(TumudAgainstSlave, StoredRecordsRestartTheDeviceExtremes) {
    for (const bool sliding : {false, true}) {
        SCOPED_TRACE(sliding);
        startTumudSlave(tumudMeter());
        std::unique_ptr<XCDriverDeviceTUMUD> d =
            makeTumud(sliding ? L"Slicing" : L"Fixed", sliding ? L"Sliding" : L"Fixed");
        cycle(*d);
        ASSERT_TRUE(d->hasNewData());
        if (sliding) {
            EXPECT_DOUBLE_EQ(15.0, d->getDemandOfPeriod());
        }
        const XCDateTime due = d->getNextStoreTime();
        d->onStoreTick(due);
        EXPECT_FALSE(d->hasNewData());
        EXPECT_TRUE(d->isResetMaxMinPending());
        EXPECT_EQ(sliding, d->isResetMaxDemandPending());
        const std::string dump = stdDump(*d, due);
        EXPECT_NE(std::string::npos, dump.find("name DrvTUMUD\n")) << dump;
        for (const char* item :
             {"header 5136 10\n", "header 5187 12\n", "header 2133 0\n", "header 2140 -1\n",
              "header 2141 -3\n", "header 2188 1\n", "header 2189 -3\n"})
            EXPECT_NE(std::string::npos, dump.find(item)) << item << "\n" << dump;
        ASSERT_EQ(1u, recordLines(dump).size()) << dump;
        // MDI is stored (820) and MDI1..MDI3 are not.
        EXPECT_NE(std::string::npos, dump.find(" 1334")) << dump;
        EXPECT_EQ(std::string::npos, dump.find(" 1331")) << dump;

        const size_t before = tumudLog().size();
        d->pollStep(&line);
        std::vector<std::string> after = tumudLog();
        after.erase(after.begin(), after.begin() + static_cast<long>(before));
        std::vector<std::string> expected = {"fc 5 addr 2102 count 1", "set 5 addr 2102 values 1"};
        if (sliding)
            expected.insert(expected.end(), {"fc 5 addr 2104 count 1", "set 5 addr 2104 values 1"});
        expected.push_back("fc 4 addr 0 count 40");
        EXPECT_EQ(expected, after);
        if (sliding) {
            EXPECT_DOUBLE_EQ(0.0, d->getDemandOfPeriod());
        }

        // The next store time comes before a complete cycle: no record, no
        // restart.
        const XCDateTime next = d->getNextStoreTime();
        d->onStoreTick(next);
        EXPECT_FALSE(d->isResetMaxMinPending());
        EXPECT_EQ(1u, recordLines(stdDump(*d, due)).size());
    }
}

// The set-up document from the device's registers; written back unchanged
// it keeps the distortion kind (1105 = 0x0100) and the demand registers.
// A firmware before 1.01 has no demand, and the document no demand code.
TEST_F(TumudAgainstSlave, SetupReadAndWrittenBack) {
    startTumudSlave(tumudMeter());
    std::unique_ptr<XCDriverDeviceTUMUD> d = makeTumud();
    cycle(*d);
    XmlDocument document;
    XCHttpTaskProgress progress;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, &progress, &document));
    const struct {
        const wchar_t* path;
        const char* text;
    } fields[] = {{L"information/version", "F1.04"},
                  {L"information/model", "TUMUD"},
                  {L"information/distortionIsTHD", "F"},
                  {L"information/hasMaxDemand", "T"},
                  {L"maxDemand/currentIIIAllowed", "T"},
                  {L"maxDemand/byPhaseAllowed", "F"},
                  {L"maxDemand/slicingWindowAllowed", "T"},
                  {L"maxDemand/varCode", "16"},
                  {L"maxDemand/period", "15"}};
    for (const auto& f : fields)
        EXPECT_EQ(f.text, tumudText(document, f.path)) << f.text;

    const size_t before = tumudLog().size();
    ASSERT_EQ(0, d->deviceRequest(&line, 2, &progress, &document));
    std::vector<std::string> writes;
    const std::vector<std::string> all = tumudLog();
    for (size_t i = before; i < all.size(); ++i)
        if (all[i].compare(0, 4, "set ") == 0)
            writes.push_back(all[i]);
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 1100 values 1,2,3,4,5,256",
                                        "set 16 addr 1250 values 16,15", "set 5 addr 2000 values 1"}),
              writes);

    // Firmware 1.00: no demand in the document.
    TumudMeter old = tumudMeter();
    old.version = {0x0031, 0x2E30, 0x3000};
    startTumudSlave(old);
    XmlDocument plain;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, &progress, &plain));
    EXPECT_EQ("1.00", tumudText(plain, L"information/version"));
    EXPECT_EQ("F", tumudText(plain, L"information/hasMaxDemand"));
    EXPECT_EQ("<absent>", tumudText(plain, L"maxDemand/varCode"));
}

// The demand code written decides the demand variables as identification
// does: 34 the apparent power's format, an unknown code no demand at all
// (not the active power's), and the month file starts again under the new
// layout whichever way it changed. A code the register cannot hold is
// refused with nothing written.
TEST_F(TumudAgainstSlave, WrittenDemandCodeReshapesTheVariablesAndTheFile) {
    // Every record of the test in one month's file, whenever it runs.
    FakeWallClock clock;
    FakeWallClock::setMidMonth();
    startTumudSlave(tumudMeter());
    std::unique_ptr<XCDriverDeviceTUMUD> d = makeTumud();
    cycle(*d);
    XCDateTime due = d->getNextStoreTime();
    d->onStoreTick(due);
    XmlDocument document;
    XCHttpTaskProgress progress;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, &progress, &document));
    XmlNode* demand = document.getRoot()->findNode(L"maxDemand");

    demand->setChildText(L"varCode", L"70000");
    const size_t before = tumudLog().size();
    EXPECT_EQ(4608, d->deviceRequest(&line, 2, &progress, &document));
    for (size_t i = before; i < tumudLog().size(); ++i)
        EXPECT_NE(0, tumudLog()[i].compare(0, 4, "set ")) << tumudLog()[i];

    const struct {
        const wchar_t* code;
        bool demandVariables;
        const wchar_t* source;
        const char* header391; // nullptr: none in the new file
    } cases[] = {{L"34", true, L"VAI", "header 5187 45\n"},
                 {L"99", false, nullptr, nullptr},
                 {L"2", true, L"AI1", "header 5187 11\n"}};
    int files = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<const void*>(c.code));
        demand->setChildText(L"varCode", c.code);
        ASSERT_EQ(0, d->deviceRequest(&line, 2, &progress, &document));
        EXPECT_EQ(c.demandVariables, enabled(*d, L"MDI"));
        EXPECT_EQ(c.demandVariables, enabled(*d, L"MDMX"));
        if (c.source) {
            EXPECT_EQ(d->findVariable(c.source)->getUnits(), d->findVariable(L"MDI")->getUnits());
        }
        cycle(*d);
        due = d->getNextStoreTime();
        d->onStoreTick(due);
        ++files;
        const std::string dump = stdDump(*d, due);
        ASSERT_EQ(1u, recordLines(dump).size()) << dump;
        EXPECT_EQ(c.header391 != nullptr, dump.find("header 5187 ") != std::string::npos) << dump;
        if (c.header391) {
            EXPECT_NE(std::string::npos, dump.find(c.header391)) << dump;
        }
        // The earlier file was moved aside under its own header.
        wchar_t path[1024];
        d->getDataFilePath(path, 1024, due, 0);
        std::string host;
        ASSERT_TRUE(widePathToHost(XCWString(path), host));
        host.back() = static_cast<char>('0' + files - 1);
        EXPECT_NE("missing", dumpStdFile(host)) << host;
    }
}

// The commands write their coils once; a device of another model is not
// written to.
TEST_F(TumudAgainstSlave, CommandsAndIdentityCheck) {
    startTumudSlave(tumudMeter());
    std::unique_ptr<XCDriverDeviceTUMUD> d = makeTumud();
    XmlDocument document;
    XCHttpTaskProgress progress;
    EXPECT_EQ(0, d->deviceRequest(&line, 14, &progress, &document));
    EXPECT_EQ(0, d->deviceRequest(&line, 4, &progress, &document));
    EXPECT_EQ(4097, d->deviceRequest(&line, 9, &progress, &document));
    EXPECT_EQ((std::vector<std::string>{"set 5 addr 2100 values 1", "set 5 addr 2101 values 1"}),
              tumudLog("set "));

    TumudMeter other = tumudMeter();
    other.serial = 387000000u;
    startTumudSlave(other);
    EXPECT_EQ(4100, d->verifyIdentity(&line));
    for (const int type : {1, 2, 4, 14})
        EXPECT_EQ(4100, d->deviceRequest(&line, type, &progress, &document)) << type;
    EXPECT_TRUE(tumudLog("set ").empty());
}

// The speed and station block 1000-1002 and the apply coil; 38400 baud
// and above are refused without traffic.
TEST_F(TumudAgainstSlave, SpeedAndStationChange) {
    startTumudSlave(tumudMeter());
    std::unique_ptr<XCDriverDeviceTUMUD> d = makeTumud();
    for (const int code : {9, 11, 12, 13, 14})
        EXPECT_TRUE(d->isBaudRateSupported(code)) << code;
    for (const int code : {15, 4097, 4098, 10})
        EXPECT_FALSE(d->isBaudRateSupported(code)) << code;
    EXPECT_EQ(0, d->setDeviceBaudRate(&line, 0, 15));
    EXPECT_TRUE(tumudLog().empty());
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 7, 13));
    EXPECT_TRUE(logged("set 16 addr 1000 values 7,768,256"));
    EXPECT_TRUE(logged("set 5 addr 2000 values 1"));
}

// A station by serial number: a serial or station outside its range
// answers 4100 without traffic; otherwise the frame is broadcast at 19200
// and then at 9600 baud, and the driver keeps its station when no device
// answers at the new one.
TEST_F(TumudAgainstSlave, StationFromSerialBroadcastsAtBothSpeeds) {
    startTumudSlave(tumudMeter(), {"--broadcast"});
    std::unique_ptr<XCDriverDeviceTUMUD> d = makeTumud();
    XCHttpTaskProgress progress;
    const struct {
        const wchar_t* serial;
        const wchar_t* station;
    } refused[] = {{L"385999999", L"9"},
                   {L"387000000", L"9"},
                   {L"386000123", L"0"},
                   {L"386000123", L"256"},
                   {L"x", L"9"}};
    for (const auto& r : refused) {
        XmlDocument document;
        XmlNode* root = document.createRoot(L"cmd");
        root->setChildText(L"serial", r.serial);
        root->setChildText(L"newStnum", r.station);
        EXPECT_EQ(4100, d->deviceRequest(&line, 31, &progress, &document));
    }
    EXPECT_TRUE(tumudLog().empty());

    XmlDocument document;
    XmlNode* root = document.createRoot(L"cmd");
    root->setChildText(L"serial", L"386123456");
    root->setChildText(L"newStnum", L"9");
    EXPECT_EQ(4100, d->deviceRequest(&line, 31, &progress, &document));
    EXPECT_EQ(1, d->getStationNumber());
    // 386123456 = 0x1703C6C0: 0x17 and the serial's lower three bytes,
    // then the station and the speed flag.
    const std::string frame = "set 16 addr 3000 values 5891,50880,";
    EXPECT_EQ((std::vector<std::string>{"broadcast 16", "broadcast 16"}), tumudLog("broadcast"));
    EXPECT_EQ(
        (std::vector<std::string>{frame + std::to_string(9 * 256 + 1), frame + std::to_string(9 * 256)}),
        tumudLog("set 16 addr 3000"));
    // The identity was asked at the new station after each broadcast.
    EXPECT_EQ(1, line.isOpen());
}

namespace {

// A line with a configured speed: a TUMUD (serial 386000777) that listens
// only at 9600 bit/s takes a broadcast station frame, then answers its
// serial-number read at the new station; a bystander at station 3 answers
// at the line's own speed. Opening the line applies the configured speed,
// as a serial port does.
class TumudSpeedLine : public XCDriverConnectionParking {
public:
    explicit TumudSpeedLine(int configured) : configured(configured), speed(configured) {}
    const wchar_t* getType() const override { return L"COM_SCRIPTED"; }
    int isOpen() override { return opened ? 1 : 0; }
    int open() override {
        opened = true;
        speed = configured;
        return 1;
    }
    void close() override { opened = false; }
    int isLineReady() override { return opened ? 1 : 0; }
    int matchesLineConfig() override { return 6; }
    void setLineParameters(int speedCode, int, int, int) override {
        speed = speedCode;
        tried.push_back(speedCode);
    }
    void execute(XCDeviceTransaction* transaction, bool) override {
        const uint8_t* f = transaction->getFrame();
        if (opened && f[0] == 0 && f[1] == 16 && ((f[2] << 8) | f[3]) == 3000 && speed == 13 &&
            f[7] == 0x17 && f[8] == 0x01 && f[9] == 0xE7 && f[10] == 0x89)
            station = f[11];
        const bool serialRead = f[1] == 4 && ((f[2] << 8) | f[3]) == 10000 && ((f[4] << 8) | f[5]) == 2;
        uint32_t serial = 0;
        if (opened && serialRead && f[0] == station && speed == 13)
            serial = 386000777u;
        else if (opened && serialRead && f[0] == 3 && speed == configured)
            serial = 386000888u;
        if (serial == 0) {
            transaction->setStatus(XCDeviceTransaction::TIMEOUT);
            return;
        }
        uint8_t answer[9] = {f[0],
                             4,
                             4,
                             static_cast<uint8_t>(serial >> 24),
                             static_cast<uint8_t>(serial >> 16),
                             static_cast<uint8_t>(serial >> 8),
                             static_cast<uint8_t>(serial),
                             0,
                             0};
        const uint16_t crc = crc16Modbus(answer, 7);
        answer[7] = static_cast<uint8_t>(crc & 0xFF);
        answer[8] = static_cast<uint8_t>(crc >> 8);
        transaction->feedSerialAnswer(answer, 9);
    }

    const int configured;
    int speed;
    int station = 0;
    bool opened = false;
    std::vector<int> tried;
};

// A TUMUD driver at a station, configured as the application does.
std::unique_ptr<XCDriverDeviceTUMUD> tumudAtStation(int station) {
    std::unique_ptr<XCDriverDeviceTUMUD> d(new XCDriverDeviceTUMUD());
    XmlDocument config;
    XmlNode* e = config.createRoot(L"driver");
    e->setChildText(L"id", L"T");
    e->setChildText(L"name", L"Analyser");
    e->setChildInt(L"stNum", station);
    EXPECT_EQ(1, d->loadConfig(e));
    return d;
}

} // namespace

// Ptys ignore speeds, so an in-process line shows them: the device answers
// at its new station after the 9600 baud broadcast, the driver keeps the
// new station, and the line runs at its configured speed again, where the
// other device on it still answers.
TEST(TumudStationFromSerial, TheLineReturnsToItsSpeedForTheOtherDevices) {
    DataFolder data;
    TumudSpeedLine line(14);
    ASSERT_EQ(1, line.open());
    std::unique_ptr<XCDriverDeviceTUMUD> tumud = tumudAtStation(1);
    std::unique_ptr<XCDriverDeviceTUMUD> bystander = tumudAtStation(3);
    EXPECT_EQ(0, bystander->verifyIdentity(&line));

    XmlDocument document;
    XmlNode* root = document.createRoot(L"cmd");
    root->setChildText(L"serial", L"386000777");
    root->setChildText(L"newStnum", L"12");
    XCHttpTaskProgress progress;
    EXPECT_EQ(0, tumud->deviceRequest(&line, 31, &progress, &document));
    EXPECT_EQ((std::vector<int>{14, 13}), line.tried);
    EXPECT_EQ(12, line.station);
    EXPECT_EQ(12, tumud->getStationNumber());
    EXPECT_EQ(14, line.speed);
    EXPECT_EQ(1, line.isOpen());
    EXPECT_EQ(0, bystander->verifyIdentity(&line));
}

// A unit set-up entry formats its quantities with their maxima and minima;
// the demand variables follow the entry of their quantity; an entry
// without decimals keeps the variables' own.
TEST_F(TumudAgainstSlave, UnitSetupFormatsDemandByItsQuantity) {
    TumudMeter m = tumudMeter();
    m.demandCode = 2;
    startTumudSlave(m);
    std::unique_ptr<XCDriverDeviceTUMUD> d = makeTumud();
    d->pollStep(&line);
    ASSERT_EQ(11, d->getMaxDemandQuantity());
    XmlDocument units;
    XmlNode* root = units.createRoot(L"units");
    XmlNode* a = root->addChild(L"unit");
    a->setChildText(L"name", L"A");
    a->setChildInt(L"factor", -3);
    a->setChildInt(L"decimals", 2);
    XmlNode* power = root->addChild(L"unit");
    power->setChildText(L"name", L"AP-VA");
    power->setChildInt(L"factor", 6);
    XmlNode* hz = root->addChild(L"unit");
    hz->setChildText(L"name", L"HZ");
    hz->setChildInt(L"factor", 3);
    hz->setChildInt(L"decimals", 4);
    d->applyUnits(root);
    for (const wchar_t* name : {L"AI1", L"AMX2", L"AMN3", L"MDI", L"MDMX"}) {
        EXPECT_EQ(-3, d->findVariable(name)->getDisplayUnitsFactor());
        EXPECT_EQ(2, d->findVariable(name)->getDisplayDecimals());
    }
    // The current totals are left alone.
    EXPECT_EQ(3, d->findVariable(L"AI")->getDisplayDecimals());
    // Without decimals the entry shows the variables' own (3), not the one
    // decimal the table shows.
    EXPECT_EQ(6, d->findVariable(L"APMX1")->getDisplayUnitsFactor());
    EXPECT_EQ(3, d->findVariable(L"APMX1")->getDisplayDecimals());
    // HZ sets the decimals only.
    EXPECT_EQ(0, d->findVariable(L"HZMN")->getDisplayUnitsFactor());
    EXPECT_EQ(4, d->findVariable(L"HZMN")->getDisplayDecimals());
}
