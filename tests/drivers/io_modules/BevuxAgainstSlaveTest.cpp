#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/io_modules/XCDriverDeviceBevux.h"
#include "drivers/io_modules/XCDriverVarsDeviceBevux.h"
#include "drivers/lines/XCConnectionRS.h"
#include "foundation/sys/WidePath.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/values/XCVSValueInfo.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"
#include "support/RunProgram.h"

// The BEVUX pulse meter against a pymodbus RTU slave on a pty pair
// (station 1; serial 305419896 = 0x1234 0x5678 at 96).

namespace {

class BevuxAgainstSlave : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ready());
        data.reset(new DataFolder());
        log = logFolder.path() + "/requests.log";
        static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
        line.setTimeOut(500);
        ASSERT_EQ(1, line.open());
    }
    void TearDown() override {
        line.close();
        slave.reset();
    }
    void startBevuxSlave(const std::vector<std::string>& extra = {}) {
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu",       pty.slaveEnd(),
                                         "--log",       log,
                                         "--registers", "96=0x1234,0x5678",
                                         "--registers", "262=10,2,1,1000,1,50,0",
                                         "--registers", "1536=0,0,0,5,0,0,1,0x86A0"};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    std::unique_ptr<XCDriverDeviceBevux> makeBevux(const std::string& params = "") {
        const DriverTypeRegistration* registration = modelRegistry().byName("BEVUX");
        EXPECT_TRUE(registration && registration->device.create);
        std::unique_ptr<XCDriverDeviceBevux> d(
            dynamic_cast<XCDriverDeviceBevux*>(registration->device.create(registration->device.variant)));
        XmlDocument config;
        const std::string xml =
            "<driver><id>B1</id><name>Meter</name><stNum>1</stNum><savePeriod>300</savePeriod>"
            "<params>" +
            params + "</params></driver>";
        EXPECT_TRUE(config.parse(xml.c_str()));
        EXPECT_EQ(1, d->loadConfig(config.getRoot()));
        d->start();
        return d;
    }
    double bevuxRaw(XCDriver& d, const wchar_t* name) {
        double out = -1;
        d.findVariable(name)->getValueDouble(out);
        return out;
    }
    std::vector<std::string> bevuxRequests(const char* prefix) {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if (l.compare(0, std::string(prefix).size(), prefix) == 0)
                out.push_back(l);
        return out;
    }

    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
};

// One read per cycle, the first cycle already reading: CT1 as read, CT2
// over 10 to the power of the decimals, held to 0..9.
TEST_F(BevuxAgainstSlave, CountersReadInOneExchange) {
    startBevuxSlave();
    const struct {
        const char* decimals;
        double ct2;
    } cases[] = {{"3", 100.0}, {"0", 100000.0}, {"-2", 100000.0}, {"12", 0.0001}, {"", 100000.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decimals);
        std::unique_ptr<XCDriverDeviceBevux> d =
            makeBevux(std::string("<varDecimals>") + c.decimals + "</varDecimals>");
        EXPECT_EQ(2, d->pollStep(&line));
        EXPECT_EQ(1, d->getStatus());
        EXPECT_DOUBLE_EQ(5.0, bevuxRaw(*d, L"CT1"));
        EXPECT_DOUBLE_EQ(c.ct2, bevuxRaw(*d, L"CT2"));
    }
    EXPECT_EQ(std::vector<std::string>(5, "fc 4 addr 1536 count 8"), bevuxRequests("fc "));
}

TEST_F(BevuxAgainstSlave, CounterTwoTakesItsUnitOnlyWithAnIndex) {
    std::unique_ptr<XCDriverDeviceBevux> d =
        makeBevux("<varUniadesIndex>0</varUniadesIndex><varUniadesText>kWh</varUniadesText>"
                  "<varDescription>Gas &amp; water</varDescription>");
    EXPECT_EQ(unitCodeFromToken(XCWString(L"")), d->findVariable(L"CT2")->getValueInfo()->getUnits());
    d = makeBevux("<varUniadesIndex>3</varUniadesIndex><varUniadesText>kWh</varUniadesText>");
    EXPECT_EQ(unitCodeFromToken(XCWString(L"kWh")), d->findVariable(L"CT2")->getValueInfo()->getUnits());
}

TEST_F(BevuxAgainstSlave, SpeedOrStationWrites) {
    const struct {
        const char* speedIndex;
        int station;
        int speedCode;
        int result;
        std::vector<std::string> writes;
    } cases[] = {
        {"1", 7, 14, 1, {"set 16 addr 8 values 7"}},
        {"0", 7, 14, 1, {"set 16 addr 268 values 1"}},
        {"2", 12, 0, 1, {"set 16 addr 8 values 12"}},
        {"2", 0, 15, 1, {}},
        {"2", 0, 12, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.speedIndex) + " " + std::to_string(c.speedCode));
        startBevuxSlave({"--registers", std::string("268=") + c.speedIndex});
        std::unique_ptr<XCDriverDeviceBevux> d = makeBevux();
        EXPECT_EQ(c.result, d->setDeviceBaudRate(&line, c.station, c.speedCode));
        EXPECT_EQ(c.writes, bevuxRequests("set "));
    }
}

TEST_F(BevuxAgainstSlave, SetUpReadAndWrite) {
    startBevuxSlave({"--registers", "8=1"});
    std::unique_ptr<XCDriverDeviceBevux> d = makeBevux("<transEnabled>T</transEnabled>");
    XmlDocument setup;
    XCHttpTaskProgress progress;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, &progress, &setup));
    XCWString text;
    setup.getRoot()->getChildText(text, L"info/serial", L"");
    EXPECT_EQ(std::wstring(L"305419896"), text.data());
    EXPECT_EQ(1000, setup.getRoot()->getChildInt(L"params/pulsesInKWh", -1));
    EXPECT_EQ(50, setup.getRoot()->getChildInt(L"params/outPulseWidth", -1));
    EXPECT_EQ(nullptr, setup.getRoot()->findNode(L"params/speed"));
    EXPECT_EQ(100.0, progress.getPercentDone());

    // The transformer turned off: 266 = 1 without a relation in the
    // document; then only the output pulse width, written again after the
    // answer it lost.
    XmlDocument write;
    ASSERT_TRUE(
        write.parse("<deviceCfg><params><conf><transEnabled>F</transEnabled></conf></params></deviceCfg>"));
    ASSERT_EQ(0, d->deviceRequest(&line, 2, &progress, &write));
    EXPECT_FALSE(d->isTransformerEnabled());
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 266 values 1"}), bevuxRequests("set "));

    startBevuxSlave({"--refuse-once", "16:267=1"});
    XmlDocument width;
    ASSERT_TRUE(width.parse("<deviceCfg><params><outPulseWidth>80</outPulseWidth></params></deviceCfg>"));
    ASSERT_EQ(0, d->deviceRequest(&line, 2, &progress, &width));
    EXPECT_EQ(2u, bevuxRequests("fc 16 addr 267 count 1").size());
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 267 values 80"}), bevuxRequests("set "));
}

// The station number by serial: a broadcast of 3000-3002 at 38400, 19200
// and 9600 Bd (3002's flag 1 at 19200) until the meter answers at its new
// number; none answering gives the old number back.
TEST_F(BevuxAgainstSlave, StationFromSerialBroadcastsUntilTheNewNumberAnswers) {
    for (bool answers : {true, false}) {
        SCOPED_TRACE(answers);
        std::vector<std::string> extra = {"--broadcast", "--registers", "3000=0,0,0"};
        if (answers)
            extra.insert(extra.end(), {"--station", "9", "--registers", "9:96=0x1234,0x5678"});
        startBevuxSlave(extra);
        std::unique_ptr<XCDriverDeviceBevux> d = makeBevux();
        line.setTimeOut(answers ? 500 : 100);
        XmlDocument request;
        ASSERT_TRUE(request.parse("<deviceCfg><serial>305419896</serial><newStnum>9</newStnum></deviceCfg>"));
        class Highest : public XCHttpTaskProgress {
        public:
            void setPercentDone(double percent) override {
                XCHttpTaskProgress::setPercentDone(percent);
                highest = percent > highest ? percent : highest;
            }
            double highest = -1;
        } progress;
        EXPECT_EQ(answers ? 0 : 4100, d->deviceRequest(&line, 31, &progress, &request));
        EXPECT_EQ(answers ? 9 : 1, d->getStationNumber());
        const std::vector<std::string> one = {"set 16 addr 3000 values 4660,22136,2304"};
        const std::vector<std::string> three = {"set 16 addr 3000 values 4660,22136,2304",
                                                "set 16 addr 3000 values 4660,22136,2305",
                                                "set 16 addr 3000 values 4660,22136,2304"};
        // Every station of the slave takes a broadcast: one line each.
        std::vector<std::string> broadcasts = bevuxRequests("set ");
        broadcasts.erase(std::unique(broadcasts.begin(), broadcasts.end()), broadcasts.end());
        EXPECT_EQ(answers ? one : three, broadcasts);
        EXPECT_EQ(answers ? 1u : 3u, bevuxRequests("broadcast 16").size());
        EXPECT_LE(progress.highest, 100.0);
        // The line is open again at its own speed.
        EXPECT_TRUE(line.isOpen());
        line.setTimeOut(500);
    }
    // A number outside the type's range touches nothing.
    std::unique_ptr<XCDriverDeviceBevux> d = makeBevux();
    XmlDocument request;
    ASSERT_TRUE(request.parse("<deviceCfg><serial>305419896</serial><newStnum>300</newStnum></deviceCfg>"));
    std::remove(log.c_str());
    EXPECT_EQ(4100, d->deviceRequest(&line, 31, nullptr, &request));
    EXPECT_TRUE(bevuxRequests("").empty());
}

// ------------------------------------------------------------------ history

class BevuxRecordSet : public HistoryRecordSet {
public:
    class BevuxRow : public Row {
    public:
        void setDouble(int cell, double value) override { cells[cell] = value; }
        void setValue(int cell, const XCValue& value) override { cells[cell] = value.getDouble(); }
        std::map<int, double> cells;
    };
    XCTimeSpan getRecordPeriod() const override { return XCTimeSpan(0, 0, 0, 300, 0, 0); }
    void setRecordPeriod(const XCTimeSpan&) override {}
    std::vector<Requested> requestedVariables(XCDriver&) override { return {{0, 0}, {1, 1}, {2, 2}}; }
    Row* findOrInsertRecord(const XCDateTime& time) override {
        std::unique_ptr<BevuxRow>& row = rows[time.toUnixSeconds()];
        if (!row)
            row.reset(new BevuxRow());
        return row.get();
    }
    std::map<int64_t, std::unique_ptr<BevuxRow>> rows;
};

uint32_t bevuxPackedDate(int month, int day, int hour, int minute) {
    return (((((0u * 16 + month) * 32 + day) * 32 + hour) * 64 + minute) * 64);
}

// CT1 100, 105 and 111 in March, the February file ending at 90: CT1INC
// 10, 5 and 6; the first March record takes its base across the month.
TEST_F(BevuxAgainstSlave, IncrementHistoryCrossesTheMonth) {
    std::unique_ptr<XCDriverDeviceBevux> d = makeBevux();
    auto write = [&](const XCDateTime& month, const std::vector<std::pair<uint32_t, int>>& rows) {
        wchar_t path[1024];
        d->getDataFilePath(path, 1024, month, kStdKind);
        std::string host;
        EXPECT_TRUE(widePathToHost(XCWString(path), host));
        data->writeFile(host.substr(data->root.size() + 1), "");
        // Date (313, 0x1139), CT1 (1) and CT2 (2) as unsigned 32-bit codes.
        std::string json = "{\"name\":\"DrvBEVUX\",\"version\":\"Alpha\",\"header\":[[20780,24],[20790,300]],"
                           "\"records\":{\"codes\":[4409,4097,4098],\"rows\":[";
        for (size_t i = 0; i < rows.size(); ++i)
            json += std::string(i ? "," : "") + "[" + std::to_string(rows[i].first) + "," +
                    std::to_string(rows[i].second) + ",7]";
        json += "]}}";
        ProgramResult w =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", host}, json);
        EXPECT_EQ(0, w.exitCode) << w.output;
        return XCWString(path);
    };
    write(XCDateTime(2024, 2, 1, 0, 0, 0, 0, 0),
          {{bevuxPackedDate(2, 29, 23, 50), 80}, {bevuxPackedDate(2, 29, 23, 55), 90}});
    const XCWString march =
        write(XCDateTime(2024, 3, 1, 0, 0, 0, 0, 0), {{bevuxPackedDate(3, 1, 0, 5), 100},
                                                      {bevuxPackedDate(3, 1, 0, 10), 105},
                                                      {bevuxPackedDate(3, 1, 0, 15), 111}});
    BevuxRecordSet set;
    ASSERT_TRUE(d->readHistoryFile(set, XCDateTime(2024, 3, 1, 0, 0, 0, 0, 0),
                                   XCDateTime(2024, 3, 1, 1, 0, 0, 0, 0), march.data()));
    const double expected[] = {10, 5, 6};
    const double ct1[] = {100, 105, 111};
    for (int i = 0; i < 3; ++i) {
        const auto it = set.rows.find(XCDateTime(2024, 3, 1, 0, 5 * i, 0, 0, 0).toUnixSeconds());
        ASSERT_NE(set.rows.end(), it) << i;
        EXPECT_DOUBLE_EQ(ct1[i], it->second->cells.at(0)) << i;
        EXPECT_DOUBLE_EQ(expected[i], it->second->cells.at(1)) << i;
        EXPECT_DOUBLE_EQ(7, it->second->cells.at(2)) << i;
    }
    // Without the February file the first row has no increment.
    wchar_t february[1024];
    d->getDataFilePath(february, 1024, XCDateTime(2024, 2, 1, 0, 0, 0, 0, 0), kStdKind);
    std::string host;
    ASSERT_TRUE(widePathToHost(XCWString(february), host));
    std::remove(host.c_str());
    BevuxRecordSet without;
    ASSERT_TRUE(d->readHistoryFile(without, XCDateTime(2024, 3, 1, 0, 0, 0, 0, 0),
                                   XCDateTime(2024, 3, 1, 1, 0, 0, 0, 0), march.data()));
    EXPECT_EQ(0u, without.rows.at(XCDateTime(2024, 3, 1, 0, 0, 0, 0, 0).toUnixSeconds())->cells.count(1));
    EXPECT_DOUBLE_EQ(5, without.rows.at(XCDateTime(2024, 3, 1, 0, 5, 0, 0, 0).toUnixSeconds())->cells.at(1));
}

TEST_F(BevuxAgainstSlave, RecordsGoToDrvBevux) {
    startBevuxSlave();
    std::unique_ptr<XCDriverDeviceBevux> d = makeBevux("<varDecimals>3</varDecimals>");
    EXPECT_EQ(2, d->pollStep(&line));
    const XCDateTime due = d->getNextStoreTime();
    d->onStoreTick(due);
    wchar_t path[1024];
    d->getDataFilePath(path, 1024, due, kStdKind);
    std::string host;
    ASSERT_TRUE(widePathToHost(XCWString(path), host));
    const std::string file = dumpStdFile(host);
    EXPECT_NE(std::string::npos, file.find("name DrvBEVUX\n")) << file;
    EXPECT_NE(std::string::npos, file.find("codes 1139 1001 1002")) << file;
    EXPECT_EQ(1u, recordLines(file).size()) << file;
}

} // namespace
