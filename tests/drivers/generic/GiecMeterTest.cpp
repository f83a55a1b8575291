// The generic IEC 870-5-102 meter against the meter simulator of
// tests/peers (iec_meter.py) on a socat pty pair: sessions, the clock,
// device requests, downloads into "wat" and "cwf" files read back by the
// independent readers, history; and its configuration and schedules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../embedded/GojosTestSupport.h"
#include "../lines/LinePeers.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/generic/XCDriverDeviceGIEC.h"
#include "drivers/generic/XCDriverVarsDeviceGIEC.h"
#include "drivers/lines/XCConnectionRS.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexCLW.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCClock.h"
#include "platform/XCHostPath.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"

namespace {

typedef XCDriverVarsDeviceGIEC GV;

// The injected wall clock of the schedule and download tests.
int64_t g_giecWallUs = 0;
int64_t giecWall() {
    return g_giecWallUs;
}
void setGiecNow(int y, int mo, int d, int h, int mi) {
    g_giecWallUs = static_cast<int64_t>(XCDateTime(y, mo, d, h, mi, 0, 0, 0).toUnixTime()) * 1000000;
    XCClock::setWallSource(&giecWall);
}

std::string giecDeviceXml(const std::string& extra, const std::string& name = "Meter") {
    return "<device><id>M1</id><name>" + name +
           "</name><driver>GIEC</driver><addressLink>1</addressLink>"
           "<measure>1</measure><access>4321</access>" +
           extra + "</device>";
}

std::unique_ptr<XCDriverDeviceGIEC> loadGiec(const std::string& xml) {
    XmlDocument document;
    if (!document.parse(xml.c_str()) || !document.getRoot())
        return nullptr;
    std::unique_ptr<XCDriverDeviceGIEC> device(XCDriverDeviceGIEC::create());
    device->loadConfig(document.getRoot());
    return device;
}

double giecValue(XCDriver& device, const wchar_t* name) {
    double out = -1;
    XCVSVariable* v = device.findVariable(name);
    if (v && v->getValueStatus() != 0)
        v->getValueDouble(out);
    return out;
}

// A record set that keeps its rows by Unix time.
class GiecRows : public HistoryRecordSet {
public:
    struct Row : HistoryRecordSet::Row {
        std::map<int, double> cells;
        std::map<int, XCValue> values;
        void setDouble(int cell, double value) override { cells[cell] = value; }
        void setValue(int cell, const XCValue& value) override { values[cell] = value; }
    };
    explicit GiecRows(std::vector<uint32_t> codes) {
        for (size_t i = 0; i < codes.size(); ++i)
            wanted.push_back({codes[i], static_cast<int>(i)});
    }
    XCTimeSpan getRecordPeriod() const override { return period; }
    void setRecordPeriod(const XCTimeSpan& p) override { period = p; }
    std::vector<Requested> requestedVariables(XCDriver&) override { return wanted; }
    HistoryRecordSet::Row* findOrInsertRecord(const XCDateTime& time) override {
        return &rows[time.toUnixSeconds()];
    }
    // The cell of the row at the UTC date; -1 when absent.
    double at(int y, int mo, int d, int h, int mi, int cell) {
        auto row = rows.find(XCDateTime(y, mo, d, h, mi, 0, 0, 0).toUnixSeconds());
        if (row == rows.end() || !row->second.cells.count(cell))
            return -1;
        return row->second.cells[cell];
    }
    std::vector<Requested> wanted;
    XCTimeSpan period = XCTimeSpan(1, 0, 0, 0, 0, 0);
    std::map<uint32_t, Row> rows;
};

class GiecMeter : public ::testing::Test {
protected:
    void TearDown() override {
        XCClock::setWallSource(nullptr);
        line.close();
        meter.reset();
    }
    // Starts the simulator with the arguments and opens the line to it.
    void startMeter(std::vector<std::string> args) {
        ASSERT_TRUE(pty.ready());
        std::vector<std::string> argv = {"/usr/bin/python3",
                                         std::string(TELVARO_PEERS_DIR) + "/iec_meter.py",
                                         pty.slaveEnd(),
                                         "--password",
                                         "4321",
                                         "--log",
                                         files.at("meter.log")};
        argv.insert(argv.end(), args.begin(), args.end());
        meter.reset(new PeerProcess(argv));
        ASSERT_EQ("READY", meter->readLine(30000)) << meter->errorOutput();
        static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
        line.setTimeOut(300);
        ASSERT_EQ(1, line.open());
    }
    std::string meterLog() const { return files.read("meter.log"); }
    std::string json(const std::string& name, const std::string& text) {
        files.write(name, text);
        return files.at(name);
    }
    // The host path of the device's month file of the kind.
    std::string monthFile(XCDriverDeviceGIEC& device, int y, int mo, unsigned kind) {
        wchar_t path[512];
        device.getDataFilePath(path, 512, XCDateTime(y, mo, 1, 0, 0, 0, 0, 0), kind);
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

    ScratchFolder files;
    PtyPair pty;
    // The data folder "/data/" under the pair's host root.
    GojosSettings settings{"<devices/>", L"/data/"};
    std::unique_ptr<PeerProcess> meter;
    XCDriverConnectionGRS line;
};

// A poll opens a session with the password, reads the clock and closes it;
// 59,900 ms read 59 seconds. The password never reaches the meter's log.
TEST_F(GiecMeter, PollOpensASessionReadsTheClockAndClosesIt) {
    startMeter({"--clock", "2024,3,15,10,20,59900"});
    auto device = loadGiec(giecDeviceXml(""));
    ASSERT_TRUE(device);
    device->start();
    EXPECT_EQ(2, device->pollStep(&line));
    EXPECT_EQ(XCDriver::STATUS_OK, device->getStatus());
    EXPECT_EQ(3600, device->getIntegrationPeriod().getTotalSeconds());
    EXPECT_TRUE(device->getIdentDate1().isValid());
    const double expected[6] = {2024, 3, 15, 10, 20, 59};
    const wchar_t* const names[6] = {L"YEAR", L"MONTH", L"DAY", L"HOUR", L"MINUTE", L"SECOND"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], giecValue(*device, names[i])) << i;
    const std::string log = meterLog();
    // Identification, then the poll's own session.
    EXPECT_EQ("T 183 COT 6 RA 0 OBJ \nT 141 COT 5 RA 0 OBJ \nT 185 COT 5 RA 0 OBJ \nT 187 COT 6 RA 0 OBJ \n"
              "T 183 COT 6 RA 0 OBJ \nT 103 COT 5 RA 0 OBJ \nT 187 COT 6 RA 0 OBJ \n",
              log);
    EXPECT_EQ(std::string::npos, log.find("e1100000")); // 4321 low byte first
}

// The answer to the class-2 request that fetches the session start's
// confirmation is lost: the request is repeated with the same frame count
// bit, so the meter sends that answer again instead of the next one.
TEST_F(GiecMeter, ALostAnswerIsAskedForAgainWithTheSameFrameCountBit) {
    startMeter({"--lose", "3"});
    auto device = loadGiec(giecDeviceXml("<historic>F</historic>"));
    device->start();
    EXPECT_EQ(2, device->pollStep(&line));
    EXPECT_EQ(XCDriver::STATUS_OK, device->getStatus());
    EXPECT_EQ(59, giecValue(*device, L"SECOND"));
}

// A clock answer one byte short, or with a wrong checksum, is refused: the
// clock variables keep their start values and the poll still succeeds.
TEST_F(GiecMeter, ShortOrBadChecksumClockAnswersAreRefused) {
    for (const char* option : {"--short-clock", "--bad-checksum-clock"}) {
        SCOPED_TRACE(option);
        startMeter({option});
        auto device = loadGiec(giecDeviceXml("<historic>F</historic>"));
        device->start();
        EXPECT_EQ(2, device->pollStep(&line));
        // A driver that keeps no history identifies without an exchange.
        EXPECT_EQ(0, device->getIntegrationPeriod().getTotalSeconds());
        EXPECT_EQ(std::string::npos, meterLog().find("T 141")) << meterLog();
        // The start left them without a value; nothing was read.
        EXPECT_EQ(-1, giecValue(*device, L"SECOND"));
        EXPECT_EQ(-1, giecValue(*device, L"YEAR"));
        line.close();
        meter.reset();
    }
}

// A wrong password is refused by the meter: every step fails, and after four
// the status is the time-out.
TEST_F(GiecMeter, AWrongPasswordNeverOpensASession) {
    startMeter({});
    auto device =
        loadGiec("<device><id>M1</id><name>Meter</name><addressLink>1</addressLink><measure>1</measure>"
                 "<access>1234</access><historic>F</historic></device>");
    device->start();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(1, device->pollStep(&line));
    EXPECT_EQ(2, device->pollStep(&line));
    EXPECT_EQ(XCDriver::STATUS_TIMEOUT, device->getStatus());
    EXPECT_NE(std::string::npos, meterLog().find("T 183")) << meterLog();
    EXPECT_EQ(std::string::npos, meterLog().find("T 103")) << meterLog();
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, device->verifyIdentity(&line));
}

// Requests 1 and 13: the configuration document, and the contracted powers
// of the addresses 21..29 only; a contract whose objects would run past the
// frame is left out.
TEST_F(GiecMeter, DeviceInformationAndContractedPowers) {
    startMeter({"--powers", "1:21=15000,1:23=20000,1:40=777,2:29=9000", "--overcount", "3"});
    auto device = loadGiec(giecDeviceXml(""));
    device->start();
    XmlDocument info;
    ASSERT_EQ(0, device->deviceRequest(&line, 1, nullptr, &info));
    XCString text;
    info.getRoot()->writeTo(text);
    const std::string doc(text.data());
    EXPECT_NE(std::string::npos, doc.find("<version>2.3</version>")) << doc;
    EXPECT_NE(std::string::npos, doc.find("<serial>123456789</serial>")) << doc;
    EXPECT_NE(std::string::npos, doc.find("<primaryVoltage>22000.0</primaryVoltage>")) << doc;
    EXPECT_NE(std::string::npos, doc.find("<secondaryCurrent>0.5</secondaryCurrent>")) << doc;
    EXPECT_EQ(std::string::npos, doc.find("4321")) << doc;
    XmlDocument powers;
    ASSERT_EQ(0, device->deviceRequest(&line, 13, nullptr, &powers));
    EXPECT_EQ(std::wstring(L"deviceContractedPowersCfg"), powers.getRoot()->getName().data());
    EXPECT_EQ(15000, giecValue(*device, L"CPWC1T1"));
    EXPECT_EQ(20000, giecValue(*device, L"CPWC1T3"));
    EXPECT_EQ(9000, giecValue(*device, L"CPWC2T9"));
    EXPECT_EQ(0, giecValue(*device, L"CPWC1T2"));
    XCString p;
    powers.getRoot()->writeTo(p);
    const std::string pdoc(p.data());
    EXPECT_EQ(std::string::npos, pdoc.find("777")) << pdoc;
    // Contract 3 counts an object more than its frame holds: left out.
    size_t contracts = 0;
    for (size_t at = pdoc.find("<contract>"); at != std::string::npos; at = pdoc.find("<contract>", at + 1))
        ++contracts;
    EXPECT_EQ(2u, contracts) << pdoc;
    EXPECT_NE(std::string::npos, pdoc.find("<power>9000</power>")) << pdoc;
}

// A forced curve download runs in the poll's curve turn, outside the
// schedule's window; once it has caught up, LASTCURVEDT is set and
// FORCEDOWNCURVE is back to 0.
TEST_F(GiecMeter, AForcedCurveDownloadRunsInTheCurveTurn) {
    startMeter({"--curve-variant", "189"});
    auto device = loadGiec(giecDeviceXml("<downloadCfg><curve><enabled>T</enabled><type>DAYLY</type>"
                                         "<from>03:00</from><to>04:00</to></curve></downloadCfg>"));
    device->start();
    setGiecNow(2024, 3, 15, 0, 30);
    ASSERT_TRUE(device->forceVariableDouble(XCDriver::makeHandle(GV::kForceDownCurve), 1));
    EXPECT_EQ(2, device->pollStep(&line));
    EXPECT_EQ(0, giecValue(*device, L"FORCEDOWNCURVE"));
    XCDateTime last;
    device->findVariable(L"LASTCURVEDT")->getValueDate(last);
    EXPECT_TRUE(last == XCDateTime(2024, 3, 15, 0, 30, 0, 0, 0));
    XCDateTime next;
    device->findVariable(L"NEXTCURVEDT")->getValueDate(next);
    EXPECT_TRUE(next == XCDateTime(2024, 3, 15, 3, 0, 0, 0, 0));
    EXPECT_NE(std::string::npos, meterLog().find("T 189 COT 6 RA 12 OBJ 09")) << meterLog();
}

// The curve of a day in the past with the clock inside the window: the
// request type decides the increments flag of the "wat" file, and history
// gives AE increments across the counter's wrap (absolute readings) or the
// stored increments.
TEST_F(GiecMeter, CurveDownloadWritesWatRecordsByVariant) {
    const struct {
        int type;
        int flag;
    } variants[] = {{122, 0}, {190, 1}}; // one of each parser and of each increments flag
    const std::string curve =
        json("curve.json",
             "[{\"end\":[2024,3,14,1,0],\"values\":[999999996,1,2,3,4,5,6,7],\"q\":[0,0,0,0,0,0,0,0]},"
             "{\"end\":[2024,3,14,2,0],\"values\":[3,1,2,3,4,5,6,7],\"q\":[1,0,0,0,0,0,0,0]},"
             "{\"end\":[2024,3,14,3,0],\"values\":[500,1,2,3,4,5,6,7],\"q\":[0,0,0,0,0,0,0,0]},"
             "{\"end\":[2024,3,14,4,0],\"values\":[400,1,2,3,4,5,6,7],\"q\":[0,0,0,0,0,0,0,0]}]");
    for (const auto& v : variants) {
        SCOPED_TRACE(v.type);
        startMeter({"--curve-variant", std::to_string(v.type), "--curve", curve});
        auto device = loadGiec(giecDeviceXml("<downloadCfg><curve><enabled>T</enabled><type>DAYLY</type>"
                                             "<backdays>1</backdays></curve></downloadCfg>",
                                             "Meter" + std::to_string(v.type)));
        device->start();
        setGiecNow(2024, 3, 15, 0, 30);
        ASSERT_EQ(2, device->pollStep(&line)); // identifies; the curve turn then downloads
        // Hour by hour up to the present.
        for (int turn = 0; turn < 30 && device->downloadCurve(&line) != 2; ++turn) {
        }
        const std::string wat = monthFile(*device, 2024, 3, kWattKind);
        const std::string out = dump("std_file.py", wat);
        EXPECT_NE(std::string::npos, out.find("name DrvGIEC")) << out;
        EXPECT_NE(std::string::npos, out.find("header 53e7 " + std::to_string(v.flag))) << out;
        EXPECT_NE(std::string::npos, out.find("header 5136 3600")) << out;
        EXPECT_NE(std::string::npos, out.find(" 999999996.0 ")) << out;
        GiecRows rows({0, 22});
        ASSERT_TRUE(device->queryHistory(rows, XCDateTime(2024, 3, 14, 0, 0, 0, 0, 0),
                                         XCDateTime(2024, 3, 15, 0, 0, 0, 0, 0)));
        EXPECT_EQ(3600, rows.period.getTotalSeconds());
        if (v.flag == 0) {
            EXPECT_EQ(7, rows.at(2024, 3, 14, 1, 0, 0));   // 999999996 -> 3 wraps
            EXPECT_EQ(497, rows.at(2024, 3, 14, 2, 0, 0)); // 3 -> 500
            EXPECT_EQ(-1, rows.at(2024, 3, 14, 3, 0, 0));  // 500 -> 400: no value
            EXPECT_EQ(497, rows.at(2024, 3, 14, 2, 0, 1)); // MD: kW over one hour
        } else {
            EXPECT_EQ(999999996, rows.at(2024, 3, 14, 0, 0, 0));
            EXPECT_EQ(400, rows.at(2024, 3, 14, 3, 0, 0));
        }
        // A record set whose period is half a second longer than the file's
        // is lowered to the file's hour too.
        GiecRows longer({0});
        longer.period = XCTimeSpan(0, 1, 0, 0, 500, 0);
        ASSERT_TRUE(device->queryHistory(longer, XCDateTime(2024, 3, 14, 0, 0, 0, 0, 0),
                                         XCDateTime(2024, 3, 15, 0, 0, 0, 0, 0)));
        EXPECT_EQ(3600, longer.period.getTotalSeconds());
        EXPECT_EQ(0, longer.period.getMicroseconds());
        line.close();
        meter.reset();
    }
}

// Closures of contract 1 (total and tariff 2) go into the "cwf" file of
// their begin date; history reads them by contract and tariff (TOT reads
// tariff 0) and as closure records.
TEST_F(GiecMeter, BillDownloadWritesCwfRecordsAndHistoryReadsThem) {
    const std::string bills = json(
        "bills.json",
        "[{\"record\":134,\"tariff\":20,\"ae\":[1000,300,0],\"ie\":[50,20,0],\"ce\":[10,5,0],"
        "\"md\":[77,[2024,3,10,12,15],0],\"exc\":[3,0],\"begin\":[2024,3,1,0,0],\"end\":[2024,3,14,0,0]},"
        "{\"record\":134,\"tariff\":22,\"ae\":[400,100,0],\"ie\":[40,0,0],\"ce\":[1,1,0],"
        "\"md\":[55,[2024,3,11,9,0],0],\"exc\":[0,0],\"begin\":[2024,3,1,0,0],\"end\":[2024,3,14,0,0]}]");
    startMeter({"--bills", bills});
    auto device = loadGiec(giecDeviceXml("<downloadCfg><bill><enabled>T</enabled><type>DAYLY</type>"
                                         "<backdays>14</backdays></bill></downloadCfg>"));
    device->start();
    setGiecNow(2024, 3, 15, 0, 30);
    ASSERT_EQ(2, device->pollStep(&line));
    EXPECT_EQ(1, device->downloadBills(&line));
    const std::string out = dump("clw_file.py", monthFile(*device, 2024, 3, kClwKind));
    EXPECT_NE(std::string::npos, out.find("name DrvGIEC")) << out;
    GiecRows rows({33 + 9, 33 + 1, 63 + 9, 213 + 9, 483 + 1, GV::kTCLW});
    ASSERT_TRUE(device->queryHistory(rows, XCDateTime(2024, 3, 1, 0, 0, 0, 0, 0),
                                     XCDateTime(2024, 4, 1, 0, 0, 0, 0, 0)));
    EXPECT_EQ(1000, rows.at(2024, 3, 1, 0, 0, 0)); // AEABSC1TOT
    EXPECT_EQ(400, rows.at(2024, 3, 1, 0, 0, 1));  // AEABSC1T2
    EXPECT_EQ(300, rows.at(2024, 3, 1, 0, 0, 2));  // AEINCC1TOT
    EXPECT_EQ(700, rows.at(2024, 3, 1, 0, 0, 3));  // AECLWC1TOTB
    EXPECT_EQ(1, rows.at(2024, 3, 1, 0, 0, 4));    // PFC1T2: 100 / sqrt(100^2 + 0^2)
    auto& row = rows.rows[XCDateTime(2024, 3, 1, 0, 0, 0, 0, 0).toUnixSeconds()];
    ASSERT_TRUE(row.values.count(5));
    const auto* clw = dynamic_cast<const XCValueComplexCLW*>(row.values[5].getComplex());
    ASSERT_NE(nullptr, clw);
    ASSERT_EQ(2u, clw->closings.size());
    EXPECT_EQ(77, clw->closings[0].maxDemand);
}

// A closure whose tariff byte lies outside 20..29 discards the whole
// download; a month file that exists but does not open is never created
// again over its closures.
TEST_F(GiecMeter, BadClosuresAndUnreadableFilesKeepWhatIsStored) {
    const std::string bills = json(
        "bills.json",
        "[{\"record\":134,\"tariff\":20,\"ae\":[1000,300,0],\"ie\":[50,20,0],\"ce\":[10,5,0],"
        "\"md\":[77,[2024,3,10,12,15],0],\"exc\":[3,0],\"begin\":[2024,3,1,0,0],\"end\":[2024,3,14,0,0]},"
        "{\"record\":135,\"tariff\":19,\"ae\":[1,1,0],\"ie\":[1,1,0],\"ce\":[1,1,0],"
        "\"md\":[1,[2024,3,10,12,15],0],\"exc\":[0,0],\"begin\":[2024,3,1,0,0],\"end\":[2024,3,14,0,0]}]");
    startMeter({"--bills", bills});
    auto device = loadGiec(giecDeviceXml("<downloadCfg><bill><enabled>T</enabled><type>DAYLY</"
                                         "type><backdays>14</backdays></bill></downloadCfg>"));
    device->start();
    setGiecNow(2024, 3, 15, 0, 30);
    ASSERT_EQ(2, device->pollStep(&line));
    device->downloadBills(&line);
    const std::string path = monthFile(*device, 2024, 3, kClwKind);
    EXPECT_FALSE(std::ifstream(path).good()); // nothing stored

    const std::string other = json(
        "good.json", "[{\"record\":134,\"tariff\":20,\"ae\":[1000,300,0],\"ie\":[50,20,0],\"ce\":[10,5,0],"
                     "\"md\":[77,[2024,3,10,12,15],0],\"exc\":[3,0],\"begin\":[2024,3,1,0,0],"
                     "\"end\":[2024,3,14,0,0]}]");
    line.close();
    meter.reset();
    startMeter({"--bills", other});
    // A damaged file that is longer than any header: it does not open.
    const std::string damaged(300, '\xff');
    {
        std::string dir = path.substr(0, path.rfind('/'));
        runProgram({"/bin/mkdir", "-p", dir});
        std::ofstream(path, std::ios::binary) << damaged;
    }
    device->downloadBills(&line);
    std::ifstream in(path, std::ios::binary);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(damaged, kept);
}

// ------------------------------------------------------------ configuration

class GiecConfig : public ::testing::Test {
protected:
    void SetUp() override {
        XCHostPath::setRoot(root.path());
        root.makeDirs("var/log");
        initLogSystem(L"EMERG", L"FILE", L"/var/log/");
    }
    void TearDown() override {
        initLogSystem(L"NONE", L"CONSOLE", nullptr);
        XCHostPath::resetRoot();
        XCClock::setWallSource(nullptr);
    }
    ScratchFolder root;
};

// showContract and the contracted powers survive a save and a reload; the
// capitalised spelling of older files is read too. The password is not
// written back.
TEST_F(GiecConfig, SaveAndReloadKeepShowContractAndPowers) {
    auto device = loadGiec(
        giecDeviceXml("<showContract>5</showContract><contractedPowersC2T3>777</contractedPowersC2T3>"));
    EXPECT_TRUE(device->isContractShown(1));
    EXPECT_FALSE(device->isContractShown(2));
    XmlDocument saved;
    device->saveConfig(saved.createRoot(L"device"));
    XCString text;
    saved.getRoot()->writeTo(text);
    EXPECT_EQ(std::string::npos, std::string(text.data()).find("4321"));
    std::unique_ptr<XCDriverDeviceGIEC> again(XCDriverDeviceGIEC::create());
    again->loadConfig(saved.getRoot());
    EXPECT_EQ(5, again->getShowContract());
    EXPECT_EQ(777, again->getContractedPower(1, 2));
    again->start(); // the powers survive the start's reset
    EXPECT_EQ(777, again->getContractedPower(1, 2));

    auto old = loadGiec(
        giecDeviceXml("<ShowContract>2</ShowContract><ContractedPowersC1T1>12</ContractedPowersC1T1>"));
    EXPECT_EQ(2, old->getShowContract());
    EXPECT_EQ(12, old->getContractedPower(0, 0));
}

// Schedules that could never come due are disabled at load with a log line.
TEST_F(GiecConfig, ImpossibleSchedulesAreDisabledAtLoad) {
    const struct {
        const char* type;
        int when;
        bool enabled;
    } cases[] = {{"HOURLY", 0, false},  {"HOURLY", 2, true}, {"WEEKLY", 7, false},
                 {"WEEKLY", -1, false}, {"WEEKLY", 6, true}, {"MONTHLY", 31, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.when));
        auto device = loadGiec(giecDeviceXml("<downloadCfg><curve><enabled>T</enabled><type>" +
                                             std::string(c.type) + "</type><when>" + std::to_string(c.when) +
                                             "</when></curve></downloadCfg>"));
        EXPECT_EQ(c.enabled, device->getCurveConfig().enabled);
        device->scheduleFirstDownload(0); // never loops
    }
    EXPECT_NE(std::string::npos,
              root.read("var/log/log.txt").find("curve download HOURLY with when 0 disabled"));
}

// The units set-up reaches the energies, the closure values carry hourly
// records, and the closures marker is offered to clients once identified.
TEST_F(GiecConfig, UnitsRecordPeriodsAndTheClosuresMarker) {
    auto device = loadGiec(giecDeviceXml(""));
    XmlDocument units;
    ASSERT_TRUE(
        units.parse("<units><unit><name>AE</name><factor>6</factor><decimals>2</decimals></unit>"
                    "<unit><name>CE-IE</name><factor>3</factor><decimals>1</decimals></unit></units>"));
    device->applyUnits(units.getRoot());
    const struct {
        const wchar_t* name;
        int decimals;
        int period;
    } cases[] = {
        {L"AE", 2, 0}, {L"NAE", 2, 0}, {L"CE4Q", 1, 0}, {L"AEABSC1T1", 3, 3600}, {L"DT_ENDC3", 0, 3600}};
    for (const auto& c : cases) {
        XCDriver::VariableHandle handle = 0;
        VariableInfo info;
        ASSERT_TRUE(device->getVariableHandle(c.name, handle));
        ASSERT_TRUE(device->getVariableInfoByHandle(handle, info));
        EXPECT_EQ(c.decimals, info.displayDecimals) << std::wstring(c.name);
        EXPECT_EQ(c.period, info.storePeriodSeconds) << std::wstring(c.name);
    }
    device->start();
    XmlDocument description;
    const uint32_t flags[2] = {0x4000u, 0};
    device->writeClientDescription(description.createRoot(L"driver"), nullptr, flags);
    XCString text;
    description.getRoot()->writeTo(text);
    EXPECT_NE(std::string::npos, std::string(text.data()).find("<TCLW>Meter.TCLW</TCLW>")) << text.data();
}

// "to" of "00:00" is the whole day, "0:00" (four characters) is 0.
// The rows' period only ever goes down, compared to the microsecond.
TEST(GiecHistoryPeriod, LowerFirstPeriodTakesOnlyAShorterSpan) {
    const struct {
        XCTimeSpan before, span, after;
    } cases[] = {
        {XCTimeSpan(0, 1, 0, 0, 500, 0), XCTimeSpan(0, 1, 0, 0, 0, 0), XCTimeSpan(0, 1, 0, 0, 0, 0)},
        {XCTimeSpan(0, 1, 0, 0, 0, 0), XCTimeSpan(0, 1, 0, 0, 0, 1), XCTimeSpan(0, 1, 0, 0, 0, 0)},
        {XCTimeSpan(0, 1, 0, 0, 0, 0), XCTimeSpan(0, 0, 15, 0, 0, 0), XCTimeSpan(0, 0, 15, 0, 0, 0)},
        {XCTimeSpan(0, 0, 15, 0, 0, 0), XCTimeSpan(0, 1, 0, 0, 0, 0), XCTimeSpan(0, 0, 15, 0, 0, 0)},
        {XCTimeSpan(0, 0, 15, 0, 0, 0), XCTimeSpan(0, 0, 15, 0, 0, 0), XCTimeSpan(0, 0, 15, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        GiecRows rows({});
        rows.period = c.before;
        rows.lowerFirstPeriod(c.span);
        EXPECT_EQ(c.after.getTotalSeconds(), rows.period.getTotalSeconds());
        EXPECT_EQ(c.after.getMicroseconds(), rows.period.getMicroseconds());
    }
}

TEST_F(GiecConfig, WindowTexts) {
    auto a =
        loadGiec(giecDeviceXml("<downloadCfg><bill><from>22:00</from><to>00:00</to></bill></downloadCfg>"));
    EXPECT_EQ(1320, a->getBillConfig().from);
    EXPECT_EQ(1440, a->getBillConfig().to);
    auto b = loadGiec(giecDeviceXml("<downloadCfg><bill><to>0:00</to></bill></downloadCfg>"));
    EXPECT_EQ(0, b->getBillConfig().to);
}

// The schedules as one table: the first download from "now", and the one
// after it; the window 22:00 to 02:00 holds across midnight.
TEST_F(GiecConfig, SchedulesTable) {
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        const char* type;
        int when;
        const char* from;
        const char* to;
        int now[5];
        int first[5];
        int second[5];
    };
    const Case cases[] = {
        {"HOURLY", 2, "00:00", "23:00", {2024, 3, 15, 10, 30}, {2024, 3, 15, 10, 0}, {2024, 3, 15, 12, 0}},
        {"HOURLY", 4, "08:00", "17:00", {2024, 3, 15, 18, 0}, {2024, 3, 16, 8, 0}, {2024, 3, 16, 12, 0}},
        {"DAYLY", 0, "01:00", "05:00", {2024, 3, 15, 3, 0}, {2024, 3, 15, 1, 0}, {2024, 3, 16, 1, 0}},
        {"DAYLY", 0, "01:00", "05:00", {2024, 3, 15, 6, 0}, {2024, 3, 16, 1, 0}, {2024, 3, 17, 1, 0}},
        // 2024-03-15 is a Friday: Monday is the 18th.
        {"WEEKLY", 0, "01:00", "05:00", {2024, 3, 15, 3, 0}, {2024, 3, 18, 1, 0}, {2024, 3, 25, 1, 0}},
        {"MONTHLY", 31, "01:00", "05:00", {2023, 2, 10, 3, 0}, {2023, 2, 28, 1, 0}, {2023, 3, 31, 1, 0}},
        {"MONTHLY", 31, "01:00", "05:00", {2023, 1, 31, 6, 0}, {2023, 2, 28, 1, 0}, {2023, 3, 31, 1, 0}},
        {"MONTHLY", 15, "01:00", "05:00", {2023, 12, 20, 3, 0}, {2024, 1, 15, 1, 0}, {2024, 2, 15, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.now[2]) + " " + std::to_string(c.now[3]));
        auto device =
            loadGiec(giecDeviceXml(std::string("<downloadCfg><curve><enabled>T</enabled><type>") + c.type +
                                   "</type><when>" + std::to_string(c.when) + "</when><from>" + c.from +
                                   "</from><to>" + c.to + "</to></curve></downloadCfg>"));
        setGiecNow(c.now[0], c.now[1], c.now[2], c.now[3], c.now[4]);
        device->scheduleFirstDownload(0);
        const XCDateTime first(c.first[0], c.first[1], c.first[2], c.first[3], c.first[4], 0, 0, 0);
        EXPECT_TRUE(first == device->getCurveConfig().next);
        device->scheduleNextDownload(0);
        const XCDateTime second(c.second[0], c.second[1], c.second[2], c.second[3], c.second[4], 0, 0, 0);
        EXPECT_TRUE(second == device->getCurveConfig().next);
        XCDateTime mirrored;
        device->findVariable(L"NEXTCURVEDT")->getValueDate(mirrored);
        EXPECT_TRUE(second == mirrored);
    }
    GIECDownloadConfig night;
    night.from = 22 * 60;
    night.to = 2 * 60;
    for (const auto& w :
         std::vector<std::pair<int, bool>>{{23 * 60 + 30, true}, {60, true}, {12 * 60, false}})
        EXPECT_EQ(w.second, XCDriverDeviceGIEC::insideWindow(night, w.first)) << w.first;
}

} // namespace
