#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/indicators/XCDriverDeviceTAHIK.h"
#include "drivers/lines/XCConnectionRS.h"
#include "foundation/sys/WidePath.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/values/XCValue.h"
#include "model/values/XCVSFlagSet.h"
#include "model/variables/XCVSVariable.h"
#include "model/variables/XCVSVariableFlow.h"

// The TAHIK indicator polled against a pymodbus slave on a pty pair: each
// model as the device names itself in registers 10000-10001, its block
// decoded, its peaks and valleys zeroed on the wire.

namespace {

std::string tahikNarrow(const XCWString& text) {
    XCString narrow;
    wideToUtf8(narrow, text);
    return narrow.data();
}

// A model's block (registers from 1 on) and what the driver makes of it.
struct TahikModelCase {
    uint32_t code;
    const char* text;
    std::vector<uint32_t> block;
    std::vector<std::pair<const wchar_t*, double>> values;
    // Registers zeroed with function 6 after a store tick.
    std::vector<int> zeroed;
};

// 0xFF38 0xFFFF: -200 as the low word of a negative 32-bit value.
const std::vector<TahikModelCase>& tahikModelCases() {
    static const std::vector<TahikModelCase> cases = {
        {1, "AC", {0, 65535, 0, 1500, 0, 2500, 0}, {{L"ME", 65.535}, {L"VL", 1.5}, {L"PK", 2.5}}, {4, 6}},
        {2, "DC", {0, 65535, 0, 1500, 0, 2500, 0}, {{L"ME", -0.001}, {L"VL", 1.5}, {L"PK", 2.5}}, {4, 6}},
        {3,
         "ZUR",
         {2301, 5120, 11, 500, 12, 345, 678, 2400, 2200, 6000, 100, 13, 250, 1, 5},
         {{L"VI", 230.1},
          {L"AI", 5.12},
          {L"API", 11.5},
          {L"AE", 12345.678},
          {L"VMX", 240.0},
          {L"VMN", 220.0},
          {L"AMX", 6.0},
          {L"AMN", 0.1},
          {L"APMX", 13.25},
          {L"APMN", 1.005}},
         {8, 9, 10, 11, 12, 13, 14, 15}},
        {4,
         "FT",
         {1, 0, 2, 0, 1500, 1, 0, 5, 0},
         {{L"ME", 655.36}, {L"PK", 150.0}, {L"VL", 5.0}},
         {4, 5, 7, 8}},
        {5, "CT", {0, 12345}, {{L"C1", 12345.0}}, {}},
        {7, "WG", {0, 7, 0, 1, 0, 9, 0}, {{L"ME", 0.007}, {L"VL", 0.001}, {L"PK", 0.009}}, {4, 6}},
        {9,
         "TMP",
         {0xFFFF, 0xFF38, 1, 0, 150, 0, 300},
         {{L"ME", -20.0}, {L"VL", 15.0}, {L"PK", 30.0}},
         {4, 5, 6, 7}},
        {10,
         "SG",
         {0, 1234, 3, 0xFFFF, 0xFFFF, 0, 2000},
         {{L"ME", 1.234}, {L"VL", -0.001}, {L"PK", 2.0}},
         {4, 5, 6, 7}},
    };
    return cases;
}

class TahikAgainstSlave : public ::testing::Test {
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
    void startTahikSlave(uint32_t code, const std::vector<uint32_t>& block) {
        slave.reset();
        std::remove(log.c_str());
        std::string registers = "1=";
        for (size_t i = 0; i < block.size(); ++i)
            registers += (i ? "," : "") + std::to_string(block[i]);
        ASSERT_EQ(
            0, ::startSlave(slave,
                            {"--rtu", pty.slaveEnd(), "--log", log, "--registers", registers, "--registers",
                             "10000=" + std::to_string(code >> 16) + "," + std::to_string(code & 0xFFFF)}));
    }
    std::unique_ptr<XCDriverDeviceTAHIK>
    makeTahik(const std::vector<std::pair<const wchar_t*, const wchar_t*>>& keys = {},
              const char* counterFactor = nullptr, bool flow = false) {
        const DriverTypeRegistration* registration = modelRegistry().byName("TAHIK");
        EXPECT_TRUE(registration && registration->device.create);
        std::unique_ptr<XCDriverDeviceTAHIK> d(
            static_cast<XCDriverDeviceTAHIK*>(registration->device.create(registration->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"T1");
        e->setChildText(L"name", L"Panel");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"10");
        for (const auto& k : keys)
            e->setChildText(k.first, k.second);
        if (counterFactor) {
            XCWString factor;
            utf8ToWide(factor, XCString(counterFactor));
            e->addChild(L"counter")->setChildText(L"factor", factor);
        }
        if (flow)
            e->addChild(L"flow")->setChildText(L"enabled", L"T");
        EXPECT_EQ(1, d->loadConfig(e));
        d->start();
        return d;
    }
    int cycle(XCDriverDeviceTAHIK& d) {
        int calls = 1;
        while (calls < 20 && d.pollStep(&line) == 1)
            ++calls;
        return calls;
    }
    std::vector<std::string> tahikWrites() {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if (l.compare(0, 4, "set ") == 0)
                out.push_back(l);
        return out;
    }
    static std::vector<std::string> zeroWrites(const std::vector<int>& registers) {
        std::vector<std::string> out;
        for (int r : registers)
            out.push_back("set 6 addr " + std::to_string(r) + " values 0");
        return out;
    }
    // The value a reader gets (scaled for the counter and the flow).
    double handedOut(XCDriverDeviceTAHIK& d, const wchar_t* name, bool& present) {
        XCValue value;
        present = d.getVariableValue(d.findVariable(name), value);
        return value.getDouble();
    }

    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
};

} // namespace

// Every model: identified from its code, its own variables enabled (and no
// other), its block decoded, its name in the set-up document, and after a
// stored record its peak and valley registers (none for CT) zeroed with
// function 6 before the next read; the ticks that store nothing (the line
// runs one each second) leave the peaks held.
TEST_F(TahikAgainstSlave, EachModelDecodedAndItsExtremesZeroed) {
    for (const TahikModelCase& c : tahikModelCases()) {
        SCOPED_TRACE(c.text);
        startTahikSlave(c.code, c.block);
        std::unique_ptr<XCDriverDeviceTAHIK> d = makeTahik();
        cycle(*d);
        ASSERT_EQ(1, d->getStatus());
        EXPECT_EQ(static_cast<int>(c.code), d->getModelCode());
        for (const auto& v : c.values) {
            XCVSVariable* variable = d->findVariable(v.first);
            ASSERT_NE(nullptr, variable);
            EXPECT_TRUE(variable->getEnabled());
            double value = 0.0;
            variable->getValueDouble(value);
            EXPECT_NEAR(v.second, value, 1e-9) << "variable " << tahikNarrow(XCWString(v.first));
        }
        EXPECT_EQ(c.code == 3, d->findVariable(L"VI")->getEnabled());
        EXPECT_EQ(c.code == 5, d->findVariable(L"C1")->getEnabled());
        EXPECT_EQ(c.code != 3 && c.code != 5, d->findVariable(L"ME")->getEnabled());
        // CT keeps no maximum and minimum.
        EXPECT_EQ(c.code != 5, d->getSelectionFlags().test(0));

        XmlDocument setup;
        XCHttpTaskProgress progress;
        EXPECT_EQ(0, d->deviceRequest(&line, 1, &progress, &setup));
        XCWString model;
        setup.getRoot()->getChildText(model, L"information/model", L"");
        EXPECT_EQ(std::string(c.text), tahikNarrow(model));
        EXPECT_EQ(100.0, progress.getPercentDone());
        EXPECT_EQ(4097, d->deviceRequest(&line, 2, &progress, &setup));

        EXPECT_TRUE(tahikWrites().empty());
        const XCDateTime due = d->getNextStoreTime();
        d->onStoreTick(due);
        EXPECT_TRUE(d->isResetExtremesPending());
        cycle(*d);
        EXPECT_EQ(zeroWrites(c.zeroed), tahikWrites());
        EXPECT_FALSE(d->isResetExtremesPending());
        for (int tick = 0; tick < 3; ++tick) {
            d->onStoreTick(due);
            EXPECT_FALSE(d->isResetExtremesPending());
            cycle(*d);
        }
        EXPECT_EQ(zeroWrites(c.zeroed), tahikWrites());
        // The next model's record starts a file of its own.
        wchar_t path[1024];
        d->getDataFilePath(path, 1024, due, 0);
        std::string hostPath;
        ASSERT_TRUE(widePathToHost(XCWString(path), hostPath));
        std::remove(hostPath.c_str());
    }
}

// Codes 0, 6, 8 and 11 are no TAHIK model: status 66 every cycle, the
// identity check 4104, no read of the measurement block.
TEST_F(TahikAgainstSlave, CodesOfNoModelAreRefused) {
    for (uint32_t code : {0u, 6u, 8u, 11u, 0x10003u}) {
        SCOPED_TRACE(code);
        startTahikSlave(code, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        std::unique_ptr<XCDriverDeviceTAHIK> d = makeTahik();
        EXPECT_EQ(2, d->pollStep(&line));
        EXPECT_EQ(66, d->getStatus());
        EXPECT_EQ(2, d->pollStep(&line));
        EXPECT_EQ(66, d->getStatus());
        EXPECT_EQ(4104, d->verifyIdentity(&line));
        XmlDocument setup;
        EXPECT_EQ(4104, d->deviceRequest(&line, 1, nullptr, &setup));
        std::ifstream in(log);
        for (std::string l; std::getline(in, l);)
            EXPECT_EQ(std::string::npos, l.find("fc 3")) << l;
    }
}

// A reset of a variable by a reader zeroes the device's extremes before the
// next read, as a store tick does.
TEST_F(TahikAgainstSlave, VariableResetZeroesTheDeviceExtremes) {
    startTahikSlave(4, {1, 0, 2, 0, 1500, 1, 0, 5, 0});
    std::unique_ptr<XCDriverDeviceTAHIK> d = makeTahik();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    EXPECT_TRUE(d->resetVariable(d->findVariable(L"PK")->getCode()));
    EXPECT_TRUE(d->isResetExtremesPending());
    cycle(*d);
    EXPECT_EQ(zeroWrites({4, 5, 7, 8}), tahikWrites());
}

// The counter: a count above 99999 is not fed, 99999 is; readers get the
// count times the measured value's decimals and the counter's factor.
TEST_F(TahikAgainstSlave, CounterScaledForReadersAndCountsOutOfRangeDropped) {
    startTahikSlave(5, {0, 12345});
    std::unique_ptr<XCDriverDeviceTAHIK> d = makeTahik({}, "2");
    cycle(*d);
    bool present = false;
    EXPECT_NEAR(24.69, handedOut(*d, L"C1", present), 1e-9);
    EXPECT_TRUE(present);

    startTahikSlave(5, {1, 100000 - 65536});
    d = makeTahik();
    cycle(*d);
    EXPECT_EQ(1, d->getStatus());
    handedOut(*d, L"C1", present);
    EXPECT_FALSE(present);

    startTahikSlave(5, {1, 99999 - 65536});
    d = makeTahik({{L"deviceMeasureDecimals", L"0"}});
    cycle(*d);
    EXPECT_NEAR(99999.0, handedOut(*d, L"C1", present), 1e-9);
    EXPECT_TRUE(present);
}

// A CT device with its flow enabled enables F1 at identification and feeds
// it the count every tenth store tick; without the flow F1 stays disabled
// and unfed.
TEST_F(TahikAgainstSlave, FlowEnabledOnlyWhenConfiguredAndFedEveryTenthTick) {
    for (bool flow : {true, false}) {
        SCOPED_TRACE(flow);
        startTahikSlave(5, {0, 500});
        std::unique_ptr<XCDriverDeviceTAHIK> d = makeTahik({}, nullptr, flow);
        cycle(*d);
        XCVSVariable* rate = d->findVariable(L"F1");
        ASSERT_NE(nullptr, rate);
        EXPECT_EQ(flow, rate->getEnabled());
        XCDateTime tick = d->getNextStoreTime();
        for (int i = 0; i < 9; ++i)
            d->onStoreTick(tick);
        EXPECT_EQ(0u, dynamic_cast<XCVSVariableFlow*>(rate)->getKeptCount());
        d->onStoreTick(tick);
        EXPECT_EQ(flow ? 1u : 0u, dynamic_cast<XCVSVariableFlow*>(rate)->getKeptCount());
    }
}

// A month file holds the model's header items and only the stored
// variables of the model identified, with the record date; CT's begin and
// end readings and its flow are never stored.
TEST_F(TahikAgainstSlave, StoredRecordsHoldTheIdentifiedModelOnly) {
    const struct {
        uint32_t code;
        std::vector<uint32_t> block;
        std::vector<const char*> items;
        std::vector<const char*> codes;
        std::vector<const char*> absent;
    } cases[] = {
        // ZUR: 392 = 1, 320 = -1 and 321 = -3; VI is 0x1003, AE 0x102e.
        {3,
         {2301, 5120, 11, 500, 12, 345, 678, 2400, 2200, 6000, 100, 13, 250, 1, 5},
         {"header 2188 1\n", "header 2140 -1\n", "header 2141 -3\n"},
         {" 1003 ", " 102e\n"},
         {" 13f8 ", " 06d6 "}},
        // CT: 392 = 1, 480 = -3; C1 is 0x16d6 (1750), ME (1016) is not there.
        {5, {0, 321}, {"header 2188 1\n", "header 21e0 -3\n"}, {" 16d6\n"}, {" 1003 ", " 03f8 "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        startTahikSlave(c.code, c.block);
        std::unique_ptr<XCDriverDeviceTAHIK> d = makeTahik({}, nullptr, true);
        cycle(*d);
        ASSERT_EQ(1, d->getStatus());
        const XCDateTime due = d->getNextStoreTime();
        d->onStoreTick(due);
        wchar_t path[1024];
        d->getDataFilePath(path, 1024, due, 0);
        std::string hostPath;
        ASSERT_TRUE(widePathToHost(XCWString(path), hostPath));
        const std::string file = dumpStdFile(hostPath);
        EXPECT_NE(std::string::npos, file.find("name DrvTAHIK\n")) << file;
        EXPECT_NE(std::string::npos, file.find("header 5136 10\n")) << file;
        for (const char* item : c.items)
            EXPECT_NE(std::string::npos, file.find(item)) << item << "\n" << file;
        for (const char* code : c.codes)
            EXPECT_NE(std::string::npos, file.find(code)) << code << "\n" << file;
        for (const char* code : c.absent)
            EXPECT_EQ(std::string::npos, file.find(code)) << code << "\n" << file;
        std::remove(hostPath.c_str());
    }
}

// Saved keys follow the model identified: CT its measure decimals, counter
// and flow; ZUR its voltage and current decimals; before identification
// only the user unit.
TEST_F(TahikAgainstSlave, SavedKeysFollowTheIdentifiedModel) {
    const struct {
        uint32_t code;
        std::vector<uint32_t> block;
        std::vector<const wchar_t*> present;
        std::vector<const wchar_t*> absent;
    } cases[] = {
        {0, {}, {L"userUnit"}, {L"deviceMeasureDecimals", L"deviceVoltageDecimals", L"counter", L"flow"}},
        {5,
         {0, 1},
         {L"userUnit", L"deviceMeasureDecimals", L"counter/factor", L"flow/window", L"flow/enabled"},
         {L"deviceVoltageDecimals", L"deviceCurrentDecimals"}},
        {3,
         {2301, 5120, 11, 500, 12, 345, 678, 2400, 2200, 6000, 100, 13, 250, 1, 5},
         {L"deviceVoltageDecimals", L"deviceCurrentDecimals"},
         {L"deviceMeasureDecimals", L"counter"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        std::unique_ptr<XCDriverDeviceTAHIK> d = makeTahik({{L"userUnit", L"bar"}});
        if (c.code) {
            startTahikSlave(c.code, c.block);
            cycle(*d);
            ASSERT_EQ(1, d->getStatus());
        }
        XmlDocument saved;
        XmlNode* e = saved.createRoot(L"driver");
        ASSERT_EQ(1, d->saveConfig(e));
        for (const wchar_t* key : c.present)
            EXPECT_NE(nullptr, e->findNode(key)) << tahikNarrow(XCWString(key));
        for (const wchar_t* key : c.absent)
            EXPECT_EQ(nullptr, e->findNode(key)) << tahikNarrow(XCWString(key));
        XCWString unit;
        e->getChildText(unit, L"userUnit", L"");
        EXPECT_EQ("bar", tahikNarrow(unit));
    }
}

// Decimals outside what the device shows and flow windows outside 1 to 900
// fall back to their defaults.
TEST(TahikConfig, DecimalsAndFlowWindowFallBack) {
    DataFolder data;
    const struct {
        const wchar_t* key;
        const wchar_t* text;
        int measure, voltage, current, window;
    } cases[] = {
        {L"deviceMeasureDecimals", L"-1", 3, 1, 3, 30},
        {L"deviceMeasureDecimals", L"7", 3, 1, 3, 30},
        {L"deviceMeasureDecimals", L"0", 0, 1, 3, 30},
        {L"deviceVoltageDecimals", L"5", 3, 1, 3, 30},
        {L"deviceVoltageDecimals", L"0", 3, 0, 3, 30},
        {L"deviceCurrentDecimals", L"2", 3, 1, 2, 30},
        {L"deviceCurrentDecimals", L"9", 3, 1, 3, 30},
        {L"window", L"0", 3, 1, 3, 30},
        {L"window", L"901", 3, 1, 3, 30},
        {L"window", L"900", 3, 1, 3, 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(tahikNarrow(XCWString(c.key)) + "=" + tahikNarrow(XCWString(c.text)));
        const DriverTypeRegistration* registration = modelRegistry().byName("TAHIK");
        std::unique_ptr<XCDriverDeviceTAHIK> d(
            static_cast<XCDriverDeviceTAHIK*>(registration->device.create(registration->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"name", L"Panel");
        e->setChildText(L"stNum", L"1");
        if (std::wstring(c.key) == L"window")
            e->addChild(L"flow")->setChildText(L"window", c.text);
        else
            e->setChildText(c.key, c.text);
        ASSERT_EQ(1, d->loadConfig(e));
        EXPECT_EQ(c.measure, d->getMeasureDecimals());
        EXPECT_EQ(c.voltage, d->getVoltageDecimals());
        EXPECT_EQ(c.current, d->getCurrentDecimals());
        EXPECT_EQ(c.window, d->getFlowWindow());
    }
}
