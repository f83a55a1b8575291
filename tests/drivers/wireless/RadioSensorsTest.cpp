#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "drivers/framework/XCDriverConnectionModbusTCP.h"
#include "drivers/panel_meters/XCDriverDeviceFOLEN.h"
#include "drivers/wireless/XCDriverDeviceRFGateway.h"
#include "drivers/wireless/XCDriverDeviceRFManager.h"
#include "drivers/wireless/XCDriverVarsDeviceRFManager.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCHostPath.h"
#include "support/DataStopLines.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"

// The temperature and humidity sensor and the radio gateway with its sensor
// managers, polled over a Modbus/TCP line against the pymodbus slave.

namespace {

// A float as the two registers of the devices, high word first.
std::vector<int> floatRegisters(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return {static_cast<int>(bits >> 16), static_cast<int>(bits & 0xFFFF)};
}

std::string setting(int first, const std::vector<int>& values) {
    std::string text = std::to_string(first) + "=";
    for (size_t i = 0; i < values.size(); ++i)
        text += (i ? "," : "") + std::to_string(values[i]);
    return text;
}

class RadioFixture : public ::testing::Test {
protected:
    void SetUp() override {
        XCHostPath::setRoot(root.path());
        root.makeDirs("var/log");
        initLogSystem(L"EMERG", L"FILE", L"/var/log/");
        events.reset(new XCSystemEventsServer());
        data.reset(new DataFolder());
    }
    void TearDown() override {
        line.close();
        slave.reset();
        data.reset();
        events.reset();
        initLogSystem(L"NONE", L"CONSOLE", nullptr);
        XCHostPath::resetRoot();
    }
    void startSlave(const std::vector<std::string>& registers) {
        // One bank: the gateway's input registers are the ones the test
        // rewrites.
        std::vector<std::string> args = {"--tcp", "--one-bank", "--log", root.at("requests.log")};
        for (const std::string& r : registers) {
            args.push_back("--registers");
            args.push_back(r);
        }
        const int port = ::startSlave(slave, args);
        ASSERT_GT(port, 0);
        XmlDocument doc;
        XmlNode* element = doc.createRoot(L"device");
        element->setChildText(L"name", L"line");
        element->setChildText(L"address", L"127.0.0.1");
        element->setChildText(L"socket", std::to_wstring(port).c_str());
        ASSERT_NE(0, line.loadConfig(element));
        ASSERT_EQ(1, line.open());
    }
    // Writes registers of the slave through the line (function 16).
    void setRegisters(int first, const std::vector<int>& values) {
        std::vector<uint8_t> data;
        for (int v : values) {
            data.push_back(static_cast<uint8_t>(v >> 8));
            data.push_back(static_cast<uint8_t>(v & 0xFF));
        }
        XCModBusTransaction t(0, 0);
        ASSERT_TRUE(XCDriver::writeRegistersWithRetry(t, &line, 1, first, static_cast<int>(values.size()),
                                                      data.data(), 16, 3));
    }
    static int pollCycle(XCDriverDevice& d, XCDriverConnection& on) {
        int result = 1;
        for (int calls = 0; calls < 40 && (result = d.pollStep(&on)) == 1; ++calls) {
        }
        return result;
    }
    static bool value(XCDriver& d, const wchar_t* name, double& out) {
        XCDriver::VariableHandle handle = 0;
        XCValue v;
        if (!d.getVariableHandle(name, handle) || d.getVariableStatusByHandle(handle) == 0 ||
            !d.getVariableValueByHandle(handle, v) || v.getType() != XCValue::TypeDouble)
            return false;
        out = v.getDouble();
        return true;
    }
    std::string logText() const { return root.read("var/log/log.txt"); }
    static size_t count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    ScratchFolder root;
    std::unique_ptr<XCSystemEventsServer> events;
    std::unique_ptr<DataFolder> data;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionModbusTCP line;
};

// ------------------------------------------------------------------ FOLEN

std::vector<int> folenMeasures(float t, float rh, float dp, float ah) {
    std::vector<int> out;
    for (float f : {t, rh, dp, ah})
        for (int r : floatRegisters(f))
            out.push_back(r);
    // The sensor answers 24 registers from 7002.
    out.resize(24, 0);
    return out;
}

class Folen : public RadioFixture {
protected:
    std::unique_ptr<XCDriverDeviceFOLEN> makeSensor() {
        std::unique_ptr<XCDriverDeviceFOLEN> d(new XCDriverDeviceFOLEN());
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"F1");
        e->setChildText(L"name", L"Room");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"900");
        EXPECT_EQ(1, d->loadConfig(e));
        d->start();
        return d;
    }
};

TEST_F(Folen, ConvertsTemperaturesAndRefusesThoseBelowAbsoluteZero) {
    startSlave(
        {setting(4000, {208, 7, 1, 0, 0, 30}), setting(7002, folenMeasures(25.0f, 55.5f, 10.0f, 12.25f))});
    std::unique_ptr<XCDriverDeviceFOLEN> d = makeSensor();
    ASSERT_EQ(2, pollCycle(*d, line));
    EXPECT_EQ(XCDriver::STATUS_OK, d->getStatus()) << root.read("requests.log") << logText();
    const struct {
        const wchar_t* name;
        double value;
    } cases[] = {{L"TCI", 25.0},  {L"TFI", 77.0},  {L"TCMX", 25.0}, {L"TFMN", 77.0}, {L"RHI", 55.5},
                 {L"DPCI", 10.0}, {L"DPFI", 50.0}, {L"AHI", 12.25}, {L"AHMX", 12.25}};
    for (const auto& c : cases) {
        double v = -1;
        EXPECT_TRUE(value(*d, c.name, v)) << std::wstring(c.name);
        EXPECT_DOUBLE_EQ(c.value, v) << std::wstring(c.name);
    }

    setRegisters(7002, folenMeasures(-40.0f, 60.0f, -45.0f, 1.0f));
    ASSERT_EQ(2, pollCycle(*d, line));
    double v = 0;
    ASSERT_TRUE(value(*d, L"TFI", v));
    EXPECT_DOUBLE_EQ(-40.0, v);

    // Below absolute zero: the temperatures keep their value, the other
    // quantities are taken, and the message is written once while it lasts.
    setRegisters(7002, folenMeasures(-300.0f, 70.0f, 5.0f, 2.0f));
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(2, pollCycle(*d, line));
    ASSERT_TRUE(value(*d, L"TCI", v));
    EXPECT_DOUBLE_EQ(-40.0, v);
    ASSERT_TRUE(value(*d, L"RHI", v));
    EXPECT_DOUBLE_EQ(70.0, v);
    EXPECT_EQ(1u, count(logText(), "Wrong value read from 'Room' -> not considered!")) << logText();
    setRegisters(7002, folenMeasures(21.0f, 70.0f, 5.0f, 2.0f));
    ASSERT_EQ(2, pollCycle(*d, line));
    setRegisters(7002, folenMeasures(-300.0f, 70.0f, 5.0f, 2.0f));
    ASSERT_EQ(2, pollCycle(*d, line));
    EXPECT_EQ(2u, count(logText(), "Wrong value read from 'Room' -> not considered!"));
}

TEST_F(Folen, AnotherIdentifierIsAnotherModel) {
    startSlave({setting(4000, {99}), setting(7002, folenMeasures(25.0f, 55.5f, 10.0f, 12.25f))});
    std::unique_ptr<XCDriverDeviceFOLEN> d = makeSensor();
    EXPECT_EQ(2, d->pollStep(&line));
    EXPECT_EQ(XCDriver::STATUS_OTHER_MODEL, d->getStatus());
    EXPECT_EQ(XCDriver::REQUEST_OTHER_DEVICE, d->verifyIdentity(&line));
}

// Station and speed changes write registers 4001 to 4004 as one block; a
// request that changes nothing writes nothing, 115200 baud is refused.
TEST_F(Folen, StationAndSpeedChanges) {
    startSlave({setting(4000, {208, 7, 1, 0, 0, 30, 0})});
    std::unique_ptr<XCDriverDeviceFOLEN> d = makeSensor();
    auto writes = [&] { return count(root.read("requests.log"), "set 16 addr 4001"); };
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 0, 13)); // 9600 is the present speed
    EXPECT_EQ(0u, writes());
    EXPECT_EQ(0, d->setDeviceBaudRate(&line, 0, 4098));
    EXPECT_FALSE(d->isBaudRateSupported(4098));
    EXPECT_EQ(0u, writes());
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 9, 0));
    EXPECT_NE(std::string::npos, root.read("requests.log").find("set 16 addr 4001 values 9,1,0,1"));
    // The station written before stays: the register holds it now.
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 0, 14));
    EXPECT_NE(std::string::npos, root.read("requests.log").find("set 16 addr 4001 values 9,2,0,1"));

    // The averaging time: read, then written from the document.
    XmlDocument setup;
    EXPECT_EQ(0, d->deviceRequest(&line, 1, nullptr, &setup));
    XCWString averageTime;
    setup.getRoot()->getChildText(averageTime, L"information/averageTime", L"");
    EXPECT_EQ(L"30", std::wstring(averageTime.data()));
    setup.getRoot()->setChildText(L"information/averageTime", L"45");
    EXPECT_EQ(0, d->deviceRequest(&line, 2, nullptr, &setup));
    EXPECT_NE(std::string::npos, root.read("requests.log").find("set 16 addr 4005 values 45"));
}

class FolenRecordSet : public HistoryRecordSet {
public:
    class R : public Row {
    public:
        void setDouble(int cell, double v) override { cells[cell] = v; }
        void setValue(int cell, const XCValue& value) override { cells[cell] = value.getDouble(); }
        std::map<int, double> cells;
    };
    explicit FolenRecordSet(std::vector<uint32_t> codes) : codes(std::move(codes)) {}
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
    std::map<int64_t, std::unique_ptr<R>> rows;
    std::vector<uint32_t> codes;
};

// Each store tick writes one record of the month's TVF file, dated at the
// end of the period it closes (read back by the independent reader);
// history rows carry the start of the period their record was stored for,
// rounded down to 5 s, as the rows of STD records do.
TEST_F(Folen, StoresTvfRecordsAndReadsThemBackByTheirPeriods) {
    startSlave(
        {setting(4000, {208, 7, 1, 0, 0, 30}), setting(7002, folenMeasures(20.0f, 50.0f, 9.0f, 8.5f))});
    std::unique_ptr<XCDriverDeviceFOLEN> d = makeSensor();
    ASSERT_EQ(2, pollCycle(*d, line));
    const XCDateTime base(2026, 3, 1, 10, 0, 4, 0, 0);
    d->onStoreTick(base); // schedules the first store
    // The periods 10:00-10:15, 10:15-10:30 and 10:30-10:45 measure 20, 21
    // and 22 degrees; each is stored by the tick just after its end.
    for (int k = 1; k <= 3; ++k) {
        if (k > 1) {
            setRegisters(7002, folenMeasures(19.0f + k, 50.0f, 9.0f, 8.5f));
            ASSERT_EQ(2, pollCycle(*d, line));
        }
        d->onStoreTick(base + XCTimeSpan(0, 0, 0, 900 * k, 0, 0));
    }
    wchar_t path[512];
    d->getDataFilePath(path, 512, base, kTvfKind);
    XCString narrow;
    wideToUtf8(narrow, XCWString(path));
    const std::string host = XCHostPath::map(narrow.data());
    ProgramResult dump = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/tv_file.py", "dump", host});
    ASSERT_EQ(0, dump.exitCode) << dump.output << logText();
    EXPECT_EQ(3u, count(dump.output, "record ")) << dump.output;
    // Stamped 10:15, 10:30 and 10:45 (milliseconds of the day).
    for (const char* stamp :
         {"record 2026-03-01+36900000 period=900", "record 2026-03-01+37800000 period=900",
          "record 2026-03-01+38700000 period=900"})
        EXPECT_NE(std::string::npos, dump.output.find(stamp)) << stamp << "\n" << dump.output;

    const struct {
        int fromMinute, toMinute;
        std::map<int, double> celsiusByRowMinute;
    } cases[] = {
        {0, 60, {{0, 20.0}, {15, 21.0}, {30, 22.0}}},
        {15, 45, {{15, 21.0}, {30, 22.0}}},
        {0, 15, {{0, 20.0}}},
        {1, 30, {{15, 21.0}}},
        {45, 60, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fromMinute) + ".." + std::to_string(c.toMinute));
        FolenRecordSet set({0, 1, 2});
        EXPECT_TRUE(d->queryHistory(set, XCDateTime(2026, 3, 1, 10, c.fromMinute, 0, 0, 0),
                                    XCDateTime(2026, 3, 1, 10, 0, 0, 0, 0) +
                                        XCTimeSpan(0, 0, 0, 60 * c.toMinute, 0, 0)));
        std::map<int, double> got;
        for (const auto& row : set.rows) {
            const XCDateTime at(static_cast<double>(row.first));
            got[at.getHour() * 60 + at.getMinute() - 600] =
                row.second->cells.count(0) ? row.second->cells.at(0) : -1;
            EXPECT_EQ(0, at.getSecond());
            EXPECT_DOUBLE_EQ(50.0, row.second->cells.at(2));
        }
        EXPECT_EQ(c.celsiusByRowMinute, got);
    }
}

// ------------------------------------------------------------- radio

// One sensor reading record of the gateway's area.
std::vector<int> readingRecord(uint32_t serial, uint32_t sequence, float t, float h, float battery,
                               float rssi) {
    std::vector<int> r = {0, 18, 0, 1, static_cast<int>(serial >> 16), static_cast<int>(serial & 0xFFFF)};
    for (float f : {t, h, battery, rssi})
        for (int w : floatRegisters(f))
            r.push_back(w);
    r.push_back(0);
    r.push_back(0);
    r.push_back(static_cast<int>(sequence >> 16));
    r.push_back(static_cast<int>(sequence & 0xFFFF));
    return r;
}

// The area: its length, then the records, padded so that any window of 120
// registers from a record exists in the slave.
std::vector<int> recordArea(const std::vector<std::vector<int>>& records, int declaredLength = -1) {
    std::vector<int> body;
    for (const auto& r : records)
        body.insert(body.end(), r.begin(), r.end());
    const int length = declaredLength >= 0 ? declaredLength : static_cast<int>(body.size());
    std::vector<int> area = {length >> 16, length & 0xFFFF};
    area.insert(area.end(), body.begin(), body.end());
    area.resize(area.size() + 240, 0);
    return area;
}

std::string managerElement(const std::string& name, const std::string& sensors) {
    return "<device><id>" + name + "</id><name>" + name + "</name><savePeriod>900</savePeriod><sensors>" +
           sensors + "</sensors></device>";
}

std::string sensor(const std::string& id, const std::string& name, const std::string& serial, int type = 1) {
    return "<sensor><id>" + id + "</id><name>" + name + "</name><serial>" + serial + "</serial><type>" +
           std::to_string(type) + "</type></sensor>";
}

class Radio : public RadioFixture {
protected:
    void SetUp() override {
        RadioFixture::SetUp();
        XCDriverDeviceRFGateway::setPrepareWaitMs(0);
    }
    void TearDown() override {
        XCDriverDeviceRFGateway::setPrepareWaitMs(250);
        RadioFixture::TearDown();
    }
    std::unique_ptr<XCDriverDeviceRFManager> makeManager(const std::string& xml) {
        XmlDocument document;
        EXPECT_TRUE(document.parse(xml.c_str()));
        std::unique_ptr<XCDriverDeviceRFManager> m(new XCDriverDeviceRFManager());
        EXPECT_EQ(1, m->loadConfig(document.getRoot()));
        m->start();
        return m;
    }
    std::unique_ptr<XCDriverDeviceRFGateway> makeGateway() {
        std::unique_ptr<XCDriverDeviceRFGateway> g(new XCDriverDeviceRFGateway());
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"G1");
        e->setChildText(L"name", L"Gateway");
        e->setChildText(L"stNum", L"1");
        EXPECT_EQ(1, g->loadConfig(e));
        g->start();
        return g;
    }
    static double valueOf(XCDriver& d, const wchar_t* name) {
        XCDriver::VariableHandle handle = 0;
        XCValue v;
        if (!d.getVariableHandle(name, handle) || d.getVariableStatusByHandle(handle) == 0 ||
            !d.getVariableValueByHandle(handle, v))
            return -9999;
        return v.getDouble();
    }
};

// Sensors are configured by type 1 with a hexadecimal serial; others are
// skipped and take no position; a name that could leave its folder is
// refused.
TEST_F(Radio, ManagerConfiguration) {
    std::unique_ptr<XCDriverDeviceRFManager> m = makeManager(managerElement(
        "M", sensor("a", "S1", "1A") + sensor("b", "Other", "1B", 2) +
                 "<sensor><id>c</id><name>NoSerial</name><type>1</type></sensor>" + sensor("d", "S2", "ff") +
                 sensor("e", "../up", "20") + sensor("f", "a/b", "21")));
    ASSERT_EQ(2u, m->sensorCount());
    EXPECT_EQ(26u, m->sensorAt(0).serial);
    EXPECT_EQ(255u, m->sensorAt(1).serial);
    XCDriver::VariableHandle handle = 0;
    ASSERT_TRUE(m->getVariableHandle(L"S2.TEMP", handle));
    EXPECT_EQ(XCDriverVarsDeviceRFManager::sensorCode(1, XCDriverVarsDeviceRFManager::kTemperature),
              static_cast<uint32_t>(handle));
    EXPECT_FALSE(m->getVariableHandle(L"Other.TEMP", handle));
    // What it saves loads again: the accepted sensors, serials in hexadecimal.
    XmlDocument saved;
    ASSERT_EQ(1, m->saveConfig(saved.createRoot(L"device")));
    XCDriverDeviceRFManager reloaded;
    ASSERT_EQ(1, reloaded.loadConfig(saved.getRoot()));
    ASSERT_EQ(2u, reloaded.sensorCount());
    EXPECT_EQ(26u, reloaded.sensorAt(0).serial);
    EXPECT_EQ(L"S2", std::wstring(reloaded.sensorAt(1).name.data()));
    XmlDocument none;
    ASSERT_TRUE(none.parse("<device><id>N</id><name>N</name></device>"));
    XCDriverDeviceRFManager withoutSensors;
    EXPECT_EQ(0, withoutSensors.loadConfig(none.getRoot()));
}

// Seven readings: the seventh (at 4206) comes with a second read from its
// start; only new sequence numbers are handed on, to the first manager
// that knows the serial.
TEST_F(Radio, GatewayWalksItsRecordAreaAndHandsOnNewReadings) {
    std::vector<std::vector<int>> records;
    for (uint32_t i = 0; i < 6; ++i)
        records.push_back(readingRecord(0x100 + i, 5, 10.0f + i, 50.0f, 90.0f, -60.0f));
    records.push_back(readingRecord(26, 3, 21.5f, 40.25f, 80.0f, -71.0f));
    startSlave({setting(30, {0, 0}), setting(4096, recordArea(records))});
    std::unique_ptr<XCDriverDeviceRFManager> first =
        makeManager(managerElement("M", sensor("a", "S1", "1A")));
    std::unique_ptr<XCDriverDeviceRFManager> second =
        makeManager(managerElement("M2", sensor("a", "T1", "1a")));
    std::unique_ptr<XCDriverDeviceRFGateway> g = makeGateway();
    ASSERT_EQ(2, pollCycle(*g, line));
    EXPECT_EQ(XCDriver::STATUS_OK, g->getStatus());
    const std::string log = root.read("requests.log");
    EXPECT_NE(std::string::npos, log.find("set 16 addr 30 values 0,3")) << log;
    EXPECT_NE(std::string::npos, log.find("fc 4 addr 4096 count 120")) << log;
    EXPECT_NE(std::string::npos, log.find("fc 4 addr 4206 count 120")) << log;
    EXPECT_DOUBLE_EQ(21.5, valueOf(*first, L"S1.TEMP"));
    EXPECT_DOUBLE_EQ(40.25, valueOf(*first, L"S1.HUM"));
    EXPECT_DOUBLE_EQ(80.0, valueOf(*first, L"S1.BAT"));
    EXPECT_DOUBLE_EQ(-71.0, valueOf(*first, L"S1.RSSI"));
    // The same serial on a later manager never gets the reading.
    EXPECT_EQ(-9999, valueOf(*second, L"T1.TEMP"));

    // The same sequence again is not handed on; a new one is.
    setRegisters(4098 + 6 * 18, readingRecord(26, 3, 30.0f, 40.0f, 80.0f, -70.0f));
    ASSERT_EQ(2, pollCycle(*g, line));
    EXPECT_DOUBLE_EQ(21.5, valueOf(*first, L"S1.TEMP"));
    setRegisters(4098 + 6 * 18, readingRecord(26, 4, 30.0f, 40.0f, 80.0f, -70.0f));
    ASSERT_EQ(2, pollCycle(*g, line));
    EXPECT_DOUBLE_EQ(30.0, valueOf(*first, L"S1.TEMP"));
}

// After a start the first reading with sequence 0 is not handed on.
TEST_F(Radio, SequenceZeroAfterAStartIsNotHandedOn) {
    startSlave({setting(30, {0, 0}),
                setting(4096, recordArea({readingRecord(26, 0, 19.0f, 40.0f, 80.0f, -70.0f)}))});
    std::unique_ptr<XCDriverDeviceRFManager> m = makeManager(managerElement("M", sensor("a", "S1", "1A")));
    std::unique_ptr<XCDriverDeviceRFGateway> g = makeGateway();
    ASSERT_EQ(2, pollCycle(*g, line));
    EXPECT_EQ(-9999, valueOf(*m, L"S1.TEMP"));
    setRegisters(4098, readingRecord(26, 1, 19.0f, 40.0f, 80.0f, -70.0f));
    ASSERT_EQ(2, pollCycle(*g, line));
    EXPECT_DOUBLE_EQ(19.0, valueOf(*m, L"S1.TEMP"));
}

// A bad record area ends the walk with a log line: nothing after the bad
// record is taken, and the walk never reads beyond the area.
TEST_F(Radio, BadRecordAreasEndTheWalk) {
    const struct {
        const char* what;
        std::vector<int> area;
    } cases[] = {
        {"length below 4", recordArea({{0, 2, 0, 1}, readingRecord(26, 9, 1.0f, 1.0f, 1.0f, 1.0f)})},
        {"length past the area", recordArea({readingRecord(26, 9, 1.0f, 1.0f, 1.0f, 1.0f)}, 10)},
        {"record longer than a read",
         recordArea({{0, 500, 0, 1}, readingRecord(26, 9, 1.0f, 1.0f, 1.0f, 1.0f)}, 518)},
        {"area past the registers", recordArea({readingRecord(26, 9, 1.0f, 1.0f, 1.0f, 1.0f)}, 0x7FFFFFFF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startSlave({setting(30, {0, 0}), setting(4096, c.area)});
        std::unique_ptr<XCDriverDeviceRFManager> m =
            makeManager(managerElement("M", sensor("a", "S1", "1A")));
        std::unique_ptr<XCDriverDeviceRFGateway> g = makeGateway();
        const size_t before = count(logText(), "Driver 'Gateway'");
        EXPECT_EQ(2, pollCycle(*g, line));
        EXPECT_EQ(-9999, valueOf(*m, L"S1.TEMP"));
        EXPECT_EQ(before + 1, count(logText(), "Driver 'Gateway'")) << logText();
        line.close();
        slave.reset();
    }
}

// A store tick passed on by a gateway writes one record into each sensor's
// own file, whether or not a reading came; history reads them back.
TEST_F(Radio, ManagersStoreOneFilePerSensor) {
    startSlave({setting(30, {0, 0}),
                setting(4096, recordArea({readingRecord(26, 1, 22.0f, 45.0f, 70.0f, -65.0f)}))});
    std::unique_ptr<XCDriverDeviceRFManager> m =
        makeManager(managerElement("M", sensor("a", "S1", "1A") + sensor("b", "S2", "1B")));
    std::unique_ptr<XCDriverDeviceRFGateway> g = makeGateway();
    ASSERT_EQ(2, pollCycle(*g, line));
    const XCDateTime first(2026, 3, 1, 10, 0, 2, 0, 0);
    g->onStoreTick(first);
    g->onStoreTick(first + XCTimeSpan(0, 0, 0, 900, 0, 0));
    for (const char* name : {"M.S1", "M.S2"}) {
        ProgramResult dump = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/tv_file.py", "dump",
                                         data->at(std::string("2026/03/") + name + " 03-2026.tvf")});
        ASSERT_EQ(0, dump.exitCode) << name << dump.output << logText();
        EXPECT_EQ(1u, count(dump.output, "record ")) << dump.output;
    }
    typedef XCDriverVarsDeviceRFManager Vars;
    FolenRecordSet set({Vars::sensorCode(0, Vars::kTemperature), Vars::sensorCode(0, Vars::kHumidity),
                        Vars::sensorCode(1, Vars::kTemperature)});
    EXPECT_TRUE(
        m->queryHistory(set, XCDateTime(2026, 3, 1, 10, 0, 0, 0, 0), XCDateTime(2026, 3, 1, 11, 0, 0, 0, 0)));
    // The record of 10:00-10:15, stamped 10:15, carries its period's start.
    ASSERT_EQ(1u, set.rows.size());
    EXPECT_EQ(XCDateTime(2026, 3, 1, 10, 0, 0, 0, 0).toUnixSeconds(), set.rows.begin()->first);
    EXPECT_DOUBLE_EQ(22.0, set.rows.begin()->second->cells.at(0));
    EXPECT_DOUBLE_EQ(45.0, set.rows.begin()->second->cells.at(1));
}

// One sensor's damaged file beside good sensors of the same manager: its
// fault is one line while it lasts, naming that file; the good sensors'
// records (the one after it included) go on and end nothing; the file
// storing again ends it once, naming that file.
TEST_F(Radio, OneBadSensorFileIsOneLineUntilThatFileStoresAgain) {
    startSlave({setting(30, {0, 0}),
                setting(4096, recordArea({readingRecord(26, 1, 22.0f, 45.0f, 70.0f, -65.0f)}))});
    std::unique_ptr<XCDriverDeviceRFManager> m = makeManager(
        managerElement("M", sensor("a", "S1", "1A") + sensor("b", "S2", "1B") + sensor("c", "S3", "1C")));
    std::unique_ptr<XCDriverDeviceRFGateway> g = makeGateway();
    ASSERT_EQ(2, pollCycle(*g, line));
    // Longer than a header: a damaged file, not the remains of a creation.
    const std::string bad = data->at("2026/03/M.S2 03-2026.tvf");
    data->writeFile("Data/2026/03/M.S2 03-2026.tvf", std::string(400, 'x'));
    DataStopLines stops;
    const XCDateTime first(2026, 3, 1, 10, 0, 2, 0, 0);
    for (int k = 0; k <= 3; ++k)
        g->onStoreTick(first + XCTimeSpan(0, 0, 0, 900 * k, 0, 0));
    ASSERT_EQ(1u, DataStopLines::lines().size()) << DataStopLines::all();
    EXPECT_EQ(1u, DataStopLines::count("Records not stored: /Data/2026/03/M.S2 03-2026.tvf"))
        << DataStopLines::all();
    for (const char* name : {"M.S1", "M.S3"}) {
        ProgramResult dump = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/tv_file.py", "dump",
                                         data->at(std::string("2026/03/") + name + " 03-2026.tvf")});
        ASSERT_EQ(0, dump.exitCode) << name << dump.output << logText();
        EXPECT_EQ(3u, count(dump.output, "record ")) << name << dump.output;
    }

    // The damaged file moved aside: its next record is stored and the end
    // is told once, naming that file.
    ASSERT_EQ(0, ::unlink(bad.c_str()));
    for (int k = 4; k <= 5; ++k)
        g->onStoreTick(first + XCTimeSpan(0, 0, 0, 900 * k, 0, 0));
    ASSERT_EQ(2u, DataStopLines::lines().size()) << DataStopLines::all();
    EXPECT_EQ(1u, DataStopLines::count("Records stored again: /Data/2026/03/M.S2 03-2026.tvf (M)"))
        << DataStopLines::all();
}

// After the wall clock went back behind the manager's last records, into
// the month before, the manager holds its records until the clock passes
// them: none is stored into the earlier month's files, and the hold is told
// once and its end with the next record.
TEST_F(Radio, AManagerHoldsItsRecordsWhileTheClockIsBehindItsLastOnes) {
    startSlave({setting(30, {0, 0}),
                setting(4096, recordArea({readingRecord(26, 1, 22.0f, 45.0f, 70.0f, -65.0f)}))});
    std::unique_ptr<XCDriverDeviceRFManager> m = makeManager(managerElement("M", sensor("a", "S1", "1A")));
    std::unique_ptr<XCDriverDeviceRFGateway> g = makeGateway();
    ASSERT_EQ(2, pollCycle(*g, line));
    const XCDateTime first(2026, 3, 1, 10, 0, 2, 0, 0);
    g->onStoreTick(first);
    g->onStoreTick(first + XCTimeSpan(0, 0, 0, 900, 0, 0));
    const std::string march = data->at("2026/03/M.S1 03-2026.tvf");
    const std::string february = data->at("2026/02/M.S1 02-2026.tvf");
    DataStopLines stops;
    const XCDateTime back(2026, 2, 27, 10, 0, 2, 0, 0);
    for (int k = 0; k < 4; ++k)
        g->onStoreTick(back + XCTimeSpan(0, 0, 0, 900 * k, 0, 0));
    EXPECT_NE(0, ::access(february.c_str(), F_OK)) << "a record went into the month before";
    EXPECT_EQ(
        1u, DataStopLines::count("Wall clock behind the records: M holds its record of 2026-02-27 10:00:00"))
        << DataStopLines::all();
    g->onStoreTick(first + XCTimeSpan(0, 0, 0, 1800, 0, 0));
    ProgramResult dump = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/tv_file.py", "dump", march});
    ASSERT_EQ(0, dump.exitCode) << dump.output << logText();
    EXPECT_EQ(2u, count(dump.output, "record ")) << dump.output;
    EXPECT_EQ(1u, DataStopLines::count("Records stored again after the wall clock went back (M)"))
        << DataStopLines::all();
    EXPECT_EQ(2u, DataStopLines::lines().size()) << DataStopLines::all();
}

} // namespace
