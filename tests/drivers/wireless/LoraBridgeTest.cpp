#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/sys/ThreadSupport.h"
#include "model/values/XCValue.h"
#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/DriverApplicationHooks.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCDeviceTransaction.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/wireless/XCDriverDeviceBRIDGELR.h"
#include "drivers/wireless/XCDriverDeviceDETI.h"
#include "drivers/wireless/XCDriverDevicePEKUN.h"
#include "drivers/wireless/XCDriverDeviceVULIN.h"
#include "drivers/wireless/XCDriverVarsDeviceDETI.h"
#include "drivers/wireless/XCDriverVarsDevicePEKUN.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"
#include "platform/XCHostPath.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

// The LoRa bridge, the wireless sensors behind it and the LoRa measuring
// module on a generic serial line, against pymodbus RTU stations on a
// socat pty: the bridge is station 1, VULIN 3, DETI 4 and PEKUN 5.

namespace {

const int kBridge = 1, kVulin = 3, kDeti = 4, kPekun = 5;

// A radio-wait clock whose time passes only by the sleeps asked of it.
class FakeWaitClock : public XCDriverConnection::WaitClock {
public:
    uint64_t nowMs() override { return now.load(); }
    void sleepMs(uint32_t ms) override { now += ms; }
    std::atomic<uint64_t> now{1000};
};

// Records what the drivers write into the application document.
class ModeWriteHooks : public DriverApplicationHooks {
public:
    bool setDeviceDriverType(const XCWString&, const wchar_t*) override { return true; }
    void renewDevicesTreeStamp() override {}
    bool setDeviceChildText(const XCWString& idOrName, const wchar_t* child, const wchar_t* text) override {
        writes.push_back(std::wstring(idOrName.data()) + L"/" + child + L"=" + text);
        return true;
    }
    std::vector<std::wstring> writes;
};

std::string setting(int station, int first, const std::vector<int>& values) {
    std::string text = std::to_string(station) + ":" + std::to_string(first) + "=";
    for (size_t i = 0; i < values.size(); ++i)
        text += (i ? "," : "") + std::to_string(values[i]);
    return text;
}

// The bridge's status block: identifier, firmware, operating mode, radio
// mode and plan, link register and bus busy mode.
std::vector<int> bridgeBlock(int identifier, int firmware, int mode, int modeU, int freqU, int busy) {
    std::vector<int> r(108, 0);
    r[0] = 'A';
    r[1] = 0;
    r[2] = 1;
    r[3] = 2;
    r[5] = firmware;
    r[6] = identifier;
    r[7] = 0x0102;
    r[9] = 77;
    r[15] = kBridge;
    r[17] = 1;
    r[19] = mode;
    r[81] = modeU;
    r[83] = 3;
    r[85] = freqU;
    r[87] = 2;
    r[89] = 4242;
    r[91] = 128;
    r[103] = 14;
    r[105] = 99;
    r[106] = 0;
    r[107] = busy;
    return r;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class LoraFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ready());
        rootPath = XCHostPath::root();
        ::mkdir((rootPath + "/var").c_str(), 0755);
        ::mkdir((rootPath + "/var/log").c_str(), 0755);
        initLogSystem(L"EMERG", L"FILE", L"/var/log/");
        events.reset(new XCSystemEventsServer());
        data.reset(new DataFolder());
        XCDriverDeviceBRIDGELR::setWritePauseMs(0);
        XCDriverDeviceLoraSensor::setWritePauseMs(0);
        XCDriverDevicePEKUN::setWritePauseMs(0);
        XCDriverConnection::setWaitClock(&clock);
    }
    void TearDown() override {
        XCDriverConnection::setWaitClock(nullptr);
        XCDriverDeviceBRIDGELR::setWritePauseMs(250);
        XCDriverDeviceLoraSensor::setWritePauseMs(200);
        XCDriverDevicePEKUN::setWritePauseMs(250);
        installDriverApplicationHooks(nullptr);
        if (line) {
            for (XCDriver* d : added)
                line->removeChild(d);
            line->close();
        }
        line.reset();
        slave.reset();
        data.reset();
        events.reset();
        initLogSystem(L"NONE", L"CONSOLE", nullptr);
    }
    // The slave with its stations and settings, and the line to it.
    void start(const std::vector<std::string>& settings, bool withBridge = true) {
        std::vector<std::string> args = {"--rtu",
                                         pty.slaveEnd(),
                                         "--log",
                                         rootPath + "/requests.log",
                                         "--log-stations",
                                         "--station",
                                         std::to_string(kVulin),
                                         "--station",
                                         std::to_string(kDeti),
                                         "--station",
                                         std::to_string(kPekun)};
        for (const std::string& s : settings) {
            const size_t colon = s.find(':');
            const std::string kind = s.substr(0, colon);
            if (kind == "bits" || kind == "inputs") {
                args.push_back("--" + kind);
                args.push_back(s.substr(colon + 1));
            } else {
                args.push_back("--registers");
                args.push_back(s);
            }
        }
        ASSERT_EQ(0, startSlave(slave, args));
        XmlDocument doc;
        XmlNode* e = doc.createRoot(L"device");
        e->setChildText(L"id", L"L1");
        e->setChildText(L"name", L"Radio line");
        e->setChildText(L"port", L"2");
        e->setChildText(L"baudRate", L"19200");
        e->setChildText(L"timeOut", L"300");
        if (withBridge)
            e->addChild(L"childDevices")->addChild(L"childDevice")->setChildText(L"driver", L"ZUJUS+");
        line.reset(new XCDriverConnectionGRS());
        ASSERT_EQ(1, line->loadConfig(e));
        ASSERT_EQ(1, line->open());
    }
    template <typename Device>
    std::unique_ptr<Device> make(const wchar_t* name, int station, const std::string& extra = "") {
        std::unique_ptr<Device> d(new Device());
        XmlDocument config;
        const std::string xml = "<device><id>" + narrow(name) + "</id><name>" + narrow(name) +
                                "</name><stNum>" + std::to_string(station) +
                                "</stNum><savePeriod>900</savePeriod>" + extra + "</device>";
        EXPECT_TRUE(config.parse(xml.c_str()));
        EXPECT_EQ(1, d->loadConfig(config.getRoot()));
        d->start();
        if (line) {
            line->addChild(d.get());
            added.push_back(d.get());
        }
        return d;
    }
    static std::string narrow(const wchar_t* w) { return std::string(w, w + std::wcslen(w)); }
    static int pollCycle(XCDriverDevice& d, XCDriverConnection& on) {
        int result = 1;
        for (int calls = 0; calls < 40 && (result = d.pollStep(&on)) == 1; ++calls) {
        }
        return result;
    }
    static double value(XCDriver& d, const wchar_t* name) {
        XCDriver::VariableHandle handle = 0;
        XCValue v;
        if (!d.getVariableHandle(name, handle) || d.getVariableStatusByHandle(handle) == 0 ||
            !d.getVariableValueByHandle(handle, v))
            return -9999;
        return v.getDouble();
    }
    std::string requests() const { return readText(rootPath + "/requests.log"); }
    std::string logText() const { return readText(rootPath + "/var/log/log.txt"); }
    static std::string readText(const std::string& path) {
        std::string out;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                out.append(buffer, n);
            std::fclose(f);
        }
        return out;
    }
    // Writes registers of a station through the line (function 16).
    void setRegisters(int station, int first, const std::vector<int>& values) {
        std::vector<uint8_t> bytes;
        for (int v : values) {
            bytes.push_back(static_cast<uint8_t>(v >> 8));
            bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        }
        XCModBusTransaction t(0, 0);
        ASSERT_TRUE(XCDriver::writeRegistersWithRetry(t, line.get(), station, first,
                                                      static_cast<int>(values.size()), bytes.data(), 16, 3));
    }

    PtyPair pty;
    std::string rootPath;
    FakeWaitClock clock;
    std::unique_ptr<XCSystemEventsServer> events;
    std::unique_ptr<DataFolder> data;
    std::unique_ptr<PeerProcess> slave;
    std::unique_ptr<XCDriverConnectionGRS> line;
    std::vector<XCDriver*> added;
};

// ------------------------------------------------------------------ bridge

TEST(LoraAirtime, TimeOnAirDutyCycleAndAnswer) {
    const struct {
        int mode, plan, length, expected;
    } cases[] = {
        {9, 0, 8, 918},    // SF 7, 500 kHz, duty 1 %
        {0, 0, 8, 101082}, // SF 12, 125 kHz, low data rate
        {0, 5, 8, 992982}, // duty 0.1 %
        {7, 7, 8, 360},    // duty 10 %
        {4, 8, 17, 16728}, // a longer request
        {2, 1, 0, 21012},  // an empty payload
        {0, 0, 0, 67626},  // no payload symbols beyond the minimum
        {9, 6, 1, 6012},   //
        {10, 0, 8, 0},     // mode out of range
        {-1, 0, 8, 0},     //
        {9, 9, 8, 0},      // plan out of range
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, XCDriverDeviceBRIDGELR::airtimeMs(c.mode, c.plan, c.length))
            << "mode " << c.mode << " plan " << c.plan << " length " << c.length;
}

// The line writes link flag 0 (register 106 := 1) to its master bridge,
// checks which stations answer, then writes link flag 1 (106 := 0); a
// request to a station behind the radio waits its airtime on the line's
// clock, one to the bridge itself does not.
TEST_F(LoraFixture, LinkFlagAroundTheScanAndAirtimeWaits) {
    start({setting(kBridge, 0, bridgeBlock(552, 0x020E, 1, 9, 0, 0)), setting(kVulin, 0, {1})});
    ModeWriteHooks hooks;
    installDriverApplicationHooks(&hooks);
    auto bridge = make<XCDriverDeviceBRIDGELR>(L"Bridge", kBridge);
    auto vulin = make<XCDriverDeviceVULIN>(L"Near", kVulin);
    // A station the slave does not serve stands for one that only answers
    // over the radio.
    auto far = make<XCDriverDeviceVULIN>(L"Far", 9);

    EXPECT_EQ(1, line->configureLine());
    EXPECT_TRUE(bridge->isRadioMaster());
    EXPECT_EQ(1, bridge->getLinkFlag());
    const std::string log = requests();
    const size_t flag0 = log.find("st 1 set 16 addr 106 values 1");
    const size_t scan = log.find("st 3 fc 4 addr 0 count 1");
    const size_t flag1 = log.find("st 1 set 16 addr 106 values 0");
    ASSERT_NE(std::string::npos, flag0) << log;
    ASSERT_NE(std::string::npos, scan) << log;
    ASSERT_NE(std::string::npos, flag1) << log;
    EXPECT_LT(flag0, scan);
    EXPECT_LT(scan, flag1);
    EXPECT_EQ(1, line->isStationBehindBridge(9));
    EXPECT_EQ(0, line->isStationBehindBridge(kVulin));
    // Read from the block: master, so "modeOP" went into the application
    // once; later reads of the same mode write nothing.
    ASSERT_EQ(1u, hooks.writes.size());
    EXPECT_EQ(L"Bridge/modeOP=Master", hooks.writes[0]);
    ASSERT_EQ(2, pollCycle(*bridge, *line));
    EXPECT_EQ(1u, hooks.writes.size());

    // 8 bytes to station 9 in mode 9, plan 0: 918 ms.
    XCModBusTransaction far8;
    far8.buildReadRegisters(9, 0, 1, 4);
    const uint64_t before = clock.now.load();
    line->execute(&far8, true);
    EXPECT_EQ(918u, clock.now.load() - before);
    XCModBusTransaction own;
    own.buildReadRegisters(kBridge, 0, 2, 3);
    const uint64_t ownBefore = clock.now.load();
    line->execute(&own, true);
    EXPECT_EQ(XCDeviceTransaction::OK, own.getStatus());
    EXPECT_EQ(ownBefore, clock.now.load());

    // A request whose airtime passes the bound waits the bound only.
    bridge->start();
    setRegisters(kBridge, 80, {0, 0});
    setRegisters(kBridge, 84, {0, 5});
    ASSERT_EQ(2, pollCycle(*bridge, *line));
    std::vector<uint8_t> big(200, 0);
    XCModBusTransaction longWrite;
    ASSERT_TRUE(longWrite.buildWriteRegisters(9, 0, 100, big.data(), 16));
    const uint64_t longBefore = clock.now.load();
    line->execute(&longWrite, true);
    EXPECT_EQ(static_cast<uint64_t>(XCDriverConnection::kMaxRadioWaitMs), clock.now.load() - longBefore);
    EXPECT_NE(std::string::npos, logText().find("radio wait of")) << logText();
}

// A stop aborts the line's exchange: a radio wait of over 16 minutes on the
// host's clock ends within moments.
TEST_F(LoraFixture, AStopCutsTheRadioWaitShort) {
    start({setting(kBridge, 0, bridgeBlock(552, 0x020E, 1, 0, 5, 0))});
    XCDriverConnection::setWaitClock(nullptr);
    auto bridge = make<XCDriverDeviceBRIDGELR>(L"Bridge", kBridge);
    ASSERT_TRUE(bridge->identify(line.get(), false));
    line->addBridgedStation(bridge.get());
    auto far = make<XCDriverDeviceVULIN>(L"Far", 9);
    line->addBridgedStation(far.get());
    ASSERT_EQ(992982, line->prepareBridgedRequest([] {
        static XCModBusTransaction t;
        t.buildReadRegisters(9, 0, 1, 4);
        return &t;
    }()));
    XCModBusTransaction t;
    t.buildReadRegisters(9, 0, 1, 4);
    std::atomic<bool> done{false};
    const uint32_t begin = getTickCountMs();
    std::thread exchange([&] {
        line->execute(&t, true);
        done = true;
    });
    // The radio wait the abort cuts lasts over 16 minutes; the ceilings lie
    // far below it and far above any load.
    while (!done.load() && tickDiffMs(getTickCountMs(), begin) < ceilingMs(120000)) {
        line->abortIo();
        sleepMs(10);
    }
    exchange.join();
    EXPECT_TRUE(done.load());
    EXPECT_LT(tickDiffMs(getTickCountMs(), begin), ceilingMs(120000));
    EXPECT_NE(XCDeviceTransaction::OK, t.getStatus());
}

// Set-up read and written back unchanged writes the same values; firmware
// 2.13 shows busyModbus as -1 and counts as all-stations mode; a value that
// does not fit its register is refused and nothing is written; another
// identifier is another device.
TEST_F(LoraFixture, BridgeSetupRoundTripAndRefusals) {
    start({setting(kBridge, 0, bridgeBlock(552, 0x020E, 0, 9, 0, 0))});
    auto bridge = make<XCDriverDeviceBRIDGELR>(L"Bridge", kBridge);
    XmlDocument setup;
    ASSERT_EQ(0, bridge->deviceRequest(line.get(), 1, nullptr, &setup));
    const XmlNode* root = setup.getRoot();
    auto text = [&](const wchar_t* path) {
        XCWString t;
        root->getChildText(t, path, L"?");
        return std::wstring(t.data());
    };
    EXPECT_EQ(L"A65538", text(L"information/serial"));
    EXPECT_EQ(L"2.14", text(L"information/versionFirmware"));
    EXPECT_EQ(L"1.2", text(L"information/versionHardware"));
    EXPECT_EQ(L"552", text(L"information/versionID"));
    EXPECT_EQ(L"AES 128bits", text(L"information/encript"));
    EXPECT_EQ(L"0", text(L"rs485/busyModbus"));
    EXPECT_EQ(L"4242", text(L"lora/gateway"));
    EXPECT_EQ(L"9", text(L"lora/modeU"));

    for (const wchar_t* path : {L"rs485/busyModbus", L"rs485/mode", L"lora/txPower", L"lora/modeU"})
        setup.getRoot()->findNode(path)->setAttribute(L"changed", L"T");
    EXPECT_EQ(0, bridge->deviceRequest(line.get(), 2, nullptr, &setup));
    const std::string log = requests();
    EXPECT_NE(std::string::npos, log.find("st 1 set 16 addr 107 values 0")) << log;
    EXPECT_NE(std::string::npos, log.find("st 1 set 16 addr 102 values 0,14")) << log;
    EXPECT_NE(std::string::npos, log.find("st 1 set 16 addr 80 values 0,9,0,3,0,0,0,2,0,4242")) << log;
    EXPECT_NE(std::string::npos, log.find("st 1 set 16 addr 18 values 0,0")) << log;
    EXPECT_TRUE(bridge->needsIdentification());

    const size_t writes = count(requests(), "st 1 set 16");
    for (const wchar_t* tooBig : {L"4294967296", L"-5", L"12x"}) {
        setup.getRoot()->findNode(L"lora/txPower")->setText(tooBig);
        EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, bridge->deviceRequest(line.get(), 2, nullptr, &setup));
    }
    setup.getRoot()->findNode(L"lora/txPower")->setText(L"14");
    setup.getRoot()->findNode(L"rs485/busyModbus")->setText(L"65536");
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, bridge->deviceRequest(line.get(), 2, nullptr, &setup));
    EXPECT_EQ(writes, count(requests(), "st 1 set 16"));
    EXPECT_NE(std::string::npos, logText().find("does not fit its register")) << logText();

    // Firmware 2.13: register 107 is not there.
    setRegisters(kBridge, 5, {0x020D});
    XmlDocument old;
    ASSERT_EQ(0, bridge->deviceRequest(line.get(), 1, nullptr, &old));
    XCWString busy;
    old.getRoot()->getChildText(busy, L"rs485/busyModbus", L"?");
    EXPECT_EQ(L"-1", std::wstring(busy.data()));
    EXPECT_EQ(1, bridge->getAllStationsMode());

    // Station and speed: nothing to change writes nothing.
    EXPECT_EQ(1, bridge->setDeviceBaudRate(line.get(), 0, 0));
    EXPECT_EQ(0u, count(requests(), "addr 14 values"));
    EXPECT_EQ(1, bridge->setDeviceBaudRate(line.get(), 7, 4098));
    EXPECT_NE(std::string::npos, requests().find("st 1 set 16 addr 14 values 0,7,0,4")) << requests();
    EXPECT_FALSE(bridge->isBaudRateSupported(12));

    setRegisters(kBridge, 6, {550});
    EXPECT_EQ(XCDriver::REQUEST_OTHER_DEVICE, bridge->deviceRequest(line.get(), 1, nullptr, &old));
    EXPECT_EQ(XCDriver::STATUS_OTHER_MODEL, bridge->getStatus());
}

// ------------------------------------------------------------------ sensors

// VULIN: measurements, percentages, a temperature below 0 °C; an absent
// sensor fails its state step; thresholds shown in degrees are written
// back in tenths, and one that does not fit is refused.
TEST_F(LoraFixture, VulinReadsSignedTemperaturesAndWritesThresholdsInTenths) {
    start({"inputs:" + setting(kVulin, 0, {1, 250, 0, 70, 3600, 12, 65511, 300, 55, 0, 0}),
           setting(kVulin, 1, {600, 65526, 250, 10, 900, 20, 80, 3, 15, 0}),
           "bits:" + std::to_string(kVulin) + ":0=1,0,0,0,0,0,0,1",
           "bits:" + std::to_string(kVulin) + ":64=1"},
          false);
    auto v = make<XCDriverDeviceVULIN>(L"Room", kVulin);
    ASSERT_EQ(2, pollCycle(*v, *line));
    EXPECT_EQ(XCDriver::STATUS_OK, v->getStatus()) << requests();
    EXPECT_DOUBLE_EQ(-2.5, value(*v, L"TI"));
    EXPECT_DOUBLE_EQ(100.0, value(*v, L"SIGNAL_PERCENTAGE"));
    EXPECT_NEAR(100.0, value(*v, L"BATTERY_PERCENTAGE"), 1e-9);
    EXPECT_DOUBLE_EQ(3.6, value(*v, L"BATTERYI"));
    EXPECT_DOUBLE_EQ(55.0, value(*v, L"HUMIDITYI"));
    EXPECT_DOUBLE_EQ(1.0, value(*v, L"ALARM_HIGH_TEMPERATURE"));
    EXPECT_DOUBLE_EQ(1.0, value(*v, L"BATTERY_LOW"));
    EXPECT_DOUBLE_EQ(0.0, value(*v, L"FAIL_SENSOR"));

    XmlDocument setup;
    ASSERT_EQ(0, v->deviceRequest(line.get(), 1, nullptr, &setup));
    auto text = [&](const wchar_t* key) {
        XCWString t;
        setup.getRoot()->getChildText(t, (std::wstring(L"setup/general/") + key).c_str(), L"?");
        return std::wstring(t.data());
    };
    EXPECT_EQ(L"2.50", [&] {
        XCWString t;
        setup.getRoot()->getChildText(t, L"information/version", L"?");
        return std::wstring(t.data());
    }());
    EXPECT_EQ(L"-1.000000", text(L"thresholdLowTemperature"));
    EXPECT_EQ(L"25.000000", text(L"thresholdHighTemperature"));
    EXPECT_EQ(L"1.500000", text(L"desviationTemperature"));
    EXPECT_EQ(L"CELSIUS", text(L"unitTemperature"));
    EXPECT_EQ(L"600", text(L"timeTransmision"));
    XmlNode* general = setup.getRoot()->findNode(L"setup/general");
    for (auto it = general->childrenBegin(); it != general->childrenEnd(); ++it)
        (*it)->setAttribute(L"changed", L"T");
    ASSERT_EQ(0, v->deviceRequest(line.get(), 2, nullptr, &setup));
    const std::string log = requests();
    const struct {
        int reg;
        int value;
    } written[] = {{1, 600}, {2, 65526}, {3, 250}, {4, 10}, {5, 900},
                   {6, 20},  {7, 80},    {8, 3},   {9, 15}, {10, 0}};
    for (const auto& w : written)
        EXPECT_NE(std::string::npos,
                  log.find("st 3 set 6 addr " + std::to_string(w.reg) + " values " + std::to_string(w.value)))
            << w.reg << "\n"
            << log;

    const size_t writes = count(requests(), "st 3 set 6");
    general->findNode(L"thresholdHighTemperature")->setText(L"4000");
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, v->deviceRequest(line.get(), 2, nullptr, &setup));
    EXPECT_EQ(writes, count(requests(), "st 3 set 6"));

    // Not present: the state step fails and counts an error.
    setRegisters(kVulin, 0, {1});
    EXPECT_EQ(XCDriver::REQUEST_DONE, v->verifyIdentity(line.get()));
    XCModBusTransaction off(0, 0);
    ASSERT_TRUE(off.buildWriteCoil(kVulin, 64, false, 5));
    line->execute(&off, true); // discrete inputs are a copy: the coil does not reach them
    EXPECT_EQ(XCDriver::REQUEST_UNSUPPORTED, v->deviceRequest(line.get(), 53, nullptr, &setup));
}

TEST_F(LoraFixture, VulinAbsentSensorCountsErrors) {
    start({setting(kVulin, 0, {1, 250, 0, 70, 3600, 12, 200, 300, 55}),
           "bits:" + std::to_string(kVulin) + ":64=0"},
          false);
    auto v = make<XCDriverDeviceVULIN>(L"Room", kVulin);
    EXPECT_EQ(1, v->pollStep(line.get())); // identified, measurements
    EXPECT_EQ(1, v->pollStep(line.get())); // states: absent
    EXPECT_EQ(1, v->getErrorCount());
    EXPECT_EQ(1, v->pollStep(line.get())); // the same step again
    EXPECT_EQ(2, v->getErrorCount());
    EXPECT_EQ(2, v->pollStep(line.get()));
    EXPECT_EQ(XCDriver::STATUS_TIMEOUT, v->getStatus());
}

// DETI: counters low word first, the factor applied to C1 live with its
// decimals, temperatures below 0 °C, and the counter resets.
TEST_F(LoraFixture, DetiCountersFactorsAndResets) {
    start({setting(kDeti, 0, {19, 101, 0, 40, 3000, 0, 65436, 215, 1, 2, 10, 0}),
           "bits:" + std::to_string(kDeti) + ":0=1,0,0,0,0,0,1", "bits:" + std::to_string(kDeti) + ":64=1"},
          false);
    auto d = make<XCDriverDeviceDETI>(
        L"Pulses", kDeti,
        "<counters><counter><num>1</num><description>Water</description><unit>m3</unit><factor>0.01</factor>"
        "</counter></counters>");
    ASSERT_EQ(2, pollCycle(*d, *line));
    EXPECT_DOUBLE_EQ(1310.73, value(*d, L"C1"));
    EXPECT_DOUBLE_EQ(10.0, value(*d, L"C2"));
    EXPECT_DOUBLE_EQ(-10.0, value(*d, L"TI1"));
    EXPECT_DOUBLE_EQ(21.5, value(*d, L"TI2"));
    EXPECT_DOUBLE_EQ(1.0, value(*d, L"DI1"));
    XCDriver::VariableHandle handle = 0;
    ASSERT_TRUE(d->getVariableHandle(L"C1", handle));
    VariableInfo info;
    ASSERT_TRUE(d->getVariableInfoByHandle(handle, info));
    EXPECT_EQ(2, info.decimals);
    XmlDocument saved;
    ASSERT_EQ(1, d->saveConfig(saved.createRoot(L"device")));
    XCWString factor;
    saved.getRoot()->getChildText(factor, L"counters/counter?num=1?/factor", L"?");
    EXPECT_EQ(L"0.010000", std::wstring(factor.data()));

    // RST_C2 alone: command 502, then coil 0; RST_C1 is not touched.
    ASSERT_TRUE(d->getVariableHandle(L"RST_C2", handle));
    ASSERT_TRUE(d->forceVariableDouble(handle, 1));
    EXPECT_TRUE(d->isWritePending());
    ASSERT_EQ(2, pollCycle(*d, *line));
    const std::string log = requests();
    const size_t command = log.find("st 4 set 6 addr 0 values 502");
    ASSERT_NE(std::string::npos, command) << log;
    EXPECT_NE(std::string::npos, log.find("st 4 set 5 addr 0 values 1", command)) << log;
    EXPECT_EQ(std::string::npos, log.find("values 501"));
    EXPECT_FALSE(d->isWritePending());

    XmlDocument setup;
    ASSERT_EQ(0, d->deviceRequest(line.get(), 1, nullptr, &setup));
    XCWString division;
    setup.getRoot()->getChildText(division, L"setup/general/modeDivision", L"?");
    EXPECT_EQ(L"T", std::wstring(division.data()));
}

// ------------------------------------------------------------------ records

class CellSet : public HistoryRecordSet {
public:
    class R : public Row {
    public:
        void setDouble(int cell, double v) override { cells[cell] = v; }
        void setValue(int cell, const XCValue& value) override { cells[cell] = value.getDouble(); }
        std::map<int, double> cells;
    };
    explicit CellSet(std::vector<uint32_t> codes) : codes(std::move(codes)) {}
    XCTimeSpan getRecordPeriod() const override { return XCTimeSpan(0, 0, 0, 900, 0, 0); }
    void setRecordPeriod(const XCTimeSpan&) override {}
    std::vector<Requested> requestedVariables(XCDriver&) override {
        std::vector<Requested> out;
        for (size_t i = 0; i < codes.size(); ++i)
            out.push_back({codes[i], static_cast<int>(i)});
        return out;
    }
    Row* findOrInsertRecord(const XCDateTime& time) override {
        std::unique_ptr<R>& row = rows[time.toUnixSeconds()];
        if (!row)
            row.reset(new R());
        return row.get();
    }
    // The cell of the row at the time; NAN when it has none.
    double at(const XCDateTime& time, int cell) const {
        auto row = rows.find(time.toUnixSeconds());
        if (row == rows.end())
            return NAN;
        auto c = row->second->cells.find(cell);
        return c == row->second->cells.end() ? NAN : c->second;
    }
    std::map<int64_t, std::unique_ptr<R>> rows;
    std::vector<uint32_t> codes;
};

// Writes a DETI month file with the independent writer: records of 900 s
// with the counter readings given.
void writeDetiMonth(const std::string& path, const std::vector<std::pair<XCDateTime, uint32_t>>& c1) {
    std::string json = "{\"kind\": \"tvf\", \"tag\": 5, \"idBits\": 16, \"fields\": "
                       "[[1,1],[2,8],[3,4],[4,4],[5,4],[6,4]], \"records\": [";
    for (size_t i = 0; i < c1.size(); ++i) {
        const XCDateTime& t = c1[i].first;
        const long ms = ((t.getHour() * 60L + t.getMinute()) * 60 + t.getSecond()) * 1000;
        json +=
            std::string(i ? "," : "") + "{\"date\": [" + std::to_string(t.getYear()) + "," +
            std::to_string(t.getMonth()) + "," + std::to_string(t.getDay()) + "," + std::to_string(ms) +
            "], \"period\": 900, \"values\": [[1,\"u\",60,1],[2,\"d\",3.5,8],[3,\"i\",-25,4],[4,\"i\",30,4],"
            "[5,\"u\"," +
            std::to_string(c1[i].second) + ",4],[6,\"u\",7,4]]}";
    }
    json += "]}";
    std::string dir = path.substr(0, path.rfind('/'));
    for (size_t at = 1; (at = dir.find('/', at)) != std::string::npos; ++at)
        ::mkdir(dir.substr(0, at).c_str(), 0755);
    ::mkdir(dir.c_str(), 0755);
    ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/tv_file.py", "write", path}, json);
    ASSERT_EQ(0, r.exitCode) << r.output;
}

// History follows a counter from the last record of February into March,
// across the wrap at 2^32; a reset gives no value and counting starts again
// from it; begin and end readings; the counter's factor applies as live.
// Records are dated at the end of their period: each row carries the start
// of the period its record was stored for (the record of 00:00 is the row
// of 23:45).
TEST_F(LoraFixture, DetiHistoryAcrossMonthsWrapAndReset) {
    typedef XCDriverVarsDeviceDETI V;
    auto d = make<XCDriverDeviceDETI>(L"Pulses", kDeti);
    const XCDateTime feb(2026, 2, 28, 23, 45, 0, 0, 0);
    const XCDateTime mar(2026, 3, 1, 0, 0, 0, 0, 0);
    const XCTimeSpan q(0, 0, 0, 900, 0, 0);
    writeDetiMonth(data->at("2026/02/Pulses 02-2026.tvf"), {{feb, 4294967290u}});
    writeDetiMonth(data->at("2026/03/Pulses 03-2026.tvf"),
                   {{mar, 5u}, {mar + q, 1000u}, {mar + q + q, 10u}, {mar + q + q + q, 20u}});
    CellSet set({V::kCounter1, V::kCounter1Begin, V::kCounter1End, V::kTemperature1, V::kInput1, V::kSignal});
    ASSERT_TRUE(d->queryHistory(set, feb, mar + XCTimeSpan(0, 2, 0, 0, 0, 0)));
    const struct {
        XCDateTime row;
        double increment, begin, end;
    } rows[] = {
        {feb, 11, 4294967290.0, 5}, {mar, 995, 5, 1000}, {mar + q, NAN, 1000, 10}, {mar + q + q, 10, 10, 20}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row.toUnixSeconds());
        if (std::isnan(r.increment))
            EXPECT_TRUE(std::isnan(set.at(r.row, 0)));
        else
            EXPECT_DOUBLE_EQ(r.increment, set.at(r.row, 0));
        EXPECT_DOUBLE_EQ(r.begin, set.at(r.row, 1));
        EXPECT_DOUBLE_EQ(r.end, set.at(r.row, 2));
        EXPECT_DOUBLE_EQ(-25.0, set.at(r.row, 3));
        EXPECT_TRUE(std::isnan(set.at(r.row, 4))); // DI1 has no history
        EXPECT_DOUBLE_EQ(60.0, set.at(r.row, 5));
    }

    EXPECT_EQ(4u, set.rows.size());
    // February's own record (of 23:30) lies before the period asked for.
    EXPECT_EQ(0u, set.rows.count((feb - q).toUnixSeconds()));

    // Without February's file the first row of March has no increment.
    ASSERT_EQ(0, std::remove(data->at("2026/02/Pulses 02-2026.tvf").c_str()));
    CellSet alone({V::kCounter1});
    ASSERT_TRUE(d->queryHistory(alone, feb, mar + XCTimeSpan(0, 2, 0, 0, 0, 0)));
    EXPECT_TRUE(std::isnan(alone.at(feb, 0)));
    EXPECT_DOUBLE_EQ(995, alone.at(mar, 0));

    // A factor scales history as it scales the live value.
    XmlDocument config;
    ASSERT_TRUE(config.parse("<device><id>Pulses</id><name>Pulses</name><stNum>4</stNum><counters><counter>"
                             "<num>1</num><factor>0.5</factor></counter></counters></device>"));
    ASSERT_EQ(1, d->loadConfig(config.getRoot()));
    CellSet scaled({V::kCounter1});
    ASSERT_TRUE(d->queryHistory(scaled, feb, mar + XCTimeSpan(0, 2, 0, 0, 0, 0)));
    EXPECT_DOUBLE_EQ(497.5, scaled.at(mar, 0));
}

// The reading before a period is the last one stored, however far back:
// with no file for February, March's first rows follow January's last
// reading, as a query that starts in January answers them.
TEST_F(LoraFixture, DetiHistoryFollowsTheLastReadingOverAMonthWithoutFile) {
    typedef XCDriverVarsDeviceDETI V;
    auto d = make<XCDriverDeviceDETI>(L"Pulses", kDeti);
    const XCDateTime jan(2026, 1, 31, 23, 30, 0, 0, 0);
    const XCDateTime mar(2026, 3, 1, 0, 15, 0, 0, 0);
    const XCTimeSpan q(0, 0, 0, 900, 0, 0);
    writeDetiMonth(data->at("2026/01/Pulses 01-2026.tvf"), {{jan, 1000u}});
    writeDetiMonth(data->at("2026/03/Pulses 03-2026.tvf"), {{mar, 1400u}, {mar + q, 1450u}});
    for (const XCDateTime& from : {mar - q, jan - q}) {
        SCOPED_TRACE(from.toUnixSeconds());
        CellSet set({V::kCounter1, V::kCounter1Begin});
        ASSERT_TRUE(d->queryHistory(set, from, mar + q));
        EXPECT_DOUBLE_EQ(400, set.at(mar - q, 0));
        EXPECT_DOUBLE_EQ(1000, set.at(mar - q, 1));
        EXPECT_DOUBLE_EQ(50, set.at(mar, 0));
        EXPECT_DOUBLE_EQ(1400, set.at(mar, 1));
    }
}

// A poll and two store ticks write the month's TVF file, read back by the
// independent reader; a file that cannot be written is logged, polling goes
// on and the next period writes again.
TEST_F(LoraFixture, SensorRecordsGoToTvfFilesAndFailuresAreRetried) {
    start({setting(kVulin, 0, {1, 250, 0, 70, 3600, 12, 65511, 300, 55}),
           "bits:" + std::to_string(kVulin) + ":64=1"},
          false);
    auto v = make<XCDriverDeviceVULIN>(L"Room", kVulin);
    ASSERT_EQ(2, pollCycle(*v, *line));
    const XCDateTime base(2026, 3, 1, 10, 0, 4, 0, 0);
    const XCTimeSpan q(0, 0, 0, 900, 0, 0);
    // The month folder is a file: the record cannot be written.
    data->writeFile("Data/2026", "not a folder");
    v->onStoreTick(base);
    v->onStoreTick(base + q);
    EXPECT_NE(std::string::npos, logText().find("TVF")) << logText();
    EXPECT_TRUE(v->hasNewData());
    ASSERT_EQ(0, std::remove(data->at("2026").c_str()));
    ASSERT_EQ(2, pollCycle(*v, *line));
    v->onStoreTick(base + q + q);
    ProgramResult dump = runProgram(
        {"/usr/bin/python3", TELVARO_PEERS_DIR "/tv_file.py", "dump", data->at("2026/03/Room 03-2026.tvf")});
    ASSERT_EQ(0, dump.exitCode) << dump.output << logText();
    EXPECT_EQ(1u, count(dump.output, "record ")) << dump.output;
    CellSet set({5, 7, 8});
    ASSERT_TRUE(v->queryHistory(set, base, base + XCTimeSpan(0, 2, 0, 0, 0, 0)));
    ASSERT_EQ(1u, set.rows.size()) << dump.output;
    // -2.5 °C in the 4-byte field: the sign is kept, the tenth is not.
    EXPECT_DOUBLE_EQ(-2.0, set.rows.begin()->second->cells.at(0));
    EXPECT_DOUBLE_EQ(55.0, set.rows.begin()->second->cells.at(1));
    EXPECT_EQ(0u, set.rows.begin()->second->cells.count(2)); // a code without history
}

// ------------------------------------------------------------------ PEKUN

std::vector<int> ramp(int first, int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        out.push_back(first + i);
    return out;
}

TEST_F(LoraFixture, PekunPollsEightStepsStoresStdAndAppliesUnitsToEverySensor) {
    std::vector<int> temperatures = {215, 65511, 10, 20, 30, 40, 50, 60, 70};
    start({setting(kPekun, 13800, {0, 551}), setting(kPekun, 13900, {0x5345, 0x5231, 0x3233, 0, 0, 0, 0}),
           setting(kPekun, 4100, ramp(100, 32)), setting(kPekun, 5100, ramp(200, 32)),
           setting(kPekun, 4700, ramp(1000, 32)), setting(kPekun, 5500, ramp(2000, 32)),
           setting(kPekun, 4500, temperatures), setting(kPekun, 4600, {65526, 42}),
           setting(kPekun, 4620, {230, 12, 0, 2760, 229, 11, 0, 2519}), setting(kPekun, 14000, ramp(0, 104)),
           "bits:" + std::to_string(kPekun) + ":2000=1", "bits:" + std::to_string(kPekun) + ":0=1,0,1,0",
           "bits:" + std::to_string(kPekun) + ":50=1,1,0,0,0,0,0,1",
           "bits:" + std::to_string(kPekun) + ":100=0,1", "bits:" + std::to_string(kPekun) + ":141=1",
           "bits:" + std::to_string(kPekun) +
               ":210=1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"},
          false);
    auto p = make<XCDriverDevicePEKUN>(L"Module", kPekun);
    ASSERT_EQ(2, pollCycle(*p, *line));
    EXPECT_EQ(XCDriver::STATUS_OK, p->getStatus()) << requests();
    EXPECT_TRUE(p->isSensorPresent(0));
    EXPECT_FALSE(p->isSensorPresent(2));
    EXPECT_TRUE(p->isSensorPresent(7));
    const struct {
        const wchar_t* name;
        double value;
    } cases[] = {{L"S1AI1", 1.0},     {L"S8AI4", 1.31},    {L"S1AIAVG1", 2.0},  {L"S2PI1", 1004},
                 {L"S8PIAVG4", 2031}, {L"S1TI", -2.5},     {L"S2TI", 1.0},      {L"TI", 21.5},
                 {L"TIRTD", -1.0},    {L"LOOP", 4.2},      {L"VI", 230},        {L"PI", 2760},
                 {L"PIAVG", 2519},    {L"DI1", 1},         {L"DI2", 0},         {L"DI3", 1},
                 {L"ALARMSTATE2", 1}, {L"S8ALARMNCH4", 1}, {L"S1ALARMDCH1", 1}, {L"S1ALARMDCH2", 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(c.value, value(*p, c.name), 1e-9) << std::wstring(c.name);

    // The unit set-up of currents and powers reaches all eight sensors.
    XmlDocument units;
    ASSERT_TRUE(units.parse("<units><unit><name>A</name><factor>0</factor><decimals>3</decimals></unit>"
                            "<unit><name>AP</name><factor>3</factor><decimals>1</decimals></unit></units>"));
    p->applyUnits(units.getRoot());
    for (const auto& check : {std::make_pair(L"S1AI1", 3), std::make_pair(L"S8AIAVG4", 3),
                              std::make_pair(L"S5PI2", 1), std::make_pair(L"S8PIAVG1", 1)}) {
        XCDriver::VariableHandle handle = 0;
        VariableInfo info;
        ASSERT_TRUE(p->getVariableHandle(check.first, handle));
        ASSERT_TRUE(p->getVariableInfoByHandle(handle, info));
        EXPECT_EQ(check.second, info.displayDecimals) << std::wstring(check.first);
    }

    // Records go to the month's STD file, read by the independent reader.
    const XCDateTime base(2026, 3, 1, 12, 0, 4, 0, 0);
    p->onStoreTick(base);
    p->onStoreTick(base + XCTimeSpan(0, 0, 0, 900, 0, 0));
    ProgramResult dump = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump",
                                     data->at("2026/03/Module 03-2026.std")});
    ASSERT_EQ(0, dump.exitCode) << dump.output << logText();
    EXPECT_NE(std::string::npos, dump.output.find("DrvPEKUN")) << dump.output;

    // The set-up, and the module that reports another identifier.
    XmlDocument setup;
    ASSERT_EQ(0, p->deviceRequest(line.get(), 1, nullptr, &setup));
    XCWString serial;
    setup.getRoot()->getChildText(serial, L"information/serialNumber", L"?");
    EXPECT_EQ(L"SER123", std::wstring(serial.data()));
    setup.getRoot()->findNode(L"config/period")->setText(L"70000");
    setup.getRoot()->findNode(L"config/period")->setAttribute(L"changed", L"T");
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, p->deviceRequest(line.get(), 2, nullptr, &setup));
    EXPECT_EQ(0u, count(requests(), "st 5 set 16 addr 14100"));
    setup.getRoot()->findNode(L"config/period")->setText(L"300");
    EXPECT_EQ(0, p->deviceRequest(line.get(), 2, nullptr, &setup));
    EXPECT_NE(std::string::npos, requests().find("st 5 set 16 addr 14100 values 300")) << requests();
}

TEST_F(LoraFixture, PekunOfAnotherIdentifierIsRefused) {
    start({setting(kPekun, 13800, {0, 550})}, false);
    auto p = make<XCDriverDevicePEKUN>(L"Module", kPekun);
    XmlDocument setup;
    EXPECT_EQ(XCDriver::REQUEST_OTHER_DEVICE, p->deviceRequest(line.get(), 1, nullptr, &setup));
    EXPECT_EQ(XCDriver::STATUS_OTHER_MODEL, p->getStatus());
    EXPECT_EQ(2, p->pollStep(line.get()));
    EXPECT_EQ(0, p->getErrorCount());
}

// A record stored at 12:05:07 with a 300-second period is reported at
// 12:00:05: the start of its period, on 5 seconds.
TEST_F(LoraFixture, PekunHistoryRowsAreDatedAtTheirPeriodStart) {
    auto p = make<XCDriverDevicePEKUN>(L"Module", kPekun);
    std::string dir = data->at("2026/03");
    data->writeFile("Data/2026/03/.keep", "");
    // Dates packed as month, day, hour, minute and second after the year
    // base of header item 300 (2026); header item 310 the period.
    const uint32_t packed = ((((3u * 32 + 1) * 32 + 12) * 64 + 5) * 64 + 7);
    const std::string json = "{\"name\": \"DrvPEKUN\", \"version\": \"Alpha\", \"header\": "
                             "[[20780, 26], [20790, 300]], \"records\": {\"codes\": [4409, 1], \"rows\": [[" +
                             std::to_string(packed) + ", 7]]}}";
    ProgramResult r = runProgram(
        {"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", dir + "/Module 03-2026.std"}, json);
    ASSERT_EQ(0, r.exitCode) << r.output;
    CellSet set({XCDriverVarsDevicePEKUN::sensorCode(0, XCDriverVarsDevicePEKUN::kCurrent)});
    ASSERT_TRUE(
        p->queryHistory(set, XCDateTime(2026, 3, 1, 11, 0, 0, 0, 0), XCDateTime(2026, 3, 1, 13, 0, 0, 0, 0)));
    EXPECT_DOUBLE_EQ(7.0, set.at(XCDateTime(2026, 3, 1, 12, 0, 5, 0, 0), 0));
}

} // namespace
