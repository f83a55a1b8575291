#include <gtest/gtest.h>

#include <cwchar>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/panel_meters/XCDriverDevicePANAD.h"
#include "foundation/sys/PasswordScrambling.h"
#include "foundation/sys/WidePath.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"

// The PANAD meter polled against a pymodbus slave on a pty pair: its
// identification from serial number, firmware and option cards, the
// sixteen reads of a cycle, the sign split of every power, the "no extreme
// yet" markers, the demand in both windows and the restarts of the meter's
// maxima, minima and demand maxima written after stored records and resets.

namespace {

// The meter's registers 0-277 and what it answers elsewhere.
struct PanadMeter {
    std::vector<uint32_t> regs = std::vector<uint32_t>(278, 0);
    uint32_t serial = 800000123u;
    unsigned demandCode = 16;
    // Description coils 10000-10015.
    std::map<int, int> cards = {{10002, 1}, {10004, 1}, {10013, 1}};
    // Slot 2's I/O card: 0 outputs, 1 inputs.
    unsigned slot2Mode = 0;

    void put(int address, uint32_t value) {
        regs[static_cast<size_t>(address)] = value >> 16;
        regs[static_cast<size_t>(address) + 1] = value & 0xFFFF;
    }
    void putSigned(int address, int32_t value) { put(address, static_cast<uint32_t>(value)); }
    // One phase k of a block at base: voltage, current, P, Q, PF (raw).
    void phase(int base, int k, uint32_t v, uint32_t a, int32_t p, int32_t q, int32_t pf) {
        put(base + 10 * k, v);
        put(base + 10 * k + 2, a);
        putSigned(base + 10 * k + 4, p);
        putSigned(base + 10 * k + 6, q);
        putSigned(base + 10 * k + 8, pf);
    }
};

// A meter with every block filled: phase 1 exporting in the instantaneous
// block (P -1500, Q -200), phases 2 and 3 importing.
PanadMeter panadMeter() {
    PanadMeter m;
    m.phase(0, 0, 230000, 5000, -1500, -200, -95);
    m.phase(0, 1, 231000, 4000, 2000, 300, 90);
    m.phase(0, 2, 232000, 3000, 1000, -100, 80);
    m.putSigned(30, 1500);
    m.putSigned(32, 400);
    m.putSigned(34, -100);
    m.put(36, 77);
    m.putSigned(38, 91);
    m.put(40, 500);
    m.put(42, 1001);
    m.put(48, 2001);
    m.put(60, 123456);
    m.putSigned(66, 5000);
    m.putSigned(68, 1750);
    m.put(70, 71);
    m.putSigned(74, 1000);
    m.putSigned(76, -2000);
    m.putSigned(78, 3000);
    m.putSigned(80, -5);
    m.putSigned(82, 2750);
    m.putSigned(84, -3250);
    m.put(88, 99999995);
    // Maxima: phase 1 P 1600 Q 500, phase 2 P -2100 Q -400, phase 3 P 1100 Q 200.
    m.phase(96, 0, 240000, 6000, 1600, 500, 99);
    m.phase(96, 1, 241000, 5000, -2100, -400, -98);
    m.phase(96, 2, 242000, 4000, 1100, 200, 97);
    m.putSigned(126, 3000);
    m.put(136, 510);
    m.putSigned(162, 6000);
    m.putSigned(164, 2500);
    m.putSigned(170, 1500);
    m.putSigned(172, 2500);
    m.putSigned(174, 3500);
    m.putSigned(176, 9);
    m.putSigned(178, 3500);
    m.putSigned(180, -4500);
    // Minima: phase 1 P 100 Q -300.
    m.phase(192, 0, 220000, 1000, 100, -300, 50);
    m.phase(192, 1, 221000, 1000, 200, 100, 60);
    m.phase(192, 2, 222000, 1000, 300, 50, 70);
    m.put(232, 490);
    return m;
}

std::string panadList(const std::vector<uint32_t>& values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? "," : "") + std::to_string(values[i]);
    return out;
}

std::string panadNarrow(const wchar_t* text) {
    XCString narrow;
    wideToUtf8(narrow, XCWString(text));
    return narrow.data();
}

XCValue panadNumber(double number) {
    XCValue value;
    value.setDouble(number);
    return value;
}

class PanadAgainstSlave : public ::testing::Test {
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
    void startPanadSlave(const PanadMeter& m, const std::vector<std::string>& extra = {}) {
        slave.reset();
        std::remove(log.c_str());
        std::vector<uint32_t> coils(16, 0);
        for (const auto& c : m.cards)
            coils[static_cast<size_t>(c.first - 10000)] = static_cast<uint32_t>(c.second);
        std::vector<std::string> args = {
            "--rtu", pty.slaveEnd(), "--log", log, "--registers", "0=" + panadList(m.regs), "--registers",
            "10000=" + std::to_string(m.serial >> 16) + "," + std::to_string(m.serial & 0xFFFF),
            // "10.23" in the low bytes of 1400-1404.
            "--registers", "1400=49,48,46,50,51,0", "--registers", "1300=0,0", "--registers",
            "1250=" + std::to_string(m.demandCode) + ",15", "--registers", "11036=4", "--registers",
            "20000=0,0,0,0,0,0,0,0,0,0," + std::to_string(m.slot2Mode), "--registers", "20001=3,0,250",
            "--bits", "0=1,0,1,0,0,0,0,0,0,0,1,1,0,0,0,0,0,0,0,0", "--bits", "10000=" + panadList(coils)};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    std::unique_ptr<XCDriverDevicePANAD> makePanad(const wchar_t* window = nullptr) {
        const DriverTypeRegistration* registration = modelRegistry().byName("PANAD");
        EXPECT_TRUE(registration && registration->device.create);
        std::unique_ptr<XCDriverDevicePANAD> d(
            static_cast<XCDriverDevicePANAD*>(registration->device.create(registration->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"P1");
        e->setChildText(L"name", L"Meter");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"10");
        if (window)
            e->setChildText(L"mdWindow", window);
        EXPECT_EQ(1, d->loadConfig(e));
        d->start();
        return d;
    }
    int cycle(XCDriverDevicePANAD& d) {
        int calls = 1;
        while (calls < 40 && d.pollStep(&line) == 1)
            ++calls;
        return calls;
    }
    std::vector<std::string> panadLog(const char* prefix) {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if (l.compare(0, std::string(prefix).size(), prefix) == 0)
                out.push_back(l);
        return out;
    }
    static bool valued(XCDriverDevicePANAD& d, const wchar_t* name) {
        XCVSVariable* v = d.findVariable(name);
        EXPECT_NE(nullptr, v);
        return v && v->getValueStatus() != 0;
    }
    static double value(XCDriverDevicePANAD& d, const wchar_t* name) {
        XCVSVariable* v = d.findVariable(name);
        double out = -12345.0;
        EXPECT_TRUE(v && v->getValueStatus() != 0) << "no value";
        if (v)
            v->getValueDouble(out);
        return out;
    }
    static bool enabled(XCDriverDevicePANAD& d, const wchar_t* name) {
        XCVSVariable* v = d.findVariable(name);
        return v && v->getEnabled();
    }

    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
};

} // namespace

// Identification reads serial, firmware, cards, voltage mode, protection
// and demand; a cycle is then the sixteen reads in order, and every power
// goes to the plain or the N variable by the sign of its active power.
TEST_F(PanadAgainstSlave, CycleReadsSixteenStepsAndSplitsBySign) {
    startPanadSlave(panadMeter());
    std::unique_ptr<XCDriverDevicePANAD> d = makePanad();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    EXPECT_EQ(1023, d->getFirmwareVersion());
    EXPECT_EQ(800, d->getModelFamily());
    const std::vector<std::string> reads = panadLog("fc ");
    const std::vector<std::string> expected = {
        "fc 4 addr 10000 count 2", "fc 4 addr 1400 count 6",   "fc 1 addr 10000 count 16",
        "fc 4 addr 1300 count 1",  "fc 1 addr 10000 count 16", "fc 4 addr 20010 count 1",
        "fc 4 addr 11036 count 1", "fc 4 addr 1250 count 2",   "fc 4 addr 0 count 30",
        "fc 4 addr 30 count 10",   "fc 4 addr 40 count 30",    "fc 4 addr 70 count 4",
        "fc 4 addr 74 count 22",   "fc 4 addr 96 count 30",    "fc 4 addr 126 count 10",
        "fc 4 addr 136 count 30",  "fc 4 addr 170 count 12",   "fc 4 addr 192 count 30",
        "fc 4 addr 222 count 10",  "fc 4 addr 232 count 30",   "fc 4 addr 266 count 12",
        "fc 4 addr 20001 count 3", "fc 1 addr 0 count 10",     "fc 1 addr 10 count 10"};
    EXPECT_EQ(expected, reads);

    const struct {
        const wchar_t* name;
        double value;
    } values[] = {
        {L"VI1", 230.0},
        {L"AI1", 5.0},
        {L"NAPI1", 1.5},
        {L"API1", 0.0},
        {L"NCPI1", 0.2},
        {L"NIPI1", 0.0},
        {L"CPI1", 0.0},
        {L"IPI1", 0.0},
        {L"NPFI1", -0.95},
        {L"PFI1", 0.0},
        {L"API2", 2.0},
        {L"IPI2", 0.3},
        {L"NAPI2", 0.0},
        {L"CPI3", 0.1},
        {L"API", 1.5},
        {L"IPI", 0.4},
        {L"CPI", 0.1},
        {L"PFI", 0.91},
        {L"NPFI", 0.0},
        {L"HZI", 50.0},
        {L"VAI", 5.0},
        {L"VAI1", 1.0},
        {L"NVAI2", 2.0},
        {L"VAI2", 0.0},
        {L"AII1", -5.0},
        {L"AE1", 1001.0},
        {L"NAE1", 2001.0},
        {L"AE", 123456.0},
        {L"CE1", 77.0},
        {L"CE2", 71.0},
        {L"NAE", 99999995.0},
        {L"STATE", 3.0},
        {L"AELI", 250.0},
        {L"DO1", 1.0},
        {L"DO2", 0.0},
        {L"DO3", 1.0},
        {L"DI1", 1.0},
        {L"DI2", 1.0},
        {L"DI3", 0.0},
        // Maxima: phase 2 exported; reactive split of both blocks.
        {L"APMX1", 1.6},
        {L"NAPMX2", 2.1},
        {L"APMX2", 0.0},
        {L"VMX1", 240.0},
        {L"IPMX1", 0.5},
        {L"CPMX1", 0.3},
        {L"IPMN1", 0.0},
        {L"CPMN1", 0.0},
        {L"HZMX", 51.0},
        {L"HZMN", 49.0},
        {L"APMN1", 0.1},
        {L"VMN3", 222.0},
    };
    for (const auto& v : values)
        EXPECT_NEAR(v.value, value(*d, v.name), 1e-9) << panadNarrow(v.name);
    // A relay card of 4 in slot 1 and an I/O card working as outputs in
    // slot 2: every output, and only the first two inputs.
    for (const wchar_t* on :
         {L"DO1", L"DO6", L"DO7", L"DO10", L"DI1", L"DI2", L"AELI", L"STATE", L"MDI", L"MDMX"})
        EXPECT_TRUE(enabled(*d, on));
    for (const wchar_t* off : {L"DI3", L"DI6", L"DI7", L"DI10", L"MDI1", L"NMDMX3"})
        EXPECT_FALSE(enabled(*d, off));
}

// Serial numbers of the family's range are identified; another meter gives
// status 66 at once, with no error counted and no measurement read.
TEST_F(PanadAgainstSlave, OnlyTheFamilysSerialNumbersAreIdentified) {
    const struct {
        uint32_t serial;
        int status;
        int identity;
    } cases[] = {{800000000u, 1, 0}, {800999999u, 1, 0}, {801234567u, 66, 4104}, {799999999u, 66, 4104}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        PanadMeter m = panadMeter();
        m.serial = c.serial;
        startPanadSlave(m);
        std::unique_ptr<XCDriverDevicePANAD> d = makePanad();
        if (c.status == 66) {
            EXPECT_EQ(2, d->pollStep(&line));
            EXPECT_EQ(0, d->getErrorCount());
            EXPECT_TRUE(panadLog("fc 4 addr 0 ").empty());
        } else {
            cycle(*d);
        }
        EXPECT_EQ(c.status, d->getStatus());
        EXPECT_EQ(c.identity, d->verifyIdentity(&line));
    }
}

// Each phase's own "no extreme yet" pair invalidates that phase's extremes
// (and a phase-2 or phase-3 marker is never taken as a value); a marker on
// the active powers of either block keeps the reactive extremes of the
// cycle unsplit.
TEST_F(PanadAgainstSlave, NoExtremeMarkersInvalidateTheirPhase) {
    const struct {
        int address;
        uint32_t marker;
        std::vector<const wchar_t*> invalid;
        std::vector<const wchar_t*> kept;
    } cases[] = {
        // Phase 1's active power in the maxima: the block ends there, the
        // split waits for the next cycle.
        {100, 0x80000001u, {L"APMX1", L"NAPMX1", L"PFMX1", L"IPMX1", L"CPMN1", L"IPMN1"}, {L"VMX1", L"AMX1"}},
        // Phase 2's own pair: phase 1 decoded, phase 2 not fed.
        {110, 0x80000001u, {L"APMX2", L"NAPMX2", L"IPMX1"}, {L"APMX1", L"VMX2"}},
        // Phase 3's current in the minima.
        {216, 0xFFFFFFFFu, {L"AMN3", L"APMN3", L"NAPMN3", L"IPMN1"}, {L"APMN1", L"APMN2", L"VMN3"}},
        // The three-phase maxima and the per-phase apparent maxima of phase 2.
        {126, 0x80000001u, {L"APMX", L"NAPMX", L"IPMX", L"PFMX"}, {L"IPMX1", L"HZMX"}},
        {172, 0x80000001u, {L"VAMX2", L"NVAMX2"}, {L"VAMX1", L"VAMX3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        PanadMeter m = panadMeter();
        m.put(c.address, c.marker);
        // The current of phase 3 is the pair before its active power.
        if (c.address == 216)
            m.put(214, c.marker);
        startPanadSlave(m);
        std::unique_ptr<XCDriverDevicePANAD> d = makePanad();
        cycle(*d);
        ASSERT_EQ(1, d->getStatus());
        for (const wchar_t* name : c.invalid)
            EXPECT_FALSE(valued(*d, name)) << panadNarrow(name);
        for (const wchar_t* name : c.kept)
            EXPECT_TRUE(valued(*d, name)) << panadNarrow(name);
    }
}

// Fixed window: the demand held is the last one read, copied into the
// demand variables and their maxima before the record; only the maxima and
// minima are restarted (coil 2202) after it. Slicing window: the held
// demand is the largest maximum read (truncated to whole units), and the
// demand maxima are restarted too (coil 2104).
TEST_F(PanadAgainstSlave, DemandInFixedAndSlicingWindows) {
    const struct {
        const wchar_t* window;
        unsigned code;
        std::vector<std::pair<const wchar_t*, double>> values;
        double heldTotal;
        std::vector<std::string> restarts;
    } cases[] = {
        {L"Fixed", 16, {{L"MDI", 1.75}, {L"NMDI", 0.0}}, 1.75, {"set 5 addr 2202 values 1"}},
        {L"Slicing",
         16,
         {{L"MDI", 1.75}, {L"MDMX", 2.0}, {L"NMDMX", 0.0}},
         2.0,
         {"set 5 addr 2202 values 1", "set 5 addr 2104 values 1"}},
        // Per phase: phase 1 scaled only, phases 2 and 3 truncated.
        {L"Fixed",
         2,
         {{L"MDI1", 1.75}, {L"MDI2", 2.0}, {L"NMDI3", 3.0}, {L"MDI3", 0.0}},
         0.0,
         {"set 5 addr 2202 values 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + (c.window[0] == L'F' ? " Fixed" : " Slicing"));
        PanadMeter m = panadMeter();
        m.demandCode = c.code;
        startPanadSlave(m);
        std::unique_ptr<XCDriverDevicePANAD> d = makePanad(c.window);
        cycle(*d);
        ASSERT_EQ(1, d->getStatus());
        EXPECT_TRUE(d->isMaxDemandConfigured());
        for (const auto& v : c.values)
            EXPECT_NEAR(v.second, value(*d, v.first), 1e-9);
        EXPECT_NEAR(c.heldTotal, d->getDemandImport(3), 1e-9);
        EXPECT_EQ(c.code == 2, enabled(*d, L"MDI2"));
        EXPECT_EQ(c.code != 2, enabled(*d, L"MDI"));
        EXPECT_TRUE(panadLog("set ").empty());

        // Each case starts its own month file (they may share a period).
        const XCDateTime due = d->getNextStoreTime();
        wchar_t path[1024];
        d->getDataFilePath(path, 1024, due, 0);
        std::string hostPath;
        ASSERT_TRUE(widePathToHost(XCWString(path), hostPath));
        std::remove(hostPath.c_str());
        std::remove((hostPath.substr(0, hostPath.size() - 3) + "istd").c_str());
        d->onStoreTick(due);
        if (c.window[0] == L'F' && c.code == 16) {
            EXPECT_NEAR(1.75, value(*d, L"MDMX"), 1e-9);
        }
        EXPECT_TRUE(d->isResetMaxMinPending());
        EXPECT_EQ(c.window[0] == L'S', d->isResetMaxDemandPending());
        std::remove(log.c_str());
        cycle(*d);
        EXPECT_EQ(c.restarts, panadLog("set "));
        // The restarts come before the first read of the next cycle.
        const std::vector<std::string> requests = panadLog("");
        size_t lastSet = 0, firstRead = requests.size();
        for (size_t i = 0; i < requests.size(); ++i) {
            if (requests[i].compare(0, 4, "set ") == 0)
                lastSet = i;
            if (requests[i] == "fc 4 addr 0 count 30" && firstRead == requests.size())
                firstRead = i;
        }
        EXPECT_LT(lastSet, firstRead);
        EXPECT_FALSE(d->isResetMaxDemandPending());
    }
}

// A reset of an extreme restarts the meter's maxima and minima; a reset of
// a demand maximum its demand maxima, and nothing when no demand is
// computed.
TEST_F(PanadAgainstSlave, VariableResetsRestartTheMetersRegisters) {
    const struct {
        unsigned code;
        const wchar_t* reset;
        std::vector<std::string> written;
    } cases[] = {
        {16, L"AMX1", {"set 5 addr 2202 values 1"}},
        {16, L"MDMX", {"set 5 addr 2104 values 1"}},
        {0, L"MDMX", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        PanadMeter m = panadMeter();
        m.demandCode = c.code;
        startPanadSlave(m);
        std::unique_ptr<XCDriverDevicePANAD> d = makePanad();
        cycle(*d);
        ASSERT_EQ(1, d->getStatus());
        EXPECT_TRUE(d->resetVariable(d->findVariable(c.reset)->getCode()));
        std::remove(log.c_str());
        cycle(*d);
        EXPECT_EQ(c.written, panadLog("set "));
    }
}

// A forced output is written to its coil (DO3 is coil 2) and then no longer
// forced; a write the meter refuses keeps it forced.
TEST_F(PanadAgainstSlave, ForcedOutputsWriteTheirCoils) {
    startPanadSlave(panadMeter());
    std::unique_ptr<XCDriverDevicePANAD> d = makePanad();
    cycle(*d);
    XCVSVariable* output = d->findVariable(L"DO3");
    ASSERT_TRUE(d->forceVariable(output, panadNumber(1)));
    EXPECT_EQ(1, d->writePendingValues(&line));
    EXPECT_EQ(std::vector<std::string>{"set 5 addr 2 values 1"}, panadLog("set "));
    EXPECT_FALSE(output->hasForcedValue());

    startPanadSlave(panadMeter(), {"--refuse", "5:0=10"});
    ASSERT_TRUE(d->forceVariable(output, panadNumber(0)));
    EXPECT_EQ(0, d->writePendingValues(&line));
    EXPECT_TRUE(output->hasForcedValue());
}

// A stored record's file names the meter's demand quantity (391), its
// protection (479) and its analog input (418) in its header.
TEST_F(PanadAgainstSlave, StoredFileHeaderFollowsTheMeter) {
    startPanadSlave(panadMeter());
    std::unique_ptr<XCDriverDevicePANAD> d = makePanad();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    const XCDateTime due = d->getNextStoreTime();
    d->onStoreTick(due);
    wchar_t path[1024];
    d->getDataFilePath(path, 1024, due, 0);
    std::string hostPath;
    ASSERT_TRUE(widePathToHost(XCWString(path), hostPath));
    const std::string file = dumpStdFile(hostPath);
    EXPECT_NE(std::string::npos, file.find("name DrvPANAD\n")) << file;
    for (const char* item : {"187 12\n", "1df -3\n", "1a2 -1\n", "1ef -2\n", "140 -1\n", "189 -3\n"})
        EXPECT_NE(std::string::npos, file.find(item)) << item << "\n" << file;
}

// ---------------------------------------------------------------- set-up

namespace {

// The set-up registers of a meter with a protection, a relay card of 4 and
// an analog card in slot 1 and an I/O card working as outputs in slot 2.
std::vector<std::string> panadSetupRegisters() {
    // Alarms 2-5 all zero.
    std::string zeros = "0";
    for (int i = 1; i < 40; ++i)
        zeros += ",0";
    return {"--registers", "1101=1,0,100,200,50",
            "--registers", "1300=0,3",
            "--registers", "20000=258,7,0,40,1283",
            "--registers", "20010=0,0,65535,65526,0",
            "--registers", "1150=0,500,65535,65436,30,1538,0,0,0,0,0,1000,0,10,5,256",
            "--registers", "1170=" + zeros,
            "--registers", "1050=4321,0"};
}

PanadMeter panadSetupMeter() {
    PanadMeter m = panadMeter();
    m.cards = {{10002, 1}, {10004, 1}, {10007, 1}, {10013, 1}};
    return m;
}

std::string panadXml(const XmlDocument& document) {
    XCString text;
    document.toString(text, false);
    return text.data();
}

std::string panadSetupText(const XmlDocument& document, const wchar_t* path) {
    XCWString text;
    document.getRoot()->getChildText(text, path, L"<absent>");
    return panadNarrow(text.data());
}

// Every progress value a request publishes.
class PanadProgress : public XCHttpTaskProgress {
public:
    void setPercentDone(double percent) override {
        XCHttpTaskProgress::setPercentDone(percent);
        seen.push_back(percent);
    }
    // Whether the values never go back and stay within 0-100, ending at 100.
    bool rising() const {
        for (size_t i = 0; i < seen.size(); ++i)
            if (seen[i] < 0.0 || seen[i] > 100.0 || (i > 0 && seen[i] < seen[i - 1]))
                return false;
        return !seen.empty() && seen.back() == 100.0;
    }
    std::vector<double> seen;
};

std::wstring panadScrambled(const wchar_t* password) {
    wchar_t buffer[128];
    std::wcsncpy(buffer, password, 127);
    buffer[127] = 0;
    scrambleToHexText(buffer, 128);
    return buffer;
}

} // namespace

// The set-up read builds the document from the meter's registers, with the
// firmware read as identification reads it and the progress within 0-100;
// the password never appears. Written back unchanged, the document reads
// back the same, and a password is written only when one was given.
TEST_F(PanadAgainstSlave, SetupReadAndWrittenBackRoundTrips) {
    startPanadSlave(panadSetupMeter(), panadSetupRegisters());
    std::unique_ptr<XCDriverDevicePANAD> d = makePanad();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    XmlDocument setup;
    PanadProgress progress;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, &progress, &setup));
    EXPECT_TRUE(progress.rising()) << ::testing::PrintToString(progress.seen);
    const struct {
        const wchar_t* path;
        const char* text;
    } expected[] = {
        {L"information/version", "1023"},
        {L"information/model", "PANAD"},
        {L"information/modelNumber", "300 A"},
        {L"information/numReleSlot1", "4"},
        {L"information/numReleSlot2", "<absent>"},
        {L"information/ioSlot1", "F"},
        {L"information/ioSlot2", "1"},
        {L"information/analogicSlot1", "T"},
        {L"information/analogicSlot2", "F"},
        {L"information/hasPasswordPANAD", "F"},
        {L"information/password", "<absent>"},
        {L"information/lineFrequency", "L2"},
        {L"information/aEPulseRate", "100"},
        {L"information/rEPulseRate", "200"},
        {L"information/pulseWidth", "50"},
        {L"information/hasPhasePhaseVoltage", "F"},
        {L"information/isCurrentInv", "T"},
        {L"information/isPhaseInv", "T"},
        {L"difProtection/hasDifProtection", "T"},
        {L"difProtection/firedCurrent", "500 mA"},
        {L"difProtection/firedTime", "300 ms"},
        {L"analogs/analog?num=0?/min", "16908295"},
        {L"analogs/analog?num=0?/max", "40"},
        {L"analogs/analog?num=0?/varCode", "5"},
        {L"analogs/analog?num=0?/type", "3"},
        {L"analogs/analog?num=1?/max", "-10"},
        {L"alarms/alarm?num=0?/max", "500"},
        {L"alarms/alarm?num=0?/min", "-100"},
        {L"alarms/alarm?num=0?/delay", "30"},
        {L"alarms/alarm?num=0?/varCode", "6"},
        {L"alarms/alarm?num=0?/port", "2"},
        {L"alarms/alarm?num=1?/max", "1000"},
        {L"alarms/alarm?num=1?/port", "0"},
        {L"alarms/alarm?num=5?/delay", "0"},
        {L"maxDemand/varCode", "16"},
        {L"maxDemand/period", "15"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(e.text, panadSetupText(setup, e.path)) << panadNarrow(e.path);
    const std::string before = panadXml(setup);

    std::remove(log.c_str());
    progress.seen.clear();
    ASSERT_EQ(0, d->deviceRequest(&line, 2, &progress, &setup));
    EXPECT_TRUE(progress.rising()) << ::testing::PrintToString(progress.seen);
    const std::vector<std::string> writes = panadLog("set ");
    const std::vector<std::string> head = {
        "set 16 addr 1101 values 1",    "set 16 addr 1103 values 100",
        "set 16 addr 1104 values 200",  "set 16 addr 1105 values 50",
        "set 16 addr 1300 values 0,3",  "set 16 addr 1250 values 16,15",
        "set 16 addr 20000 values 258", "set 16 addr 1150 values 0,500,65535,65436,30,1538"};
    ASSERT_LE(head.size(), writes.size());
    EXPECT_EQ(head, std::vector<std::string>(writes.begin(), writes.begin() + head.size()));
    // The analog channel of slot 1, the I/O card of slot 2 as outputs,
    // whether a password is asked for (no password given), then the apply
    // coil.
    const std::vector<std::string> tail = {"set 16 addr 20000 values 258,7,0,40,1283",
                                           "set 16 addr 20010 values 0", "set 16 addr 1051 values 0",
                                           "set 5 addr 2000 values 1"};
    EXPECT_EQ(tail, std::vector<std::string>(writes.end() - tail.size(), writes.end()));
    XmlDocument again;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, &progress, &again));
    EXPECT_EQ(before, panadXml(again));

    // A password given is written with the protection flag.
    setup.getRoot()->findNode(L"information")->setChildText(L"password", panadScrambled(L"1234").c_str());
    setup.getRoot()->findNode(L"information")->setChildText(L"hasPasswordPANAD", L"T");
    std::remove(log.c_str());
    ASSERT_EQ(0, d->deviceRequest(&line, 2, &progress, &setup));
    const std::vector<std::string> withPassword = panadLog("set 16 addr 105");
    EXPECT_EQ(std::vector<std::string>{"set 16 addr 1050 values 1234,256"}, withPassword);

    // Another voltage measurement: the next poll identifies the meter again.
    EXPECT_FALSE(d->needsIdentification());
    setup.getRoot()->findNode(L"information")->setChildText(L"hasPhasePhaseVoltage", L"T");
    ASSERT_EQ(0, d->deviceRequest(&line, 2, &progress, &setup));
    EXPECT_TRUE(d->needsIdentification());
}

// A meter that refuses its password registers is protected: the next write
// unlocks it with "password2" first; a password it refuses fails every
// attempt with 4128.
TEST_F(PanadAgainstSlave, ProtectedMeterIsUnlockedWithTheTypedPassword) {
    for (bool wrong : {false, true}) {
        SCOPED_TRACE(wrong);
        std::vector<std::string> extra = panadSetupRegisters();
        extra.insert(extra.end(), {"--absent", "4:1050=2"});
        if (wrong)
            extra.insert(extra.end(), {"--refuse", "16:1050=2"});
        startPanadSlave(panadSetupMeter(), extra);
        std::unique_ptr<XCDriverDevicePANAD> d = makePanad();
        cycle(*d);
        XmlDocument setup;
        ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &setup));
        EXPECT_EQ("T", panadSetupText(setup, L"information/hasPasswordPANAD"));
        EXPECT_EQ("<absent>", panadSetupText(setup, L"information/password"));
        EXPECT_TRUE(d->isPasswordProtected());
        setup.getRoot()->findNode(L"information")->setChildText(L"password2", panadScrambled(L"777").c_str());
        std::remove(log.c_str());
        EXPECT_EQ(wrong ? 4128 : 0, d->deviceRequest(&line, 2, nullptr, &setup));
        const std::vector<std::string> writes = panadLog("set ");
        if (wrong) {
            EXPECT_TRUE(writes.empty());
            EXPECT_EQ(2u, panadLog("fc 16 addr 1050").size());
        } else {
            ASSERT_FALSE(writes.empty());
            EXPECT_EQ("set 16 addr 1050 values 777,0", writes.front());
        }
    }
}

// A text the meter has no code for, or a number its register cannot hold,
// is refused before anything is written.
TEST_F(PanadAgainstSlave, SetupValuesOutsideTheTablesAreRefused) {
    startPanadSlave(panadSetupMeter(), panadSetupRegisters());
    std::unique_ptr<XCDriverDevicePANAD> d = makePanad();
    cycle(*d);
    const struct {
        const wchar_t* element;
        const wchar_t* text;
    } cases[] = {
        {L"information/lineFrequency", L"L4"},   {L"information/lineFrequency", L""},
        {L"difProtection/firedCurrent", L"2 A"}, {L"difProtection/firedTime", L"2 s"},
        {L"information/pulseWidth", L"70000"},   {L"alarms/alarm?num=3?/max", L"12x"},
        {L"alarms/alarm?num=3?/port", L"256"},   {L"information/password2", L"not scrambled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(panadNarrow(c.element) + " " + panadNarrow(c.text));
        XmlDocument setup;
        ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &setup));
        if (XmlNode* node = setup.getRoot()->findNode(c.element))
            node->setText(c.text);
        else
            setup.getRoot()->findNode(L"information")->setChildText(std::wcschr(c.element, L'/') + 1, c.text);
        std::remove(log.c_str());
        EXPECT_EQ(4608, d->deviceRequest(&line, 2, nullptr, &setup));
        EXPECT_TRUE(panadLog("set ").empty());
    }
}

// The commands, the station and speed change and the demand window key.
TEST_F(PanadAgainstSlave, CommandsSpeedAndWindowKey) {
    startPanadSlave(panadSetupMeter(), {"--registers", "1000=1,256,0"});
    std::unique_ptr<XCDriverDevicePANAD> d = makePanad(L"fixed");
    EXPECT_EQ(1, d->getMdWindow());
    XmlDocument saved;
    ASSERT_EQ(1, d->saveConfig(saved.createRoot(L"driver")));
    EXPECT_EQ("Slicing", panadSetupText(saved, L"mdWindow"));
    cycle(*d);

    const struct {
        int type;
        std::vector<std::string> written;
    } commands[] = {{4, {"set 5 addr 2101 values 1"}}, {14, {"set 5 addr 2100 values 1"}}};
    for (const auto& c : commands) {
        std::remove(log.c_str());
        EXPECT_EQ(0, d->deviceRequest(&line, c.type, nullptr, nullptr));
        EXPECT_EQ(c.written, panadLog("set "));
    }
    std::remove(log.c_str());
    // Already at 19200 baud (index 1): nothing to write; 4800 baud is not
    // a speed of the meter.
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 0, 14));
    EXPECT_EQ(0, d->setDeviceBaudRate(&line, 0, 12));
    EXPECT_TRUE(panadLog("set ").empty());
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 7, 15));
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 1000 values 7,512,256", "set 5 addr 2000 values 1"}),
              panadLog("set "));
}

// The unit set-up: an entry formats its variables with their maxima and
// minima; the demand variables follow the unit of the power they measure,
// and none for a current demand; the frequency takes decimals only.
TEST_F(PanadAgainstSlave, UnitSetupFormatsDemandByItsQuantity) {
    const struct {
        unsigned code;
        bool demandFormatted;
    } cases[] = {{16, true}, {34, true}, {49, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        std::unique_ptr<XCDriverDevicePANAD> d = makePanad();
        d->configureDemand(c.code, false);
        XmlDocument units;
        XmlNode* root = units.createRoot(L"units");
        for (const wchar_t* name : {L"AP-VA", L"HZ"}) {
            XmlNode* unit = root->addChild(L"unit");
            unit->setChildText(L"name", name);
            unit->setChildText(L"factor", L"6");
            unit->setChildText(L"decimals", L"2");
        }
        d->applyUnits(root);
        for (const wchar_t* name : {L"API1", L"APMX1", L"APMN1", L"NVAI"}) {
            EXPECT_EQ(6, d->findVariable(name)->getDisplayUnitsFactor()) << panadNarrow(name);
            EXPECT_EQ(2, d->findVariable(name)->getDisplayDecimals()) << panadNarrow(name);
        }
        EXPECT_EQ(0, d->findVariable(L"HZMX")->getDisplayUnitsFactor());
        EXPECT_EQ(2, d->findVariable(L"HZMX")->getDisplayDecimals());
        EXPECT_EQ(c.demandFormatted, d->findVariable(L"MDI")->getDisplayUnitsFactor() == 6);
        EXPECT_EQ(c.demandFormatted, d->findVariable(L"NMDMX")->getDisplayUnitsFactor() == 6);
    }
}

// Without a differential protection the cycle skips its registers and its
// variables stay disabled; an I/O card working as inputs enables its slot's
// inputs instead of its outputs.
TEST_F(PanadAgainstSlave, CardsAndProtectionShapeTheCycle) {
    PanadMeter m = panadMeter();
    m.slot2Mode = 1;
    startPanadSlave(m, {"--registers", "11036=0"});
    std::unique_ptr<XCDriverDevicePANAD> d = makePanad();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    EXPECT_FALSE(d->getHasDifProtection());
    EXPECT_TRUE(panadLog("fc 4 addr 20001").empty());
    EXPECT_EQ(1u, panadLog("fc 1 addr 10 count 10").size());
    for (const wchar_t* off : {L"AELI", L"STATE", L"DO7", L"DO10"})
        EXPECT_FALSE(enabled(*d, off)) << panadNarrow(off);
    for (const wchar_t* on : {L"DO1", L"DO6", L"DI7", L"DI10"})
        EXPECT_TRUE(enabled(*d, on)) << panadNarrow(on);
}
