#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../lines/ConverterPeers.h"
#include "../lines/LinePeers.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/framework/XCDriverConnectionLELUNPLUS.h"
#include "drivers/tcp/XCDriverTCPDeviceDAFARPLUS.h"
#include "drivers/tcp/XCDriverVarsTCPDeviceDAFARPLUS.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCHostPath.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

// The network pulse and I/O concentrator against a pymodbus Modbus/TCP
// slave holding its input registers and the HTTP converter peer serving its
// identity, set-up and firmware pages.

namespace {

typedef XCDriverVarsTCPDeviceDAFARPLUS Vars;

// Opens file creation to the history test.
class DafarPlusForTest : public XCDriverTCPDeviceDAFARPLUS {
public:
    bool createStdFileForTest(const XCWString& path) { return createStdFile(path); }
};

std::string boxElement(int dataPort, int httpPort, const std::string& extra) {
    return "<device><id>B1</id><name>Box</name><driver>DAFARPLUS</driver><type>ModbusTCP</type>"
           "<address>127.0.0.1</address><socket>" +
           std::to_string(dataPort) + "</socket><socketCfg>" + std::to_string(httpPort) +
           "</socketCfg><user>admin</user><password>s3cret</password><timeOut>1000</timeOut>" + extra +
           "</device>";
}

std::unique_ptr<DafarPlusForTest> loadBox(int dataPort, int httpPort, const std::string& extra = "") {
    XmlDocument document;
    EXPECT_TRUE(document.parse(boxElement(dataPort, httpPort, extra).c_str()));
    std::unique_ptr<DafarPlusForTest> box(new DafarPlusForTest());
    EXPECT_EQ(1, box->loadConfig(document.getRoot()));
    return box;
}

bool boxValueOf(XCDriver& box, const wchar_t* name, double& out) {
    XCDriver::VariableHandle handle = 0;
    if (!box.getVariableHandle(name, handle))
        return false;
    XCValue value;
    if (box.getVariableStatusByHandle(handle) == 0 || !box.getVariableValueByHandle(handle, value))
        return false;
    out = value.getDouble();
    return true;
}

std::string narrow(const XCString& text) {
    return std::string(text.data(), static_cast<size_t>(text.length()));
}

std::string documentText(const XmlDocument& document) {
    XCString text;
    document.toString(text, false);
    return narrow(text);
}

// The slave's settings: serial, inputs, counters and the version text.
std::vector<std::string> slaveArgs(uint32_t serial, const std::string& log) {
    std::string counters = "128=0,10,1,2";
    for (int n = 3; n <= 49; ++n)
        counters += ",0,0";
    counters += ",65535,65530";
    return {"--tcp",       "--one-bank",
            "--log",       log,
            "--registers", "0=5,1,0,2",
            "--registers", counters,
            "--registers", "1400=13102,12544,0",
            "--registers", "10000=" + std::to_string(serial >> 16) + "," + std::to_string(serial & 0xFFFF)};
}

class DafarPlus : public ::testing::Test {
protected:
    void SetUp() override {
        events.reset(new XCSystemEventsServer());
        initLogSystem(L"NONE", L"", nullptr);
        XCDriverTCPDeviceDAFARPLUS::setUpgradeStepMs(0);
    }
    void TearDown() override {
        if (box)
            box->stop();
        box.reset();
        XCDriverTCPDeviceDAFARPLUS::setUpgradeStepMs(1000);
        XCDriverTCPDeviceDAFARPLUS::setFirmwareSizeLimit(16u * 1024u * 1024u);
        events.reset();
    }
    // A slave with the serial and an HTTP peer; the box on both, not started.
    void open(uint32_t serial, const std::vector<std::string>& httpOptions = {},
              const std::string& extra = "") {
        const int port = startSlave(slave, slaveArgs(serial, folder.at("requests.log")));
        ASSERT_GT(port, 0);
        std::vector<std::string> options = {"--user", "admin", "--password", "s3cret"};
        options.insert(options.end(), httpOptions.begin(), httpOptions.end());
        http.reset(new ConverterPeer("http_converter.py", options));
        ASSERT_GT(http->port, 0);
        box = loadBox(port, http->port, extra);
    }
    bool cycled() { return box->getStatus() == XCDriver::STATUS_OK && box->hasNewData(); }
    // A request through the box's line, with the credentials of the set-up
    // pages.
    int request(int type, XmlDocument& document, ConverterPercentLog* progress = nullptr) {
        return box->lineRequest(type, progress, box.get(), &document);
    }
    static void credentials(XmlDocument& document, const char* rootName) {
        XmlNode* root = document.createRoot(XCWString(rootName).data());
        XmlNode* params = root->addChild(L"deviceParams");
        params->setChildText(L"user", L"admin");
        params->setChildText(L"password", L"s3cret");
    }

    ScratchFolder folder;
    std::unique_ptr<XCSystemEventsServer> events;
    std::unique_ptr<PeerProcess> slave;
    std::unique_ptr<ConverterPeer> http;
    std::unique_ptr<DafarPlusForTest> box;
};

TEST_F(DafarPlus, InputsAndCountersFollowTheSlaveScaledByTheirFactors) {
    ASSERT_NO_FATAL_FAILURE(
        open(900123456, {},
             "<counters><counter><num>1</num><factor>0.5</factor><unit>m3</unit></counter></counters>"));
    ASSERT_EQ(1, box->start());
    ASSERT_TRUE(waitUntil([&] { return cycled(); }, 30000));
    const struct {
        const wchar_t* name;
        double value;
    } cases[] = {{L"DI1", 1},  {L"DI2", 0},  {L"DI3", 1},    {L"DI17", 1}, {L"DI49", 0},
                 {L"DI50", 1}, {L"C1", 5.0}, {L"C2", 65538}, {L"C3", 0},   {L"C50", 4294967290.0}};
    for (const auto& c : cases) {
        double value = -1;
        EXPECT_TRUE(boxValueOf(*box, c.name, value)) << std::wstring(c.name);
        EXPECT_DOUBLE_EQ(c.value, value) << std::wstring(c.name);
    }
    // The identity page gave the firmware version, shown in the description.
    EXPECT_EQ("2.15", box->getFirmwareVersion());
    XCString description;
    box->writeDescriptionXml(description);
    EXPECT_NE(std::string::npos,
              narrow(description).find("<embeddedInfo><version>2.15</version></embeddedInfo>"));
    // Inputs reads four registers, counters a hundred, by function 4.
    const std::string log = folder.read("requests.log");
    EXPECT_NE(std::string::npos, log.find("fc 4 addr 0 count 4")) << log;
    EXPECT_NE(std::string::npos, log.find("fc 4 addr 128 count 100")) << log;
}

TEST_F(DafarPlus, AReadingOfAPeriodIsScaledLiveAsInTheHistory) {
    ASSERT_NO_FATAL_FAILURE(
        open(900123456, {}, "<counters><counter><num>1</num><factor>0.5</factor></counter></counters>"));
    XCVSVariable* end = box->findVariableByCode(Vars::kFirstCounterEnd);
    XCVSVariable* begin = box->findVariableByCode(Vars::kFirstCounterBegin);
    ASSERT_NE(nullptr, end);
    ASSERT_NE(nullptr, begin);
    end->setValueDoubleAlias(10);
    begin->setValueDoubleAlias(4);
    XCValue value;
    ASSERT_TRUE(box->getVariableValue(end, value));
    EXPECT_DOUBLE_EQ(5.0, value.getDouble());
    ASSERT_TRUE(box->getVariableValue(begin, value));
    EXPECT_DOUBLE_EQ(2.0, value.getDouble());
}

TEST_F(DafarPlus, AForcedCountGoesOutHighWordFirstAndRestartsItsFlow) {
    ASSERT_NO_FATAL_FAILURE(open(
        900123456, {},
        "<flows><flow><num>3</num><enabled>T</enabled><time>60</time><window>5</window></flow></flows>"));
    ASSERT_EQ(1, box->start());
    ASSERT_TRUE(waitUntil([&] { return cycled(); }, 30000));
    XCVSVariable* flow = box->findVariableByCode(Vars::kFirstFlow + 2);
    ASSERT_NE(nullptr, flow);
    flow->setValueDoubleAlias(7);
    XCDriver::VariableHandle handle = 0;
    ASSERT_TRUE(box->getVariableHandle(L"C3", handle));
    XCValue preset;
    preset.setDouble(70000);
    ASSERT_TRUE(box->forceVariableByHandle(handle, preset));
    ASSERT_TRUE(
        waitUntil([&] { return folder.read("requests.log").find("addr 133") != std::string::npos; }, 30000));
    const std::string log = folder.read("requests.log");
    const size_t high = log.find("set 6 addr 132 values 1\n");
    const size_t low = log.find("set 6 addr 133 values 4464\n");
    ASSERT_NE(std::string::npos, high) << log;
    ASSERT_NE(std::string::npos, low) << log;
    EXPECT_LT(high, low);
    EXPECT_EQ(0, box->getVariableStatus(flow)); // under the variables lock: the poll writes it
    // The slave keeps the written count, which the next cycle reads back.
    ASSERT_TRUE(waitUntil(
        [&] {
            double c3 = 0;
            return boxValueOf(*box, L"C3", c3) && c3 == 70000;
        },
        30000));
}

TEST_F(DafarPlus, OnlySerialsOfTheModelAreTakenForIt) {
    const struct {
        uint32_t serial;
        int verified;
        bool polled;
    } cases[] = {
        {900123456, 0, true}, {900999999, 0, true}, {901000001, 4104, false}, {899999999, 4104, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        ASSERT_NO_FATAL_FAILURE(open(c.serial));
        ASSERT_EQ(1, box->start());
        if (c.polled)
            ASSERT_TRUE(waitUntil([&] { return cycled(); }, 30000));
        else
            ASSERT_TRUE(waitUntil([&] { return box->getStatus() == XCDriver::STATUS_OTHER_MODEL; }, 30000));
        box->stop();
        // The identity check over the stopped box's line, opened again.
        ASSERT_NE(0, box->getConnection()->open());
        EXPECT_EQ(c.verified, box->verifyIdentity(box->getConnection()));
        box->getConnection()->close();
        box.reset();
    }
}

TEST_F(DafarPlus, TheSetUpGivesIdentityVersionAndCountsWithoutTheCredentials) {
    ASSERT_NO_FATAL_FAILURE(open(900123456));
    ASSERT_EQ(1, box->start());
    ASSERT_TRUE(waitUntil([&] { return cycled(); }, 30000));
    XmlDocument document;
    credentials(document, "deviceCfg");
    ConverterPercentLog progress;
    ASSERT_EQ(0, request(1, document, &progress));
    const XmlNode* root = document.getRoot();
    ASSERT_NE(nullptr, root);
    XCWString text;
    root->getChildText(text, L"information/version", L"");
    EXPECT_EQ(std::wstring(L"3.1"), std::wstring(text.data()));
    root->getChildText(text, L"deviceId/version", L"");
    EXPECT_EQ(std::wstring(L"2.15"), std::wstring(text.data()));
    root->getChildText(text, L"counters/counter?num=1?/value", L"");
    EXPECT_EQ(std::wstring(L"65538"), std::wstring(text.data()));
    root->getChildText(text, L"counters/counter?num=49?/value", L"");
    EXPECT_EQ(std::wstring(L"4294967290"), std::wstring(text.data()));
    const std::string answer = documentText(document);
    EXPECT_EQ(std::string::npos, answer.find("s3cret")) << answer;
    EXPECT_EQ(std::string::npos, answer.find("admin")) << answer;
    ASSERT_FALSE(progress.percents.empty());
    EXPECT_DOUBLE_EQ(100, progress.percents.back());
}

TEST_F(DafarPlus, PresetsAreCheckedFirstThenWrittenHighWordFirst) {
    ASSERT_NO_FATAL_FAILURE(open(900123456));
    ASSERT_EQ(1, box->start());
    ASSERT_TRUE(waitUntil([&] { return cycled(); }, 30000));
    const struct {
        const wchar_t* value;
        int result;
        bool written;
    } cases[] = {
        {L"4294967290", 0, true}, {L"4294967296", 4608, false}, {L"12a", 4608, false}, {L"", 4608, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::wstring(c.value));
        std::ofstream(folder.at("requests.log"), std::ios::trunc).close();
        XmlDocument document;
        XmlNode* list = document.createRoot(L"deviceCfg")->addChild(L"counters");
        for (int n = 0; n < 50; ++n) {
            XmlNode* counter = list->addChild(L"counter");
            counter->setChildInt(L"num", n);
            counter->setChildText(L"value", n == 4 ? c.value : L"99");
            counter->setChildText(L"changed", n == 4 ? L"T" : L"F");
        }
        EXPECT_EQ(c.result, request(2, document));
        const std::string log = folder.read("requests.log");
        EXPECT_EQ(c.written, log.find("set 6 addr 136 values 65535\n") != std::string::npos) << log;
        EXPECT_EQ(c.written, log.find("set 6 addr 137 values 65530\n") != std::string::npos) << log;
        if (!c.written) {
            EXPECT_EQ(std::string::npos, log.find("set ")) << log;
        }
    }
}

TEST_F(DafarPlus, TheConverterSetUpIsWellFormedXml) {
    ASSERT_NO_FATAL_FAILURE(open(900123456));
    ASSERT_EQ(1, box->start());
    ASSERT_TRUE(waitUntil([&] { return cycled(); }, 30000));
    XmlDocument document;
    credentials(document, "deviceCfg");
    ASSERT_EQ(0, request(29, document));
    const std::string answer = documentText(document);
    EXPECT_NE(std::string::npos, answer.find("<network>")) << answer;
    EXPECT_EQ(std::string::npos, answer.find("s3cret")) << answer;
    folder.write("setup.xml", answer);
    ProgramResult lint = runProgram({"/usr/bin/xmllint", "--noout", folder.at("setup.xml")});
    EXPECT_EQ(0, lint.exitCode) << lint.output;
}

TEST_F(DafarPlus, AMalformedOrSilentSetUpPageEndsTheRequestWithNoAnswer) {
    for (const char* option : {"--garbage-path", "--hang-path"}) {
        SCOPED_TRACE(option);
        ASSERT_NO_FATAL_FAILURE(open(900123456, {option, "/setup.cgi"}));
        // The box's own request on its open line, without the line's read
        // of the converter before it.
        ASSERT_NE(0, box->getConnection()->open());
        XmlDocument document;
        credentials(document, "deviceCfg");
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_EQ(4100, box->deviceRequest(box->getConnection(), 29, nullptr, &document));
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(90));
        box->getConnection()->close();
        box.reset();
        http.reset();
    }
}

TEST_F(DafarPlus, FirmwareIsPostedWholeAndBadImagesNeverLeave) {
    ASSERT_NO_FATAL_FAILURE(open(900123456));
    ASSERT_EQ(1, box->start());
    ASSERT_TRUE(waitUntil([&] { return cycled(); }, 30000));
    http->drain();
    // 16 bytes 00..0f: its sha256 as the peer logs it.
    const std::string image = "AAECAwQFBgcICQoLDA0ODw==";
    const struct {
        std::string firmware;
        size_t limit;
        int result;
        bool posted;
    } cases[] = {{"", 1024, 4100, false},
                 {"not base64 at all!", 1024, 4100, false},
                 {image, 8, 4100, false},
                 {image, 1024, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firmware + " " + std::to_string(c.limit));
        XCDriverTCPDeviceDAFARPLUS::setFirmwareSizeLimit(c.limit);
        XmlDocument document;
        XmlNode* root = document.createRoot(L"firmware");
        root->setChildText(L"user", L"admin");
        root->setChildText(L"password", L"s3cret");
        XCWString wide;
        utf8ToWide(wide, XCString(c.firmware.c_str()));
        root->setChildText(L"firmwareFile", wide);
        root->setChildText(L"versionEmbedded", L"4.0");
        ConverterPercentLog progress;
        EXPECT_EQ(c.result, request(52, document, &progress));
        const std::string upgrade = http->nextWith("UPGRADE", c.posted ? 20000 : 500);
        if (c.posted) {
            ProgramResult sum =
                runProgram({"/usr/bin/python3", "-c",
                            "import hashlib;print(hashlib.sha256(bytes(range(16))).hexdigest())"});
            EXPECT_EQ("UPGRADE 16 " + sum.output.substr(0, 64), upgrade);
            EXPECT_EQ("4.0", box->getFirmwareVersion());
            // 0, 10 once posted, 10 to 99 after each of the 90 waits, 100.
            ASSERT_GE(progress.percents.size(), 93u);
            const size_t last = progress.percents.size() - 1;
            EXPECT_DOUBLE_EQ(100, progress.percents[last]);
            EXPECT_DOUBLE_EQ(99, progress.percents[last - 1]);
            EXPECT_DOUBLE_EQ(10, progress.percents[last - 90]);
            EXPECT_DOUBLE_EQ(10, progress.percents[last - 91]);
        } else {
            EXPECT_EQ("", upgrade);
        }
    }
}

TEST_F(DafarPlus, ConfigurationKeepsFlowWindowsInRangeAndRoundTrips) {
    ASSERT_NO_FATAL_FAILURE(open(
        900123456, {},
        "<flows><flow><num>1</num><window>0</window><enabled>T</enabled></flow>"
        "<flow><num>2</num><window>901</window></flow><flow><num>3</num><window>900</window></flow></flows>"
        "<digitals><digital><num>2</num><description>Door &amp; gate</description></digital></digitals>"));
    EXPECT_EQ(30, box->counterBank().flow(1).window);
    EXPECT_EQ(30, box->counterBank().flow(2).window);
    EXPECT_EQ(900, box->counterBank().flow(3).window);
    EXPECT_TRUE(box->counterBank().flow(1).enabled);
    EXPECT_EQ(std::wstring(L"Door & gate"), std::wstring(box->counterBank().inputText(2).data()));
    XmlDocument saved;
    ASSERT_EQ(1, box->saveConfig(saved.createRoot(L"device")));
    std::unique_ptr<DafarPlusForTest> again(new DafarPlusForTest());
    ASSERT_EQ(1, again->loadConfig(saved.getRoot()));
    XmlDocument twice;
    ASSERT_EQ(1, again->saveConfig(twice.createRoot(L"device")));
    EXPECT_SAME_TEXT(documentText(saved), documentText(twice));
    EXPECT_EQ(1, again->getStationNumber());
    // The element of the application names the type; another data port is
    // another box.
    saved.getRoot()->setChildText(L"driver", L"DAFARPLUS");
    EXPECT_TRUE(again->matchesConfig(saved.getRoot(), true));
    saved.getRoot()->setChildInt(L"socket", 1);
    EXPECT_FALSE(again->matchesConfig(saved.getRoot(), true));
}

// ------------------------------------------------------------------ history

// Rows by time, cells by column.
class BoxRecordSet : public HistoryRecordSet {
public:
    class BoxRow : public Row {
    public:
        void setDouble(int cell, double value) override { cells[cell] = value; }
        void setValue(int cell, const XCValue& value) override { cells[cell] = value.getDouble(); }
        std::map<int, double> cells;
    };
    explicit BoxRecordSet(std::vector<uint32_t> codes) : m_codes(std::move(codes)) {}
    XCTimeSpan getRecordPeriod() const override { return XCTimeSpan(0, 0, 0, 900, 0, 0); }
    void setRecordPeriod(const XCTimeSpan&) override {}
    std::vector<Requested> requestedVariables(XCDriver&) override {
        std::vector<Requested> out;
        for (size_t i = 0; i < m_codes.size(); ++i)
            out.push_back({m_codes[i], static_cast<int>(i)});
        return out;
    }
    Row* findOrInsertRecord(const XCDateTime& time) override {
        std::unique_ptr<BoxRow>& row = rows[time.toUnixSeconds()];
        if (!row)
            row.reset(new BoxRow());
        return row.get();
    }
    std::map<int64_t, std::unique_ptr<BoxRow>> rows;

private:
    std::vector<uint32_t> m_codes;
};

uint32_t boxPackedDate(int month, int day, int hour, int minute, int second) {
    return (((((0u * 16 + month) * 32 + day) * 32 + hour) * 64 + minute) * 64 + second);
}

TEST_F(DafarPlus, HistoryGivesIncrementsAcrossTheWrapAndFlowsOverTheFilePeriod) {
    XCHostPath::setRoot(folder.path());
    struct RootReset {
        ~RootReset() { XCHostPath::resetRoot(); }
    } reset;
    box = loadBox(1, 1,
                  "<counters><counter><num>1</num><factor>2.0</factor></counter>"
                  "<counter><num>50</num><factor>0.1</factor></counter></counters>"
                  "<flows><flow><num>50</num><enabled>T</enabled><factor>1</factor><time>3600</time></flow>"
                  "</flows>");
    // C1 (1750) and C50 (1799): packed codes 0x16D6 and 0x1707.
    folder.makeDirs("data");
    std::string json = "{\"name\":\"DrvDAFARPL\",\"version\":\"Alpha\",\"header\":[[20780,24],[20790,900]],"
                       "\"records\":{\"codes\":[4409,5846,5895],\"rows\":[";
    const struct {
        uint32_t date;
        double c1;
        double c50;
    } records[] = {{boxPackedDate(3, 1, 0, 15, 0), 100, 4294967290.0},
                   {boxPackedDate(3, 1, 0, 30, 0), 150, 5},
                   {boxPackedDate(3, 1, 0, 45, 0), 40, 20}};
    for (size_t i = 0; i < 3; ++i)
        json += std::string(i ? "," : "") + "[" + std::to_string(records[i].date) + "," +
                std::to_string(static_cast<unsigned long long>(records[i].c1)) + "," +
                std::to_string(static_cast<unsigned long long>(records[i].c50)) + "]";
    json += "]}}";
    ProgramResult w = runProgram(
        {"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", folder.at("data/m.std")}, json);
    ASSERT_EQ(0, w.exitCode) << w.output;

    // C1, C1E, C50, F50.
    const std::vector<uint32_t> asked = {Vars::kFirstCounter, Vars::kFirstCounterEnd,
                                         Vars::kFirstCounter + 49, Vars::kFirstFlow + 49};
    BoxRecordSet set(asked);
    ASSERT_TRUE(box->readHistoryFile(set, XCDateTime(2024, 3, 1, 0, 0, 0, 0, 0),
                                     XCDateTime(2024, 3, 1, 1, 0, 0, 0, 0), L"/data/m.std"));
    auto row = [&](int minute) -> const std::map<int, double>* {
        auto it = set.rows.find(XCDateTime(2024, 3, 1, 0, minute, 0, 0, 0).toUnixSeconds());
        return it == set.rows.end() ? nullptr : &it->second->cells;
    };
    // The row of 00:15 (stored at 00:30): C1 50 x 2, the wrap 11 x 0.1, the
    // flow 11 x 3600 / 900.
    const std::map<int, double>* second = row(15);
    ASSERT_NE(nullptr, second);
    EXPECT_DOUBLE_EQ(100, second->at(0));
    EXPECT_DOUBLE_EQ(300, second->at(1));
    EXPECT_NEAR(1.1, second->at(2), 1e-9);
    EXPECT_NEAR(44, second->at(3), 1e-9);
    // 00:30: C1 fell from 150 to 40 below the wrap threshold: a reset, no
    // increment; its end reading is still given.
    const std::map<int, double>* third = row(30);
    ASSERT_NE(nullptr, third);
    EXPECT_EQ(0u, third->count(0));
    EXPECT_DOUBLE_EQ(80, third->at(1));
    EXPECT_NEAR(1.5, third->at(2), 1e-9);

    // A new file holds the date and the 50 raw counts, under the cut name.
    ASSERT_TRUE(box->createStdFileForTest(XCWString(L"/data/new.std")));
    ProgramResult dump =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", folder.at("data/new.std")});
    ASSERT_EQ(0, dump.exitCode);
    EXPECT_NE(std::string::npos, dump.output.find("name DrvDAFARPL\n")) << dump.output;
    EXPECT_NE(std::string::npos, dump.output.find("codes 1139 16d6 16d7")) << dump.output;
    EXPECT_NE(std::string::npos, dump.output.find(" 1707\n")) << dump.output;
}

} // namespace
